// The server's side of the scale (scale_setup.cpp): the resources it comes
// from, and the fonts, cursors and icon that a factor above 1 needs.
// Only the files of x11/ include this header.
//
// At scale 1 none of this asks the server anything: the fonts are today's,
// the cursors the stored ones.  (The drawing itself scales in draw.cpp.)
#pragma once

#include <X11/Xlib.h>

namespace abacor::xlayer {

// Sets the factor from the "Scale" resource, else from "Xft.dpi"; a value
// that gives no factor is reported once on standard error and ignored.  A
// size in the geometry gives the factor that fits it instead.  Called by
// init_window_system once the display is open and the geometry read.
void read_scale();
// Takes the factor kept from an earlier run (kept_window_scale), unless the
// geometry gives a size; called by load_fonts first.
void use_kept_scale();
// The main window's size from the geometry text, when it gives one: a side
// not given keeps the calculator's shape, and a size smaller than scale 1's
// is raised to it.  False when the geometry gives no size.
bool geometry_size(int& width, int& height);

// Above scale 1: asks the server for what the scaled fonts and cursors need
// (the fonts of each face it has, the largest cursor, the arrow's picture),
// among start-up's other questions, which ask_startup_questions sends at
// once.
void ask_scale_questions();
// Reads those answers; called by load_fonts first.
void read_scale_answers();

// Chooses the current factor's fonts from the server's lists, which are
// asked for and read on the first call when start-up has not (one round
// trip, once a run).
void pick_scaled_fonts();
// The name of the scaled font of a font selector as pick_scaled_fonts
// chose it, or null when the scale-1 font serves (at scale 1, or when the
// server lists nothing for its face).
const char* scaled_font_name(int font);
// That font's advance when it is a character-cell bitmap; 0 when not known.
int scaled_cell_width(int font);

// The x at which draw_display_text draws a text of length characters that
// the layers above place at x (the shift included).
int display_text_x(int x, int font, int length);

// The scaled arrow, made from the answers; 0 when the server cannot show a
// cursor that large (or at scale 1), and the cursor font's arrow serves.
Cursor make_scaled_arrow_cursor();
// The question mark at the factor, or at its stored size where the server
// shows no cursor that large; made with core requests, so that nothing
// waits for an answer.
Cursor make_help_cursor();

// The monochrome icon's bitmap at the factor, in X bitmap order.
const char* scaled_mono_icon_bits();

}  // namespace abacor::xlayer
