// The paper tape's window: the newest lines of the tape that fit, scrolled
// back by the wheel, a click's copy of a line's number and a middle click's
// entry of it.  The lines themselves are the engine's (engine/tape.cpp).
// A tape changed since the view last drew it is shown from its newest line,
// unless the pointer is in the window: then the lines under it stay where
// they are, a mark telling of newer ones below, until the pointer leaves.
// Numbers stand with their points in one column, as on a paper tape.
#include <algorithm>
#include <cstdio>
#include <cstring>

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
// The column, in characters from TEXT_LEFT, of every number's point; a
// number whose whole part is longer starts at TEXT_LEFT.
constexpr int POINT_COLUMN = 24;
// The mark of newer lines below: a small triangle pointing down, its rows
// from the widest, in the strip under the last line.
constexpr int MARK_CENTRE = TAPE_WIDTH - 12;
constexpr int MARK_TOP = TAPE_HEIGHT - 7;
constexpr int MARK_ROWS = 5;

struct TapeView {
  unsigned version;  // the tape's version when the view last followed it
  int bottom;        // the line on the last row
  bool held;         // the pointer is in the window: new lines move nothing
  int copied;        // the line shown inverted since its copy, -1 for none
};

TapeView view = {0, -1, false, -1};

// The lowest bottom line: the oldest line kept on the first row, or the
// newest when the tape does not fill the window.
int lowest_bottom() { return std::min(tape_length() - 1, tape_first() + ROWS - 1); }

// A tape that changed is shown from its end, unless the pointer holds it:
// then its rows keep their lines, and new ones come below the last row
// even while the tape is shorter than the window.  Lines taken off by undo
// leave the view in any case, and a view whose lines the ring has dropped
// starts again from the oldest kept.
void follow_tape() {
  if (view.version != tape_version()) {
    view.version = tape_version();
    if (!view.held) {
      view.bottom = tape_length() - 1;
    }
  }
  view.bottom = std::min(view.bottom, tape_length() - 1);
  if (view.bottom < tape_first()) {
    view.bottom = lowest_bottom();
  }
}

// The number of the line on row, and the line itself, or null.
int line_number_on_row(int row) { return view.bottom - (ROWS - 1 - row); }
const TapeLine* line_on_row(int row) { return tape_line(line_number_on_row(row)); }

// The row at y in the window, or -1 for none.
int row_at(int y) {
  const int top = FIRST_BASELINE - CELL_ASCENT;
  if (y < top) {
    return -1;
  }
  const int row = (y - top) / LINE_STEP;
  return row < ROWS ? row : -1;
}

// Where a line's text starts: its number's point (or its end, when it has
// none) in POINT_COLUMN; a line without a number at the margin.
int line_left(const TapeLine& line) {
  if (line.number_length == 0) {
    return TEXT_LEFT;
  }
  const char* number = line.text + line.number_start;
  const void* point = std::memchr(number, '.', static_cast<std::size_t>(line.number_length));
  const int whole = point != nullptr ? static_cast<int>(static_cast<const char*>(point) - number)
                                     : line.number_length;
  return TEXT_LEFT + std::max(0, POINT_COLUMN - line.number_start - whole) * char_width;
}

void draw_mark() {
  for (int row = 0; row < MARK_ROWS; ++row) {
    const int half = MARK_ROWS - 1 - row;
    fill_area(WIN_TAPE, MARK_CENTRE - half, MARK_TOP + row, 2 * half + 1, 1, COLOUR_BLACK);
  }
}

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
  for (int row = 0; row < ROWS; ++row) {
    const TapeLine* line = line_on_row(row);
    if (line == nullptr) {
      continue;
    }
    const int baseline = FIRST_BASELINE + LINE_STEP * row;
    int colour = COLOUR_BLACK;
    if (line_number_on_row(row) == view.copied) {
      fill_area(WIN_TAPE, 0, baseline - CELL_ASCENT, TAPE_WIDTH, LINE_STEP, COLOUR_BLACK);
      colour = COLOUR_WHITE;
    }
    draw_text(line_left(*line), baseline, WIN_TAPE, FONT_NORMAL, colour, line->text);
  }
  if (view.bottom < tape_length() - 1) {
    draw_mark();
  }
}

void scroll_tape(int lines) {
  follow_tape();
  // Back no further than the oldest line on the first row, or than where
  // the view is when it shows them all already.
  const int bottom =
      std::clamp(view.bottom - lines, std::min(lowest_bottom(), view.bottom), tape_length() - 1);
  if (bottom != view.bottom) {
    view.bottom = bottom;
    draw_tape();
  }
}

void hold_tape(bool held) {
  view.held = held;
  if (!held && tape_visible && view.bottom != tape_length() - 1) {
    view.bottom = tape_length() - 1;
    draw_tape();
  }
}

const TapeLine* tape_line_at(int y) {
  const int row = row_at(y);
  if (row < 0) {
    return nullptr;
  }
  follow_tape();
  return line_on_row(row);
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
  // Inverted until the next key or click, as the display is after a copy.
  view.copied = line_number_on_row(row_at(y));
  draw_tape();
}

void end_tape_copy_feedback() {
  if (view.copied >= 0) {
    view.copied = -1;
    draw_tape();
  }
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
