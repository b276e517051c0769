// Immediate functions (not yet written).
#include "engine/calc.h"

#include "display/display.h"
#include "x11/window.h"

namespace abacor {

void immediate_function() {}
void number_portion() {}
double checked_acosh(double x) { return x; }
double checked_asinh(double x) { return x; }
double checked_atanh(double x) { return x; }

}  // namespace abacor
