// The benchmark's floor: the least an Xlib program can do to show a frame
// and answer a key.  It opens the display, creates and maps one window and
// otherwise blocks in XNextEvent; on every exposure and key press it draws
// the last digit of the keys pressed so far with one fill and one string in
// the default drawing context (the server's default font: no font is loaded
// or asked about).  Whatever abacor costs beyond this is the price of its
// own start-up and drawing.
#include <X11/Xlib.h>

#include <cstdio>

namespace {

constexpr int TEXT_X = 10;
constexpr int TEXT_Y = 20;
// The cell the fill clears: larger than a character of any usual default font.
constexpr int CELL_WIDTH = 20;
constexpr int CELL_HEIGHT = 25;

}  // namespace

int main() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fputs("floor: cannot open the display\n", stderr);
    return 1;
  }
  const int screen = DefaultScreen(d);
  const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 309, 387, 2,
                                       BlackPixel(d, screen), WhitePixel(d, screen));
  XStoreName(d, w, "floor");
  XSelectInput(d, w, ExposureMask | KeyPressMask);
  XMapWindow(d, w);
  const GC gc = DefaultGC(d, screen);
  unsigned long keys = 0;
  XEvent event;
  for (;;) {
    XNextEvent(d, &event);
    if (event.type == KeyPress) {
      ++keys;
    } else if (event.type != Expose || event.xexpose.count != 0) {
      continue;
    }
    const char digit = static_cast<char>('0' + keys % 10);
    XClearArea(d, w, TEXT_X, TEXT_Y - CELL_HEIGHT + 5, CELL_WIDTH, CELL_HEIGHT, False);
    XDrawString(d, w, gc, TEXT_X, TEXT_Y, &digit, 1);
  }
}
