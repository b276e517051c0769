// The bit window: the display value's word as 32 cells, bit 31 at the top
// left and bit 0 at the bottom right, read under them as unsigned, signed and
// hexadecimal.  display_word says what the window must show; draw_bits draws
// all of it on an exposure and remembers it in `shown`; update_bits, called
// by the refresh after every event, draws only what differs from `shown`, and
// nothing while the window is hidden.  A click on a cell (press_bit,
// release_bit) sets the display as a recalled number would.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "display/display.h"
#include "engine/calc.h"
#include "x11/window.h"

namespace abacor {

namespace {

constexpr int WORD_BITS = 32;
constexpr int ROW_BITS = 16;

// The cells: two rows of sixteen, in groups of four.
constexpr int CELLS_LEFT = 33;
constexpr int CELL_STEP = 14;    // from one cell to the next in a group
constexpr int CELL_WIDTH = 13;   // the cell with its outline
constexpr int CELL_HEIGHT = 18;  // likewise
constexpr int GROUP_GAP = 6;     // added between two groups of four
constexpr int FIRST_ROW_TOP = 10;
constexpr int ROW_STEP = 24;
// A cell's digit, in a cell's coordinates.
constexpr int DIGIT_X = 4;
constexpr int DIGIT_BASELINE = 13;
// The row numbers left and right of the cells.
constexpr int LEFT_LABEL_X = 15;
constexpr int RIGHT_LABEL_X = 280;
// The readings: a label and a value per line.
constexpr int READING_LABEL_X = 15;
constexpr int READING_VALUE_X = 99;
constexpr int READING_VALUE_WIDTH = 150;
constexpr int FIRST_READING_BASELINE = 72;
constexpr int READING_STEP = 15;
constexpr int TEXT_ASCENT = 11;  // of FONT_NORMAL, "fixed": the value's erasure
constexpr int TEXT_HEIGHT = 13;
// The mark of a reduced value, at the end of the last reading line.
constexpr const char* REDUCED_MARK = "reduced";
constexpr int REDUCED_X = 252;

constexpr int ONE_COLOUR = 9;  // a set bit's cell, as the digit buttons' faces

constexpr const char* READING_LABELS[BIT_READINGS] = {"unsigned", "signed 32", "signed 16/8",
                                                      "hex"};
constexpr char BLANK_CELL = ' ';

// What the window shows.
struct BitPicture {
  char cells[WORD_BITS];                      // by bit: '0', '1' or BLANK_CELL
  char readings[BIT_READINGS][READING_SIZE];  // the value texts
  bool reduced;                               // the mark is shown
};

struct BitView {
  bool visible;      // the window is mapped
  bool drawn;        // drawn whole since it was mapped: `shown` is on the screen
  BitPicture shown;  // what was last drawn
  int pressed_bit;   // the cell of the left press awaiting its release, or -1
};

BitView view = {false, false, {}, -1};

// The cell's place: bit 31 at the top left, bit 0 at the bottom right.
int cell_left(int bit) {
  const int column = ROW_BITS - 1 - bit % ROW_BITS;
  return CELLS_LEFT + column * CELL_STEP + column / 4 * GROUP_GAP;
}
int cell_top(int bit) { return FIRST_ROW_TOP + (bit < ROW_BITS ? ROW_STEP : 0); }

int reading_baseline(int line) { return FIRST_READING_BASELINE + line * READING_STEP; }

void picture_of(const BitWord& w, BitPicture& p) {
  for (int bit = 0; bit < WORD_BITS; ++bit) {
    p.cells[bit] = w.blank ? BLANK_CELL : ((w.word >> bit & 1U) != 0 ? '1' : '0');
  }
  for (int line = 0; line < BIT_READINGS; ++line) {
    copy_text(p.readings[line], bit_reading(w, line));
  }
  p.reduced = !w.blank && w.reduced;
}

// The cells whose bit is set in mask, in three passes by colour, so that
// Xlib sends each pass's fills as one request.
void draw_cells(const BitPicture& p, std::uint32_t mask) {
  for (int bit = 0; bit < WORD_BITS; ++bit) {
    if ((mask >> bit & 1U) != 0) {
      fill_area(WIN_BITS, cell_left(bit), cell_top(bit), CELL_WIDTH, CELL_HEIGHT, COLOUR_BLACK);
    }
  }
  for (const int colour : {static_cast<int>(COLOUR_WHITE), ONE_COLOUR}) {
    for (int bit = 0; bit < WORD_BITS; ++bit) {
      const int cell_colour = p.cells[bit] == '1' ? ONE_COLOUR : COLOUR_WHITE;
      if ((mask >> bit & 1U) != 0 && cell_colour == colour) {
        fill_area(WIN_BITS, cell_left(bit) + 1, cell_top(bit) + 1, CELL_WIDTH - 2, CELL_HEIGHT - 2,
                  colour);
      }
    }
  }
  for (int bit = 0; bit < WORD_BITS; ++bit) {
    if ((mask >> bit & 1U) != 0 && p.cells[bit] != BLANK_CELL) {
      const char digit[2] = {p.cells[bit], '\0'};
      // On a monochrome screen a set cell is black, and its digit white.
      const bool inverted = p.cells[bit] == '1' && colour_display == 0;
      draw_text(cell_left(bit) + DIGIT_X, cell_top(bit) + DIGIT_BASELINE, WIN_BITS, FONT_NORMAL,
                inverted ? COLOUR_WHITE : COLOUR_BLACK, digit);
    }
  }
}

void draw_reading(const BitPicture& p, int line) {
  draw_text(READING_VALUE_X, reading_baseline(line), WIN_BITS, FONT_NORMAL, COLOUR_BLACK,
            p.readings[line]);
}

void erase_reading(int line) {
  fill_area(WIN_BITS, READING_VALUE_X, reading_baseline(line) - TEXT_ASCENT, READING_VALUE_WIDTH,
            TEXT_HEIGHT, COLOUR_WHITE);
}

void draw_reduced_mark(bool shown) {
  // Drawn in white it erases itself.
  draw_text(REDUCED_X, reading_baseline(BIT_READINGS - 1), WIN_BITS, FONT_NORMAL,
            shown ? COLOUR_BLACK : COLOUR_WHITE, REDUCED_MARK);
}

// The bell for a click in the error state; the other refusals are silent.
bool click_refused() {
  if (calc.error_state) {
    ring_bell();
    return true;
  }
  // STO, RCL, CON, FUN, ACC, EXCH, a shift or ? waits for its key, or a help
  // text covers the main window.
  return calc.pending_key != 0;
}

}  // namespace

BitWord display_word() {
  const double v = calc.display_value;
  if (calc.error_state || !std::isfinite(v)) {
    return {true, false, 0};
  }
  const bool whole_word = v >= 0 && v <= 4294967295.0 && std::trunc(v) == v;
  return {false, !whole_word, to_word32(v)};
}

const char* bit_reading(const BitWord& w, int line) {
  static char text[READING_SIZE];
  text[0] = '\0';
  if (w.blank) {
    return text;
  }
  // The conversions to the narrower signed types read the low bits in two's
  // complement.
  const auto s32 = static_cast<std::int32_t>(w.word);
  const auto s16 = static_cast<std::int16_t>(w.word & 0xffffU);
  const auto s8 = static_cast<std::int8_t>(w.word & 0xffU);
  switch (line) {
    case 0:
      std::snprintf(text, sizeof text, "%u", w.word);
      break;
    case 1:
      std::snprintf(text, sizeof text, "%d", static_cast<int>(s32));
      break;
    case 2:
      std::snprintf(text, sizeof text, "%d / %d", static_cast<int>(s16), static_cast<int>(s8));
      break;
    case 3:
      std::snprintf(text, sizeof text, "%08x", w.word);
      break;
    default:
      break;
  }
  return text;
}

namespace {

void set_bit_window(bool visible) {
  view.visible = visible;
  view.drawn = false;
  view.pressed_bit = -1;
  show_window(WIN_BITS, view.visible ? 1 : 0);
}

}  // namespace

// A window iconified or unmapped by another program is shown again.
void toggle_bit_window() { set_bit_window(!window_viewable(WIN_BITS)); }

void hide_bit_window() {
  if (view.visible) {
    set_bit_window(false);
  }
}

bool bit_window_shown() { return view.visible; }

void draw_bits() {
  if (!view.visible) {
    return;
  }
  picture_of(display_word(), view.shown);
  clear_window(WIN_BITS, COLOUR_WHITE);
  draw_text(LEFT_LABEL_X, cell_top(31) + DIGIT_BASELINE, WIN_BITS, FONT_NORMAL, COLOUR_BLACK, "31");
  draw_text(LEFT_LABEL_X, cell_top(15) + DIGIT_BASELINE, WIN_BITS, FONT_NORMAL, COLOUR_BLACK, "15");
  draw_text(RIGHT_LABEL_X, cell_top(16) + DIGIT_BASELINE, WIN_BITS, FONT_NORMAL, COLOUR_BLACK,
            "16");
  draw_text(RIGHT_LABEL_X, cell_top(0) + DIGIT_BASELINE, WIN_BITS, FONT_NORMAL, COLOUR_BLACK, "0");
  draw_cells(view.shown, 0xffffffffU);
  for (int line = 0; line < BIT_READINGS; ++line) {
    draw_text(READING_LABEL_X, reading_baseline(line), WIN_BITS, FONT_NORMAL, COLOUR_BLACK,
              READING_LABELS[line]);
    draw_reading(view.shown, line);
  }
  if (view.shown.reduced) {
    draw_reduced_mark(true);
  }
  view.drawn = true;
}

void update_bits() {
  if (!view.visible || !view.drawn) {
    return;
  }
  BitPicture wanted = {};
  picture_of(display_word(), wanted);
  std::uint32_t changed = 0;
  for (int bit = 0; bit < WORD_BITS; ++bit) {
    if (wanted.cells[bit] != view.shown.cells[bit]) {
      changed |= 1U << bit;
    }
  }
  if (changed != 0) {
    draw_cells(wanted, changed);
  }
  // The erasures first, so that they go as one request.
  bool line_changed[BIT_READINGS] = {};
  for (int line = 0; line < BIT_READINGS; ++line) {
    line_changed[line] = std::strcmp(wanted.readings[line], view.shown.readings[line]) != 0;
    if (line_changed[line]) {
      erase_reading(line);
    }
  }
  for (int line = 0; line < BIT_READINGS; ++line) {
    if (line_changed[line]) {
      draw_reading(wanted, line);
    }
  }
  if (wanted.reduced != view.shown.reduced) {
    draw_reduced_mark(wanted.reduced);
  }
  view.shown = wanted;
}

int bit_at(int x, int y) {
  for (int bit = 0; bit < WORD_BITS; ++bit) {
    if (x >= cell_left(bit) && x < cell_left(bit) + CELL_WIDTH && y >= cell_top(bit) &&
        y < cell_top(bit) + CELL_HEIGHT) {
      return bit;
    }
  }
  return -1;
}

void press_bit(int x, int y) { view.pressed_bit = bit_at(x, y); }

void release_bit(int x, int y) {
  const int bit = view.pressed_bit;
  view.pressed_bit = -1;
  if (bit < 0 || bit_at(x, y) != bit || click_refused()) {
    return;
  }
  const BitWord w = display_word();
  if (w.blank) {
    return;
  }
  enter_recalled_value(from_word32(w.word ^ (1U << static_cast<unsigned>(bit))));
  add_bit_line(bit);
}

}  // namespace abacor
