// Number formatting (not yet written).
#include "display/display.h"
#include "engine/calc.h"

namespace abacor {

const std::array<std::array<double, 4>, 11> BASE_POWERS = {};
const std::array<std::array<double, 4>, 10> FIX_SMALL_LIMIT = {};
const std::array<double, 4> FIX_LARGE_LIMIT = {};

int digit_value(char) { return -1; }
const char* format_fixed(double, int) { return ""; }
const char* format_scientific(double) { return ""; }
const char* format_value(double) { return ""; }
void show_value(double) {}
double parse_display() { return 0; }
void clear_display() {}
const char* format_register_value(double) { return ""; }

}  // namespace abacor
