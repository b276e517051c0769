// The paper tape: the lines a table of key sequences writes in each base
// and notation, undo and redo of its lines, the fixed ring, scrolling, the
// drawing into its window, and the clicks on a line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "tests/fixture.h"
#include "tests/recording_window.h"
#include "x11/window.h"

namespace abacor::testing {
namespace {

std::vector<std::string> lines() {
  std::vector<std::string> out;
  for (int n = tape_first(); n < tape_length(); ++n) {
    out.emplace_back(tape_line(n)->text);
  }
  return out;
}

std::string number_of(int n) {
  const TapeLine* line = tape_line(n);
  return {line->text + line->number_start, static_cast<std::size_t>(line->number_length)};
}

// The texts drawn into the tape window since the last clear of the calls.
std::vector<std::string> drawn_tape() {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < recording::call_count(); ++i) {
    const recording::Call& c = recording::call(i);
    if (c.kind == recording::CALL_CLEAR_WINDOW && c.window == WIN_TAPE) {
      out.clear();
    } else if (c.kind == recording::CALL_DRAW_TEXT && c.window == WIN_TAPE) {
      out.emplace_back(c.text);
    }
  }
  return out;
}

struct TapeCase {
  const char* keys;
  std::vector<std::string> lines;
};

TEST(Tape, WritesOneLinePerEntry) {
  // clang-format off
  const TapeCase cases[] = {
    {"12+3=",          {"12.00 +", "3.00 =", "15.00"}},
    {"2x3-1=",         {"2.00 X", "3.00 -", "1.00 =", "5.00"}},
    {"6*7\r",          {"6.00 X", "7.00 =", "42.00"}},
    {"2S",             {"SQRT 2.00 = 1.41"}},
    {"30\x13",         {"SIN 30.00 = 0.50"}},
    {"i.5\x13",        {"INV SIN 0.50 = 30.00"}},
    {"42s5",           {"STO 5"}},
    {"42s5s+5",        {"STO 5", "STO+ 5"}},
    {"42s5\x7fr5",     {"STO 5", "----------------", "RCL 5  42.00"}},
    {"#3",             {"CON 3  3.14"}},
    {"5/0=",           {"5.00 /", "0.00 =", "div: OVERFLOW error"}},
    {"1CS",            {"SQRT -1.00", "Error"}},
    {"1CC",            {}},
    {"255H+1=",        {"ff.00 +", "1.00 =", "100.00"}},
    {"Hff+1=B",        {"ff.00 +", "1.00 =", "100.00"}},
    {"\x0e" "1500+1=", {"1.50e+03 +", "1.00e+00 =", "1.50e+03"}},
    {"A4" "2S",        {"SQRT 2.0000 = 1.4142"}},
    {"5\x7f",          {"----------------"}},
    {"123\b4M",        {}},
  };
  // clang-format on
  for (const TapeCase& c : cases) {
    SCOPED_TRACE(c.keys);
    reset_calculator();
    type_keys(c.keys);
    EXPECT_EQ(lines(), c.lines);
  }
}

TEST_F(CalculatorTest, TheNumberOfALineIsWhatTheLineShows) {
  type_keys("12+3=2S7s1r1");
  ASSERT_EQ(lines().size(), 6u);
  const char* const numbers[] = {"12.00", "3.00", "15.00", "1.41", "", "7.00"};
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(number_of(n), numbers[n]) << tape_line(n)->text;
  }
}

TEST_F(CalculatorTest, UndoTakesTheStepsLinesOffAndRedoPutsThemBack) {
  type_keys("12+3=");
  const std::vector<std::string> sum = lines();
  handle_event(EV_UNDO);
  EXPECT_EQ(lines(), (std::vector<std::string>{"12.00 +"}));
  handle_event(EV_UNDO);
  handle_event(EV_UNDO);
  EXPECT_TRUE(lines().empty());
  for (int i = 0; i < 3; ++i) {
    handle_event(EV_REDO);
  }
  EXPECT_EQ(lines(), sum);
  // A new step after an undo replaces the lines undone.
  handle_event(EV_UNDO);
  type_keys("x");
  EXPECT_EQ(lines(), (std::vector<std::string>{"12.00 +", "3.00 X"}));
  handle_event(EV_REDO);
  EXPECT_EQ(lines(), (std::vector<std::string>{"12.00 +", "3.00 X"}));
}

TEST_F(CalculatorTest, TheTapeKeepsItsLastLinesInItsRing) {
  for (int i = 0; i < TAPE_LINES + 10; ++i) {
    type_keys((std::to_string(i) + "+").c_str());
  }
  EXPECT_EQ(tape_length(), TAPE_LINES + 10);
  EXPECT_EQ(tape_first(), 10);
  EXPECT_EQ(lines().size(), static_cast<std::size_t>(TAPE_LINES));
  EXPECT_EQ(tape_line(9), nullptr);
  EXPECT_STREQ(tape_line(TAPE_LINES + 9)->text,
               std::to_string(TAPE_LINES + 9).append(".00 +").c_str());
}

TEST_F(CalculatorTest, CtrlPShowsAndHidesTheTapeWhichDrawsItsNewestLinesAtTheBottom) {
  type_keys("1+2+3+");
  EXPECT_TRUE(drawn_tape().empty()) << "nothing is drawn while the tape is hidden";
  handle_event(EV_TAPE_TOGGLE);
  EXPECT_TRUE(tape_visible);
  const recording::Call& shown = recording::call(recording::call_count() - 1);
  ASSERT_EQ(shown.kind, recording::CALL_SHOW_WINDOW);
  EXPECT_EQ(shown.window, WIN_TAPE);
  EXPECT_EQ(shown.value, 1);
  draw_tape();  // the exposure's repaint
  EXPECT_EQ(drawn_tape(), (std::vector<std::string>{"1.00 +", "2.00 +", "3.00 +"}));
  // The newest line sits on the last row.
  int last_y = 0;
  for (std::size_t i = 0; i < recording::call_count(); ++i) {
    const recording::Call& c = recording::call(i);
    if (c.kind == recording::CALL_DRAW_TEXT && c.window == WIN_TAPE) {
      last_y = c.y;
    }
  }
  EXPECT_GT(last_y, TAPE_HEIGHT - 15);
  EXPECT_LE(last_y, TAPE_HEIGHT - 3);
  recording::clear_calls();
  type_keys("4=");
  EXPECT_EQ(drawn_tape(),
            (std::vector<std::string>{"1.00 +", "2.00 +", "3.00 +", "4.00 =", "10.00"}));
  handle_event(EV_TAPE_TOGGLE);
  EXPECT_FALSE(tape_visible);
  recording::clear_calls();
  type_keys("+5=");
  EXPECT_TRUE(drawn_tape().empty());
}

TEST_F(CalculatorTest, TheWheelScrollsWithinTheTape) {
  for (int i = 1; i <= 40; ++i) {
    type_keys((std::to_string(i) + "+").c_str());
  }
  handle_event(EV_TAPE_TOGGLE);
  draw_tape();
  const std::vector<std::string> newest = drawn_tape();
  ASSERT_FALSE(newest.empty());
  EXPECT_EQ(newest.back(), "40.00 +");
  for (int i = 0; i < 100; ++i) {
    handle_event(EV_TAPE_BACK);
  }
  const std::vector<std::string> oldest = drawn_tape();
  EXPECT_EQ(oldest.front(), "1.00 +");
  EXPECT_EQ(oldest.size(), newest.size());
  handle_event(EV_TAPE_FORWARD);
  EXPECT_EQ(drawn_tape().front(), "2.00 +");
  for (int i = 0; i < 100; ++i) {
    handle_event(EV_TAPE_FORWARD);
  }
  EXPECT_EQ(drawn_tape(), newest);
}

// The row of line n when the tape shows its newest lines.
int row_y(int n) {
  handle_event(EV_TAPE_TOGGLE);
  recording::clear_calls();
  draw_tape();
  handle_event(EV_TAPE_TOGGLE);
  int y = -1;
  for (std::size_t i = 0; i < recording::call_count(); ++i) {
    const recording::Call& c = recording::call(i);
    if (c.kind == recording::CALL_DRAW_TEXT && c.window == WIN_TAPE &&
        c.text == std::string(tape_line(n)->text)) {
      y = c.y;
    }
  }
  return y;
}

TEST_F(CalculatorTest, ALeftClickCopiesTheLinesNumberAndAMiddleClickEntersIt) {
  type_keys("Hff+1=D7s2");
  // "ff.00 +", "1.00 =", "100.00", "STO 2"
  const int y = row_y(2);
  ASSERT_GT(y, 0);
  recording::clear_calls();
  pointer_y = y - 4;
  handle_event(EV_TAPE_COPY);
  ASSERT_EQ(recording::call_count(), 1u);
  EXPECT_EQ(recording::call(0).kind, recording::CALL_COPY_TO_SELECTIONS);
  EXPECT_STREQ(recording::call(0).text, "100.00");
  // A line without a number, and a place below the last line, copy nothing.
  const int sto_y = row_y(3);
  recording::clear_calls();
  pointer_y = sto_y - 4;
  handle_event(EV_TAPE_COPY);
  pointer_y = TAPE_HEIGHT + 20;
  handle_event(EV_TAPE_COPY);
  EXPECT_EQ(recording::call_count(), 0u);

  // In DEC the HEX number is refused with the bell; "1.00" is entered as a
  // paste, one step that undo takes back.
  type_keys("+");
  pointer_y = row_y(0);
  recording::clear_calls();
  handle_event(EV_TAPE_ENTER);
  EXPECT_EQ(recording::call(recording::call_count() - 1).kind, recording::CALL_RING_BELL);
  pointer_y = row_y(1);
  handle_event(EV_TAPE_ENTER);
  EXPECT_STREQ(calc.display_text, "1.00");
  type_keys("=");
  EXPECT_STREQ(shown_display(), "8.00");
  handle_event(EV_UNDO);
  handle_event(EV_UNDO);
  EXPECT_STREQ(shown_display(), "7.00");
}

}  // namespace
}  // namespace abacor::testing
