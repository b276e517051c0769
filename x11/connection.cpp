// Display connection, fonts and colours (not yet written).
#include <X11/Xlib.h>

#include "x11/window.h"

namespace abacor {

int colour_display = 0;
int char_width = 6;

int init_window_system() { return 1; }
void load_fonts() {}
void create_menu(int) {}
int show_menu(int) { return 0; }

}  // namespace abacor
