// The data that crosses the window layer's seam, defined once for every
// implementation of it: the Xlib layer, the recording layer and the headless
// driver's scripted one.  Each sets them; none defines them again.
#include "x11/window.h"

namespace abacor {

// 1 when colour indices map to the 16-colour palette, 0 for monochrome
// drawing (index 0 white, every other index black).  Fixed at start-up.
int colour_display = 0;

// The width the display panel assumes for one character; the constant 6.
int char_width = 6;

// Data recorded with the last event: the typed character as a signed 8-bit
// value (0 when the key gives none), and the pointer position at the last key
// or mouse-button event, relative to the main window (to the bit window for
// EV_BITS_DOWN and EV_BITS_UP).
int event_char = 0;
// The same key's character in the keyboard's first group, for layouts whose
// letters are not Latin; 0 when the layer gives none.
int event_first_char = 0;
int pointer_x = 0;
int pointer_y = 0;

// The text of the last EV_PASTE: pasted_length bytes at pasted_text, as
// the other program offered them (not terminated, possibly holding NULs);
// pasted_length is -1 when nothing usable came: no owner, a refusal, an
// offer too long for the buffer or of a type that is not text.
char pasted_text[PASTE_SIZE] = {};
int pasted_length = -1;

// The "DecimalComma" resource is on: a pasted text has ',' for its point
// and '.' between its thousands.  Fixed at start-up.
bool decimal_comma = false;

// The main window's factor in eighths of scale 1, and one kept from an
// earlier run (0: none), which start-up sets before load_fonts.
int window_scale = 8;
int kept_window_scale = 0;

// The options the layer starts with, which the command line sets before
// init_window_system (see x11/window.h).
char display_name[TEXT_SIZE] = "";
char geometry[TEXT_SIZE] = "";
bool start_iconic = false;
IconPosition icon_position = {0, 0};
bool icon_position_given = false;

}  // namespace abacor
