// Pending operations (not yet written).
#include "engine/calc.h"

#include "display/display.h"
#include "x11/window.h"

namespace abacor {

void pending_operation() {}
void shift_display() {}
void memory_operation() {}

}  // namespace abacor
