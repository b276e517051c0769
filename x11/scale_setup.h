// The server's side of the scale (scale_setup.cpp): the resources it comes
// from, and the fonts, cursors, icon and lines that a factor above 1 needs.
// Only the files of x11/ include this header.
//
// At scale 1 none of this asks the server anything: the fonts are today's,
// the cursors the stored ones, the lines plain XDrawLine.
#pragma once

#include <X11/Xlib.h>

namespace abacor::xlayer {

// Sets scale.factor from the "Scale" resource, else from "Xft.dpi"; a value
// that gives no factor is reported once on standard error and ignored.
// Called by init_window_system once the display is open.
void read_scale();

// Above scale 1: asks the server in one batch for what the scaled fonts and
// cursors need (the fonts of each face it has, the largest cursor, the
// arrow's picture) and reads the answers.  Called by load_fonts first.
void ask_scale_questions();

// The name of the scaled font of a font selector, or null when the scale-1
// font serves (at scale 1, or when the server lists nothing for its face).
const char* scaled_font_name(int font);

// The x at which draw_display_text draws a text of length characters that
// the layers above place at x (the shift included).
int display_text_x(int x, int font, int length);

// The scaled cursors, made from the answers; 0 when the server cannot show a
// cursor that large (or at scale 1), and the unscaled cursor serves.
Cursor make_scaled_arrow_cursor();
Cursor make_scaled_help_cursor();

// The monochrome icon's bitmap at the factor, in X bitmap order.
const char* scaled_mono_icon_bits();

// A line of the layer's interface at a factor above 1 in window w: the
// pixels of the scale-1 line, each an N x N block.
void draw_scaled_line(Window w, GC gc, int x1, int y1, int x2, int y2);

}  // namespace abacor::xlayer
