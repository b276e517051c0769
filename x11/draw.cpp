// The drawing primitives.  Each turns its arguments into a shape of
// x11/layer.h and hands it on: a clear of the main window opens a full
// repaint (face.cpp), whose shapes are sent together when it ends; everything
// else is drawn at once with the context of its colour and font, so no
// drawing state carries over from one call to the next.  Every edge is
// converted by the scale here (edge() of scale.h), on its way into a shape,
// so that the shapes, the face and its tiles are all in the window's own
// pixels.
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "x11/layer.h"
#include "x11/scale.h"
#include "x11/scale_setup.h"
#include "x11/smooth_text.h"
#include "x11/window.h"

namespace abacor {

namespace xlayer {

Window window_of(int window) {
  switch (window) {
    case WIN_REGS:
      return windows.regs_window;
    case WIN_BITS:
      return windows.bits_window;
    case WIN_TAPE:
      return windows.tape_window;
    default:
      return windows.main_window;
  }
}

namespace {

// Drawing into the main window before it is first mapped is lost: the
// server keeps no content for it, and the map's exposure repaints it all.
// Such drawing (the start-up clear, the digit colours) is not sent.  Nor is
// drawing into a register window that another program destroyed (0 until
// MEM makes a new one).
bool drawable(Window w) { return w != 0 && (w != windows.main_window || windows.main_mapped); }

// A fill of the scale-1 pixels x .. x + width - 1 across and y .. y +
// height - 1 down, from edge to edge.
Shape fill_shape(int x, int y, int width, int height, int colour) {
  return {.kind = SHAPE_FILL,
          .colour = colour,
          .x = scaled(x),
          .y = scaled(y),
          .width = span(x, width),
          .height = span(y, height)};
}

// A line of the layer's interface in the window's pixels.  Above scale 1 a
// horizontal or vertical line (all the lines the calculator draws) is the
// fill of the scale-1 line's pixels, both ends included, from edge to edge:
// exact, where a wide line at an odd width is off by a row.  A slanted line
// runs through the middles of its end points' pixels, as wide as a pixel
// with projecting caps (the contexts' line style above scale 1, face.cpp).
Shape line_shape(int x1, int y1, int x2, int y2) {
  if (unscaled_drawing()) {
    return {.kind = SHAPE_LINE, .x = x1, .y = y1, .x_end = x2, .y_end = y2};
  }
  if (x1 == x2 || y1 == y2) {
    return fill_shape(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1,
                      std::abs(y2 - y1) + 1, COLOUR_BLACK);
  }
  const int half = scaled(1) / 2;
  return {.kind = SHAPE_LINE,
          .x = scaled(x1) + half,
          .y = scaled(y1) + half,
          .x_end = scaled(x2) + half,
          .y_end = scaled(y2) + half};
}

}  // namespace

}  // namespace xlayer

// Both windows have a fixed size, so a clear fills that size and asks the
// server nothing.
void clear_window(int window, int colour) {
  using namespace xlayer;
  const Window w = window_of(window);
  if (!drawable(w)) {
    return;
  }
  if (w == windows.main_window) {
    open_frame(main_fill_slot(colour, 0, true));
    return;
  }
  colour = window_slot(window, colour, false);
  if (w == windows.bits_window) {
    draw_shape(w, {.kind = SHAPE_FILL,
                   .colour = colour,
                   .width = scaled(BITS_WIDTH),
                   .height = scaled(BITS_HEIGHT)});
  } else {
    const bool tape = window == WIN_TAPE;
    draw_shape(w, {.kind = SHAPE_FILL,
                   .colour = colour,
                   .width = scaled(tape ? TAPE_WIDTH : REGS_WIDTH),
                   .height = scaled(tape ? TAPE_HEIGHT : REGS_HEIGHT)});
  }
}

void fill_rect(int x, int y, int width, int height, int colour) {
  using namespace xlayer;
  // A negative size would become a huge unsigned one.
  if (width <= 0 || height <= 0 || !drawable(windows.main_window)) {
    return;
  }
  draw_on_main(fill_shape(x, y, width, height, main_fill_slot(colour, y, false)));
}

void fill_area(int window, int x, int y, int width, int height, int colour) {
  using namespace xlayer;
  const Window w = window_of(window);
  if (w == windows.main_window) {
    fill_rect(x, y, width, height, colour);
    return;
  }
  if (width <= 0 || height <= 0) {
    return;
  }
  draw_shape(w, fill_shape(x, y, width, height, window_slot(window, colour, false)));
}

void draw_line(int x1, int y1, int x2, int y2) {
  using namespace xlayer;
  if (!drawable(windows.main_window)) {
    return;
  }
  Shape s = line_shape(x1, y1, x2, y2);
  s.colour = slot_of(ENTRY_BORDER);
  draw_on_main(s);
}

void draw_text(int x, int y, int window, int font, int colour, const char* text) {
  using namespace xlayer;
  const Window w = window_of(window);
  const int length = static_cast<int>(std::strlen(text));
  if (!drawable(w) || length == 0) {
    return;
  }
  const bool main = w == windows.main_window;
  // The fields of smooth text stay 0 without it, so that the core fonts'
  // shapes, and the face's tiles, are what they always were.
  const bool smooth = smooth_text_on();
  const Shape s = {
      .kind = SHAPE_TEXT,
      .colour = main ? main_text_slot(colour, font, false) : window_slot(window, colour, true),
      .font = font,
      .x = scaled(x),
      .y = scaled(y),
      .text = text,
      .length = length,
      .role = smooth && main && font != FONT_SMALL && text_on_key() ? TEXT_CAPTION : TEXT_PLAIN,
      .erase = smooth && main && font == FONT_SMALL && panel_erase(colour)};
  if (main) {
    draw_on_main(s);
  } else {
    draw_shape(w, s);
  }
}

// Above scale 1 the text ends where the scale-1 text would, scaled, whatever
// the width of the scaled font.
void draw_display_text(int x, int y, int font, int colour, const char* text) {
  using namespace xlayer;
  if (!drawable(windows.main_window)) {
    return;
  }
  const int length = static_cast<int>(std::strlen(text));
  if (length == 0) {
    return;
  }
  draw_on_main({.kind = SHAPE_TEXT,
                .colour = main_text_slot(colour, font, true),
                .font = font,
                .x = display_text_x(x + DISPLAY_SHIFT, font, length),
                .y = scaled(y),
                .text = text,
                .length = length,
                .role = smooth_text_on() ? TEXT_VALUE : TEXT_PLAIN,
                .end = smooth_text_on() ? scaled(x + DISPLAY_SHIFT + length * char_width) : 0,
                .erase = smooth_text_on() && panel_erase(colour)});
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
