// The paper tape's window: the newest lines of the tape that fit, scrolled
// back by the wheel, a click's copy of a line's number and a middle click's
// entry of it.  The lines themselves are the engine's (engine/tape.cpp).
//
// The view remembers the tape's version it last drew; a tape changed since
// then is shown from its newest line again, as a new line always was.
#include <algorithm>
#include <cstdio>

#include "display/display.h"
#include "engine/calc.h"
#include "x11/window.h"

namespace abacor {

bool tape_visible = false;

namespace {

constexpr int TEXT_LEFT = 10;
constexpr int FIRST_BASELINE = 17;
constexpr int LINE_STEP = 15;
// A line's cell reaches this far above its baseline.
constexpr int CELL_ASCENT = 12;
constexpr int ROWS = (TAPE_HEIGHT - FIRST_BASELINE + CELL_ASCENT) / LINE_STEP;

struct TapeView {
  unsigned version;  // the tape's version when the view last followed it
  int scroll;        // lines scrolled back from the newest
};

TapeView view = {};

// A tape that changed is shown from its end.
void follow_tape() {
  if (view.version != tape_version()) {
    view.version = tape_version();
    view.scroll = 0;
  }
}

int last_scroll() { return std::max(0, tape_length() - tape_first() - ROWS); }

}  // namespace

void toggle_tape() {
  // A tape iconified or unmapped by another program is shown again.
  tape_visible = !window_viewable(WIN_TAPE);
  // The lines are drawn when the window's exposure arrives.
  follow_tape();
  show_window(WIN_TAPE, tape_visible ? 1 : 0);
}

void hide_tape() {
  if (tape_visible) {
    tape_visible = false;
    show_window(WIN_TAPE, 0);
  }
}

bool tape_behind() { return tape_visible && view.version != tape_version(); }

void draw_tape() {
  if (!tape_visible) {
    return;
  }
  follow_tape();
  clear_window(WIN_TAPE, COLOUR_WHITE);
  const int bottom = tape_length() - 1 - view.scroll;
  for (int row = 0; row < ROWS; ++row) {
    const TapeLine* line = tape_line(bottom - (ROWS - 1 - row));
    if (line != nullptr) {
      draw_text(TEXT_LEFT, FIRST_BASELINE + LINE_STEP * row, WIN_TAPE, FONT_NORMAL, COLOUR_BLACK,
                line->text);
    }
  }
}

void scroll_tape(int lines) {
  follow_tape();
  const int scroll = std::clamp(view.scroll + lines, 0, last_scroll());
  if (scroll != view.scroll) {
    view.scroll = scroll;
    draw_tape();
  }
}

const TapeLine* tape_line_at(int y) {
  const int top = FIRST_BASELINE - CELL_ASCENT;
  if (y < top) {
    return nullptr;
  }
  const int row = (y - top) / LINE_STEP;
  if (row >= ROWS) {
    return nullptr;
  }
  follow_tape();
  return tape_line(tape_length() - 1 - view.scroll - (ROWS - 1 - row));
}

void copy_tape_number(int y) {
  const TapeLine* line = tape_line_at(y);
  if (line == nullptr || line->number_length == 0) {
    return;
  }
  char number[TAPE_TEXT_SIZE];
  std::snprintf(number, sizeof number, "%.*s", line->number_length,
                line->text + line->number_start);
  copy_to_selections(number);
}

void enter_tape_number(int y) {
  const TapeLine* line = tape_line_at(y);
  if (line == nullptr || line->number_length == 0) {
    return;
  }
  begin_step();
  enter_pasted_text(line->text + line->number_start, line->number_length);
  end_step();
}

}  // namespace abacor
