// The memory register window: a title and one line per register, in the
// current base and notation, shown and hidden by MEM.
//
// The lines are formatted without touching the calculator's state, so a
// repaint of this window never ends an entry or enters the error state.  The
// lines last drawn are kept, so that the refresh draws the window again only
// when one of them would read differently.
#include <array>
#include <cstdio>
#include <cstring>

#include "display/display.h"
#include "engine/calc.h"
#include "x11/window.h"

namespace abacor {

namespace {

constexpr int TEXT_LEFT = 15;
constexpr int TITLE_Y = 20;
constexpr int FIRST_LINE_Y = 40;
constexpr int LINE_STEP = 15;
// The mark stands right of the title, two characters after it.
constexpr int MARK_COLUMN = 18;

bool keeping_failed = false;

// The lines as the window shows them.
char shown_lines[REGISTER_COUNT][TEXT_SIZE] = {};

// The registers' numbers as the engine last formatted them, and what they
// were formatted from: they are formatted again, in one call, only when a
// register or the notation has changed since.  The registers are compared
// by their bits, so that -0 and a NaN count as what they are.
struct FormattedRegisters {
  bool valid;
  std::array<double, REGISTER_COUNT> values;
  int base;
  int display_type;
  int accuracy;
  RegisterTexts texts;
};

FormattedRegisters formatted = {};

const RegisterTexts& register_texts() {
  if (!formatted.valid || !same_bits(formatted.values, calc.memory_regs) ||
      formatted.base != calc.base || formatted.display_type != calc.display_type ||
      formatted.accuracy != calc.accuracy) {
    format_registers(formatted.texts);
    formatted.valid = true;
    formatted.values = calc.memory_regs;
    formatted.base = calc.base;
    formatted.display_type = calc.display_type;
    formatted.accuracy = calc.accuracy;
  }
  return formatted.texts;
}

void note_lines() {
  for (int r = 0; r < REGISTER_COUNT; ++r) {
    copy_text(shown_lines[r], register_line(r));
  }
}

}  // namespace

bool registers_visible = false;

const char* register_line(int r) {
  static char line[TEXT_SIZE];
  if (r < 0 || r >= REGISTER_COUNT) {
    line[0] = '\0';
    return line;
  }
  std::snprintf(line, sizeof line, "%1d   %s", r,
                register_texts()[static_cast<std::size_t>(r)].data());
  return line;
}

void draw_registers() {
  if (!registers_visible) {
    return;
  }
  note_lines();
  clear_window(WIN_REGS, COLOUR_WHITE);
  draw_text(TEXT_LEFT, TITLE_Y, WIN_REGS, FONT_NORMAL, COLOUR_BLACK, "Memory Registers");
  if (keeping_failed) {
    draw_text(TEXT_LEFT + MARK_COLUMN * char_width, TITLE_Y, WIN_REGS, FONT_NORMAL, COLOUR_BLACK,
              "(not kept)");
  }
  for (int r = 0; r < REGISTER_COUNT; ++r) {
    draw_text(TEXT_LEFT, FIRST_LINE_Y + LINE_STEP * r, WIN_REGS, FONT_NORMAL, COLOUR_BLACK,
              shown_lines[r]);
  }
}

bool registers_behind() {
  if (!registers_visible) {
    return false;
  }
  for (int r = 0; r < REGISTER_COUNT; ++r) {
    if (std::strcmp(shown_lines[r], register_line(r)) != 0) {
      return true;
    }
  }
  return false;
}

namespace {

void set_register_window(bool visible) {
  registers_visible = visible;
  // The content is drawn when the window's exposure arrives; until then
  // the lines as they are count as shown.
  if (registers_visible) {
    note_lines();
  }
  show_window(WIN_REGS, registers_visible ? 1 : 0);
}

}  // namespace

// A window iconified or unmapped by another program is shown again.
void toggle_register_window() { set_register_window(!window_viewable(WIN_REGS)); }

void hide_register_window() {
  if (registers_visible) {
    set_register_window(false);
  }
}

void show_keeping_failed(bool failed) {
  if (failed != keeping_failed) {
    keeping_failed = failed;
    draw_registers();
  }
}

}  // namespace abacor
