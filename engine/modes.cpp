// Trigonometry and modes (not yet written).
#include "engine/calc.h"

#include "display/display.h"
#include "x11/window.h"

namespace abacor {

void trig_function() {}
void set_trig_type() {}
void change_base() {}
void toggle_mode() {}

}  // namespace abacor
