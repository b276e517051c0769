// Event translation (not yet written).
#include <X11/Xlib.h>

#include <cstdlib>

#include "x11/window.h"

namespace abacor {

int event_char = 0;
int pointer_x = 0;
int pointer_y = 0;

int get_next_event() { std::exit(0); }

}  // namespace abacor
