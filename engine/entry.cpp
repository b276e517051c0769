// Number entry and editing (not yet written).
#include "engine/calc.h"

#include "display/display.h"
#include "x11/window.h"

namespace abacor {

void enter_digit() {}
void enter_point() {}
void enter_exponent() {}
void backspace() {}
void clear_all() {}
void reset_accumulator() {}

}  // namespace abacor
