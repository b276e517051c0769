// Number entry and editing: digits, the point, EXP, bsp and clr.
//
// The number is built character by character in display_text itself, and
// after every edit the whole text is read back into display_value, so the
// value always equals what the display shows.  new_input marks a text that is
// a finished value: the next digit or point replaces it.
#include <cstdio>
#include <cstring>

#include "engine/calc.h"
#include "engine/number.h"

namespace abacor {

namespace {

std::size_t text_length() { return std::strlen(calc.display_text); }

// Digit and point entry stop at the base's longest entry text.
bool below_entry_limit() {
  return text_length() <
         static_cast<std::size_t>(MAX_ENTRY_LENGTH[static_cast<std::size_t>(calc.base)]);
}

void start_text(const char* text) {
  copy_text(calc.display_text, text);
  calc.new_input = false;
}

void show_entry() { calc.display_value = parse_display(); }

}  // namespace

void end_entry() {
  calc.new_input = true;
  calc.has_point = false;
  calc.has_exponent = false;
}

void enter_digit() {
  const char key = calc.cur_key;
  // Outside HEX the letters give values of 49 and more, which every base
  // refuses.
  const int value = calc.base == BASE_HEX && key >= 'a' && key <= 'f' ? key - 'a' + 10 : key - '0';
  if (value > MAX_DIGIT[static_cast<std::size_t>(calc.base)]) {
    return;
  }
  const char digit[2] = {key, '\0'};
  if (calc.new_input) {
    start_text(digit);
  } else if (below_entry_limit()) {
    append_text(calc.display_text, digit);
  }
  show_entry();
  calc.number_entered = true;
}

void enter_point() {
  if (!calc.has_point) {
    if (calc.new_input) {
      start_text(".");
    } else if (below_entry_limit()) {
      append_text(calc.display_text, ".");
    }
    // Also at the limit: this number gets no point any more.
    calc.has_point = true;
  }
  show_entry();
}

void enter_exponent() {
  if (!calc.number_entered) {
    start_text("1.0 +");
    calc.has_point = true;
    calc.number_entered = true;
  } else if (!calc.has_point) {
    append_text(calc.display_text, ". +");
    calc.has_point = true;
  } else if (!calc.has_exponent) {
    append_text(calc.display_text, " +");
  }
  calc.has_exponent = true;
  // CHS flips the sign found here; a text without one leaves it nothing to
  // flip.
  const char* sign = std::strchr(calc.display_text, '+');
  calc.exp_sign_pos = sign != nullptr ? static_cast<int>(sign - calc.display_text) : NO_POSITION;
  show_entry();
}

void backspace() {
  std::size_t length = text_length();
  if (length > 0) {
    calc.display_text[--length] = '\0';
  }
  if (calc.has_exponent && std::strchr(calc.display_text, '+') == nullptr) {
    // The exponent's sign is gone, and with it the exponent: the blank before
    // it goes too, and the operator item no longer shows EXP.
    calc.has_exponent = false;
    if (length > 0) {
      calc.display_text[--length] = '\0';
    }
    copy_text(calc.op_text, "");
  }
  show_entry();
}

void clear_all() {
  clear_display();
  reset_accumulator();
}

void reset_accumulator() {
  calc.error_state = false;
  calc.pending_op = '?';
  calc.last_op = '?';
  calc.accumulator = 0;
  calc.last_operand = 0;
}

}  // namespace abacor
