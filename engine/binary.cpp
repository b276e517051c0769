// Binary operations (not yet written).
#include "engine/calc.h"

#include "display/display.h"
#include "x11/window.h"

namespace abacor {

void binary_operation() {}
double checked_add(double x, double y) { return x + y; }
double checked_sub(double x, double y) { return x - y; }
double checked_mult(double x, double y) { return x * y; }
double checked_div(double x, double y) { return x / y; }
void report_error(const char*, const char*) {}
unsigned int to_word32(double) { return 0; }
double from_word32(unsigned int w) { return w; }

}  // namespace abacor
