// The benchmark's floor: the least an Xlib program can do to show a frame.
//
// It opens the display, creates and maps one window, draws one string with
// the default drawing context (the server's default font, so no font is
// loaded) on every exposure and otherwise blocks in XNextEvent.  Whatever
// abacor costs beyond this is the price of its own start-up and drawing.
#include <X11/Xlib.h>

#include <cstdio>

namespace {

constexpr char TEXT[] = "floor 0.00";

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
  XSelectInput(d, w, ExposureMask);
  XMapWindow(d, w);
  XEvent event;
  for (;;) {
    XNextEvent(d, &event);
    if (event.type == Expose && event.xexpose.count == 0) {
      XDrawString(d, w, DefaultGC(d, screen), 10, 20, TEXT, sizeof TEXT - 1);
    }
  }
}
