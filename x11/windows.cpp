// Windows and icon (not yet written).
#include <X11/Xlib.h>

#include <cstdlib>

#include "x11/window.h"

namespace abacor {

void create_windows(int, char**) {}
void map_main_window() {}
void toggle_register_window() {}
void iconify_main_window() {}
void quit_program() { std::exit(0); }

}  // namespace abacor
