// Antialiased text through Xft and fontconfig, loaded only when asked.
//
// With "renderFont: true" or a "faceName", start_smooth_text loads libXft
// with dlopen and opens a face per font selector (and one for the display
// value); every text shape is then drawn and bounded here instead of with
// the core fonts.  Without those resources nothing here runs and neither
// library is mapped.  The hooks below are all the other files call.
#pragma once

#include <X11/Xlib.h>

#include "x11/layer.h"

namespace abacor::xlayer {

// Reads the font resources and, when they ask for smooth text, loads the
// library and opens the faces (load_fonts calls it after the core fonts).
void start_smooth_text();
// Whether texts are drawn here.
bool smooth_text_on();
// Draws a text shape into window, in its slot's colour, dx and dy further
// right and down (the main window shows the face at its origin).
void draw_smooth_text(Drawable window, const Shape& s, int dx, int dy);
// The pixels a text shape can touch: left, top, right, bottom (exclusive).
void smooth_text_box(const Shape& s, int& left, int& top, int& right, int& bottom);
// Clips the texts drawn into drawable to rects, or ends the clip (count 0).
void clip_smooth_text(Drawable drawable, const XRectangle* rects, int count);

}  // namespace abacor::xlayer
