// Drawing primitives (not yet written).
#include <X11/Xlib.h>

#include "x11/window.h"

namespace abacor {

void clear_window(int, int) {}
void fill_rect(int, int, int, int, int) {}
void draw_line(int, int, int, int) {}
void draw_text(int, int, int, int, int, const char*) {}
void draw_display_text(int, int, int, int, const char*) {}
void set_cursor(int) {}

}  // namespace abacor
