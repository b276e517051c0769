// The drawing primitives.  Each sets the drawing context's function and
// foreground (and font) itself before it draws, so no state carries over
// from one call to the next; everything goes straight into the windows.
// Every position and size is multiplied by the scale on its way out.
#include <X11/Xlib.h>

#include <cstring>

#include "x11/layer.h"
#include "x11/scale.h"
#include "x11/scale_setup.h"
#include "x11/window.h"

namespace abacor {

namespace xlayer {

Window window_of(int window) {
  return window == WIN_REGS ? windows.regs_window : windows.main_window;
}

namespace {

// Drawing into the main window before it is first mapped is lost: the
// server keeps no content for it, and the map's exposure repaints it all.
// Such drawing (the start-up clear, the digit colours) is not sent.
bool drawable(Window w) { return w != windows.main_window || windows.main_mapped; }

void use_colour(int colour) {
  XGCValues values = {};
  values.function = GXcopy;
  values.foreground = pixel_of(colour);
  XChangeGC(connection.display, windows.gc, GCFunction | GCForeground, &values);
}

// x and y are the window's own pixels.
void draw_string(Window w, int x, int y, int font, int colour, const char* text, int length) {
  XGCValues values = {};
  values.function = GXcopy;
  values.foreground = pixel_of(colour);
  values.font = fonts.loaded[static_cast<std::size_t>(font)];
  XChangeGC(connection.display, windows.gc, GCFunction | GCForeground | GCFont, &values);
  XDrawString(connection.display, w, windows.gc, x, y, text, length);
}

}  // namespace

}  // namespace xlayer

void clear_window(int window, int colour) {
  using namespace xlayer;
  const Window w = window_of(window);
  if (!drawable(w)) {
    return;
  }
  // The one round trip of a full repaint.
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned border = 0;
  unsigned depth = 0;
  XGetGeometry(connection.display, w, &root, &x, &y, &width, &height, &border, &depth);
  use_colour(colour);
  XFillRectangle(connection.display, w, windows.gc, 0, 0, width, height);
}

void fill_rect(int x, int y, int width, int height, int colour) {
  using namespace xlayer;
  // A negative size would become a huge unsigned one.
  if (width <= 0 || height <= 0 || !drawable(windows.main_window)) {
    return;
  }
  use_colour(colour);
  XFillRectangle(connection.display, windows.main_window, windows.gc, scaled(x), scaled(y),
                 static_cast<unsigned>(scaled(width)), static_cast<unsigned>(scaled(height)));
}

void draw_line(int x1, int y1, int x2, int y2) {
  using namespace xlayer;
  if (!drawable(windows.main_window)) {
    return;
  }
  use_colour(COLOUR_BLACK);
  if (scale.factor == 1) {
    XDrawLine(connection.display, windows.main_window, windows.gc, x1, y1, x2, y2);
  } else {
    draw_scaled_line(windows.main_window, windows.gc, x1, y1, x2, y2);
  }
}

void draw_text(int x, int y, int window, int font, int colour, const char* text) {
  using namespace xlayer;
  const Window w = window_of(window);
  if (!drawable(w)) {
    return;
  }
  draw_string(w, scaled(x), scaled(y), font, colour, text, static_cast<int>(std::strlen(text)));
}

// Above scale 1 the text ends where the scale-1 text would, scaled, whatever
// the width of the scaled font.
void draw_display_text(int x, int y, int font, int colour, const char* text) {
  using namespace xlayer;
  if (!drawable(windows.main_window)) {
    return;
  }
  const int length = static_cast<int>(std::strlen(text));
  draw_string(windows.main_window, display_text_x(x + DISPLAY_SHIFT, font, length), scaled(y), font,
              colour, text, length);
}

void set_cursor(int cursor) {
  using namespace xlayer;
  if (cursor == CURSOR_HELP) {
    if (windows.help_cursor == 0) {
      create_help_cursor();
    }
    XDefineCursor(connection.display, windows.main_window, windows.help_cursor);
  } else if (cursor == CURSOR_NORMAL) {
    XDefineCursor(connection.display, windows.main_window, windows.normal_cursor);
  }
}

}  // namespace abacor
