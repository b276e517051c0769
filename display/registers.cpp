// The memory register window: a title and one line per register, in the
// current base and notation.
//
// The lines are formatted without touching the calculator's state, so a
// repaint of this window never ends an entry or enters the error state.
#include <cstdio>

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

}  // namespace

const char* register_line(int r) {
  static char line[TEXT_SIZE];
  if (r < 0 || r >= REGISTER_COUNT) {
    line[0] = '\0';
    return line;
  }
  std::snprintf(line, sizeof line, "%1d   %s", r,
                format_register_value(calc.memory_regs[static_cast<std::size_t>(r)]));
  return line;
}

void draw_registers() {
  if (!calc.registers_visible) {
    return;
  }
  clear_window(WIN_REGS, COLOUR_WHITE);
  draw_text(TEXT_LEFT, TITLE_Y, WIN_REGS, FONT_NORMAL, COLOUR_BLACK, "Memory Registers");
  if (keeping_failed) {
    draw_text(TEXT_LEFT + MARK_COLUMN * char_width, TITLE_Y, WIN_REGS, FONT_NORMAL, COLOUR_BLACK,
              "(not kept)");
  }
  for (int r = 0; r < REGISTER_COUNT; ++r) {
    draw_text(TEXT_LEFT, FIRST_LINE_Y + LINE_STEP * r, WIN_REGS, FONT_NORMAL, COLOUR_BLACK,
              register_line(r));
  }
}

void show_keeping_failed(bool failed) {
  if (failed != keeping_failed) {
    keeping_failed = failed;
    draw_registers();
  }
}

}  // namespace abacor
