// The number text: the display text's fixed and scientific forms, reading
// it back, and the register lines' form.  Calculator state, so it lives in
// the engine; the display only draws the text these routines leave.
// Formatting routines return static buffers that their next call
// overwrites; nothing is allocated.
#pragma once

#include <array>

#include "engine/calc.h"

namespace abacor {

constexpr std::array<int, 4> BASE_VALUES = {2, 8, 10, 16};
constexpr const char* DIGIT_CHARS = "0123456789abcdef";

// BASE_POWERS[k][base] is radix^k for k = 0..10, exactly.
extern const std::array<std::array<double, 4>, 11> BASE_POWERS;
// FIX_SMALL_LIMIT[accuracy][base]: smaller non-zero magnitudes are shown in
// scientific form in FIX mode.
extern const std::array<std::array<double, 4>, 10> FIX_SMALL_LIMIT;
// Larger magnitudes are shown in scientific form in FIX mode.
extern const std::array<double, 4> FIX_LARGE_LIMIT;
// The longest display text that digit and point entry may build, by base.
constexpr std::array<int, 4> MAX_ENTRY_LENGTH = {32, 15, 12, 12};
// The largest digit value that entry accepts, by base.
constexpr std::array<int, 4> MAX_DIGIT = {1, 7, 9, 15};

// 0..15 for "0".."9" and "a".."f", -1 for anything else.
int digit_value(char ch);
// Fixed and scientific forms of value in the current base and accuracy.
// Both end the entry (new_input set, no point, no exponent).
const char* format_fixed(double value, int max_len);
const char* format_scientific(double value);
// The form the current notation chooses; a NaN or infinity writes "Error"
// into display_text and enters the error state.
const char* format_value(double value);
// Formats like format_value into display_text, which the display then
// shows; does nothing in the error state.  Does not store display_value.
void show_value(double value);
// The fewest significant digits (DBL_DIG to 17; from 1 for a subnormal)
// whose decimal reads back as v (finite): what was typed for a typed
// number, the true digits for a result.
int shortest_precision(double v);
// The value display_text shows, read in the current base.
double parse_display();
// The cleared display: "0." and accuracy zeros, HYP and INV off, value 0.
void clear_display();
// The text a register line shows for value: the chosen form, or "Error",
// without touching any state.  Returns a static buffer.
const char* format_register_value(double value);
// Each register's number as format_register_value writes it: the register
// window's numbers, formatted in one call.
using RegisterTexts = std::array<std::array<char, TEXT_SIZE>, REGISTER_COUNT>;
void format_registers(RegisterTexts& texts);

}  // namespace abacor
