// The bit window's content over the recording layer: the word and its mark
// for the values at the edges of the word, the readings, and the drawing
// that follows a key: only the cells and lines that changed, nothing while
// the window is hidden or not yet exposed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "display/display.h"
#include "engine/calc.h"
#include "tests/fixture.h"
#include "tests/recording_window.h"
#include "x11/window.h"

namespace abacor {
namespace {

using testing::CalculatorTest;
using testing::type_keys;

struct WordCase {
  double value;
  bool error_state;
  bool blank;
  bool reduced;
  unsigned word;
};

class DisplayWordTest : public CalculatorTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(DisplayWordTest, IsTheBitwiseOperationsWordWithItsMark) {
  const WordCase& c = GetParam();
  calc.display_value = c.value;
  calc.error_state = c.error_state;
  const BitWord w = display_word();
  EXPECT_EQ(w.blank, c.blank);
  if (!c.blank) {
    EXPECT_EQ(w.reduced, c.reduced);
    EXPECT_EQ(w.word, c.word);
    // The same word as the bitwise operations take.
    EXPECT_EQ(w.word, to_word32(c.value));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, DisplayWordTest,
    ::testing::Values(WordCase{0, false, false, false, 0}, WordCase{-0.0, false, false, false, 0},
                      WordCase{4294967295.0, false, false, false, 0xffffffffu},
                      WordCase{4294967296.0, false, false, true, 0},
                      WordCase{4294967295.5, false, false, true, 0xffffffffu},
                      WordCase{0.5, false, false, true, 0},
                      WordCase{-2147483648.0, false, false, true, 0x80000000u},
                      // Beyond the signed 64-bit range the word is 0.
                      WordCase{1e300, false, false, true, 0},
                      WordCase{std::numeric_limits<double>::quiet_NaN(), false, true, false, 0},
                      WordCase{-std::numeric_limits<double>::infinity(), false, true, false, 0},
                      // The error state blanks whatever value is left.
                      WordCase{5, true, true, false, 0}));

TEST(BitReadings, ReadTheWordUnsignedSignedAndHex) {
  const BitWord w = {false, false, 0x8000ff80u};
  EXPECT_STREQ(bit_reading(w, 0), "2147549056");
  EXPECT_STREQ(bit_reading(w, 1), "-2147418240");
  EXPECT_STREQ(bit_reading(w, 2), "-128 / -128");
  EXPECT_STREQ(bit_reading(w, 3), "8000ff80");
  const BitWord blank = {true, false, 0};
  for (int line = 0; line < BIT_READINGS; ++line) {
    EXPECT_STREQ(bit_reading(blank, line), "");
  }
}

class BitWindowTest : public CalculatorTest {
 protected:
  void TearDown() override { hide_bit_window(); }

  // The calls since the last clear that drew into the bit window.
  static std::size_t bit_window_calls() {
    std::size_t n = 0;
    for (std::size_t i = 0; i < recording::call_count(); ++i) {
      const recording::Call& c = recording::call(i);
      if ((c.kind == recording::CALL_FILL_RECT || c.kind == recording::CALL_DRAW_TEXT ||
           c.kind == recording::CALL_CLEAR_WINDOW) &&
          c.window == WIN_BITS) {
        ++n;
      }
    }
    return n;
  }

  // The left edges of the cells given a fill in the bit window.
  static std::set<int> filled_cells() {
    std::set<int> lefts;
    for (std::size_t i = 0; i < recording::call_count(); ++i) {
      const recording::Call& c = recording::call(i);
      if (c.kind == recording::CALL_FILL_RECT && c.window == WIN_BITS && c.width == 13) {
        lefts.insert(c.x);
      }
    }
    return lefts;
  }
};

TEST_F(BitWindowTest, HiddenOrNotYetExposedItDrawsNothing) {
  type_keys("123+4=");
  EXPECT_EQ(bit_window_calls(), 0u);
  // Shown, it waits for its exposure.
  recording::clear_calls();
  toggle_bit_window();
  type_keys("5");
  EXPECT_EQ(bit_window_calls(), 0u);
  draw_bits();
  EXPECT_GT(bit_window_calls(), 0u);
  // Hidden again: nothing.
  toggle_bit_window();
  recording::clear_calls();
  type_keys("6+7=H");
  EXPECT_EQ(bit_window_calls(), 0u);
}

TEST_F(BitWindowTest, AKeyRedrawsOnlyTheCellsThatChanged) {
  toggle_bit_window();
  type_keys("1");
  draw_bits();
  recording::clear_calls();
  // 1 becomes 13: bits 2 and 3 are set.
  type_keys("3");
  const int bit2 = 33 + 13 * 14 + 3 * 6;
  const int bit3 = 33 + 12 * 14 + 3 * 6;
  EXPECT_EQ(filled_cells(), (std::set<int>{bit2, bit3}));
  // A key that leaves the word as it is draws nothing there: the point.
  recording::clear_calls();
  type_keys(".");
  EXPECT_EQ(bit_window_calls(), 0u);
}

// Each cell's digit as drawn, by the cell's left edge and row: its text and
// colour, and the colour of the fill inside the cell's outline.
struct DrawnCell {
  char digit;
  int digit_colour;
  int inside_colour;
};

TEST_F(BitWindowTest, OnAMonochromeScreenASetCellIsBlackWithAWhiteDigit) {
  for (const bool colour : {true, false}) {
    SCOPED_TRACE(colour ? "colour" : "monochrome");
    testing::reset_calculator(DEFAULT_ACCURACY, colour);
    toggle_bit_window();
    type_keys("2");
    draw_bits();
    // Bit 1 is set, bit 0 is not; both in the lower row.
    const int bit0 = 33 + 15 * 14 + 3 * 6;
    const int bit1 = 33 + 14 * 14 + 3 * 6;
    DrawnCell cells[2] = {};
    for (std::size_t i = 0; i < recording::call_count(); ++i) {
      const recording::Call& c = recording::call(i);
      if (c.window != WIN_BITS || c.y < 34) continue;
      for (int b = 0; b < 2; ++b) {
        const int left = b == 0 ? bit0 : bit1;
        if (c.kind == recording::CALL_FILL_RECT && c.x == left + 1 && c.width == 11) {
          cells[b].inside_colour = c.colour;
        } else if (c.kind == recording::CALL_DRAW_TEXT && c.x == left + 4) {
          cells[b].digit = c.text[0];
          cells[b].digit_colour = c.colour;
        }
      }
    }
    EXPECT_EQ(cells[0].digit, '0');
    EXPECT_EQ(cells[0].inside_colour, COLOUR_WHITE);
    EXPECT_EQ(cells[0].digit_colour, COLOUR_BLACK);
    EXPECT_EQ(cells[1].digit, '1');
    // Colour 9 is black on a monochrome screen, so its digit is white there.
    EXPECT_EQ(cells[1].inside_colour, 9);
    EXPECT_EQ(cells[1].digit_colour, colour ? COLOUR_BLACK : COLOUR_WHITE);
    hide_bit_window();
  }
}

TEST_F(BitWindowTest, TheWindowIsShownAndHiddenThroughTheLayer) {
  toggle_bit_window();
  toggle_bit_window();
  std::size_t shows = 0;
  for (std::size_t i = 0; i < recording::call_count(); ++i) {
    const recording::Call& c = recording::call(i);
    if (c.kind == recording::CALL_SHOW_WINDOW) {
      EXPECT_EQ(c.window, WIN_BITS);
      EXPECT_EQ(c.value, shows == 0 ? 1 : 0);
      ++shows;
    }
  }
  EXPECT_EQ(shows, 2u);
  EXPECT_FALSE(bit_window_shown());
}

}  // namespace
}  // namespace abacor
