// The register-choice menus' texts: what each digit would give on each of
// the eight menu buttons, written for the calculator as it is now.  The
// window layer shows a menu and knows nothing of registers, so every line is
// built here and handed down as plain text.  Read MENU_TEXTS first: one row
// per menu button, in MENU_KEYS order, with the function that writes its
// lines.  Nothing here changes the calculator: values are formatted as the
// register window formats them.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/display.h"
#include "engine/calc.h"
#include "x11/window.h"

namespace abacor {

namespace {

using Line = char[TEXT_SIZE];
// Writes the line of digit 0..9 of the menu of the button with key.
using LineWriter = void (*)(char key, int digit, Line& line);

// A line is its digit, three blanks and what the digit gives, like a line
// of the register window.
void write_line(Line& line, int digit, const char* text) {
  std::snprintf(line, sizeof line, "%1d   %s", digit, text);
}

// STO, RCL, EXCH: the register's value.
void register_choice(char /*key*/, int digit, Line& line) { copy_text(line, register_line(digit)); }

// CON: the constant's value as the display would show it, then what it is.
// The descriptions stand in one column, two blanks after the longest value.
void constant_choice(char /*key*/, int digit, Line& line) {
  std::size_t longest = 0;
  for (const Constant& c : calc.constants) {
    longest = std::max(longest, std::strlen(format_register_value(c.value)));
  }
  const Constant& constant = calc.constants[static_cast<std::size_t>(digit)];
  write_line(line, digit, format_register_value(constant.value));
  if (constant.description[0] == '\0') {
    return;
  }
  // The digit and its three blanks, the value's column, two blanks.
  const std::size_t column = 4 + longest + 2;
  for (std::size_t length = std::strlen(line); length < column; ++length) {
    append_text(line, " ");
  }
  append_text(line, constant.description);
}

// FUN: the description, else the keys as KEYS captions them, one blank
// apart.
void function_choice(char /*key*/, int digit, Line& line) {
  const UserFunction& function = calc.user_functions[static_cast<std::size_t>(digit)];
  if (function.description[0] != '\0') {
    write_line(line, digit, function.description);
    return;
  }
  if (function.keys[0] == '\0') {
    write_line(line, digit, "(empty)");
    return;
  }
  write_line(line, digit, "");
  for (const char* k = function.keys; *k != '\0'; ++k) {
    char caption[8];
    copy_text(caption, key_caption(*k));
    caption[std::strcspn(caption, " ")] = '\0';
    if (k != function.keys) {
      append_text(line, " ");
    }
    append_text(line, caption);
  }
}

// ACC: the display's value at that accuracy.  The formatting reads the
// accuracy from the state, so it is lent the digit for this one text; the
// choice between the fixed and scientific forms then follows it too.
void accuracy_choice(char /*key*/, int digit, Line& line) {
  const int accuracy = calc.accuracy;
  calc.accuracy = digit;
  write_line(line, digit, format_register_value(calc.display_value));
  calc.accuracy = accuracy;
}

// < and >: the display's word shifted by that many bits, in the current base.
void shift_choice(char key, int digit, Line& line) {
  write_line(line, digit, format_register_value(shifted_display(key, digit)));
}

struct MenuTexts {
  char key;         // the menu button's key
  LineWriter line;  // writes one of its lines
};

// clang-format off
constexpr std::array<MenuTexts, MENU_KEYS.size()> MENU_TEXTS = {{
  // key        line
  {'A',         accuracy_choice},
  {'#',         constant_choice},
  {ctrl('E'),   register_choice},
  {ctrl('F'),   function_choice},
  {'<',         shift_choice},
  {'>',         shift_choice},
  {'r',         register_choice},
  {'s',         register_choice},
}};
// clang-format on

constexpr bool in_menu_order() {
  for (std::size_t m = 0; m < MENU_KEYS.size(); ++m) {
    if (MENU_TEXTS[m].key != MENU_KEYS[m]) {
      return false;
    }
  }
  return true;
}
static_assert(in_menu_order(), "a menu's texts are found by its position in MENU_KEYS");

}  // namespace

void set_menu_texts(int menu) {
  if (menu < 0 || menu >= static_cast<int>(MENU_TEXTS.size())) {
    return;
  }
  const MenuTexts& texts = MENU_TEXTS[static_cast<std::size_t>(menu)];
  Line line;
  // The title is the button's label without its padding.
  copy_text(line, button_table[static_cast<std::size_t>(find_button(texts.key))].label);
  line[std::strcspn(line, " ")] = '\0';
  set_menu_text(MENU_TITLE, line);
  for (int digit = 0; digit < MENU_CHOICES; ++digit) {
    texts.line(texts.key, digit, line);
    set_menu_text(digit + 1, line);
  }
}

int choose_from_menu(int menu) {
  // In the error state only a few keys work, and while ? waits the button
  // pressed next is the one to explain: there the right press stays the
  // click it has always been.
  if (calc.error_state || help_pending()) {
    return MENU_NOT_SHOWN;
  }
  set_menu_texts(menu);
  return show_menu(menu);
}

}  // namespace abacor
