// The memory register window (not yet written).
#include "display/display.h"
#include "engine/calc.h"
#include "x11/window.h"

namespace abacor {

void draw_registers() {}
const char* register_line(int) { return ""; }

}  // namespace abacor
