// The paper tape: the lines a table of key sequences writes in each base
// and notation, undo and redo of its lines, the fixed ring, scrolling, the
// drawing into its window, and the clicks on a line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "tests/drawing_calls.h"
#include "tests/fixture.h"
#include "tests/recording_window.h"
#include "x11/window.h"

namespace abacor::testing {
namespace {

// Line numbers count from the start of the tape and go on rising when the ring drops old lines, so
// the walk starts at tape_first() and not at 0. After ten dropped lines it runs from 10 up to
// tape_length() - 1.
std::vector<std::string> lines() {
  std::vector<std::string> out;
  for (int n = tape_first(); n < tape_length(); ++n) {
    out.emplace_back(tape_line(n)->text);
  }
  return out;
}

// Cuts the number out of the line's own text by its start and length; a line without a number,
// such as "STO 5", gives an empty string. The line must still be held, because the pointer is used
// without a null check.
std::string number_of(int n) {
  const TapeLine* line = tape_line(n);
  return {line->text + line->number_start, static_cast<std::size_t>(line->number_length)};
}

// The texts drawn into the tape window since the last clear of the calls.
std::vector<std::string> drawn_tape() {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < recording::call_count(); ++i) {
    const recording::Call& c = recording::call(i);
    // Each clear of the window starts the list again, so after several repaints only the texts of
    // the last one are returned.
    if (c.kind == recording::CALL_CLEAR_WINDOW && c.window == WIN_TAPE) {
      out.clear();
    } else if (c.kind == recording::CALL_DRAW_TEXT && c.window == WIN_TAPE) {
      out.emplace_back(c.text);
    }
  }
  return out;
}

// Keys typed into a freshly reset calculator, and the whole tape they must leave, oldest line
// first.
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
    {"42s5",           {"STO 5  42.00"}},
    {"42s5" "7s+5",    {"STO 5  42.00", "STO+ 5  7.00"}},
    {"42s5\x7fr5",     {"STO 5  42.00", "----------------", "RCL 5  42.00"}},
    {"H2as3",          {"STO 3  2a.00"}},
    {"1E308s1" "1E308s+1", {"STO 1  1.00e+308", "STO+ 1  1.00e+308"}},
    {"GMs7",           {"log 0.00", "Error", "STO 7", "Error"}},  // a failed store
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
  const char* const numbers[] = {"12.00", "3.00", "15.00", "1.41", "7.00", "7.00"};
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(number_of(n), numbers[n]) << tape_line(n)->text;
  }
}

TEST_F(CalculatorTest, UndoTakesTheStepsLinesOffAndRedoPutsThemBack) {
  type_keys("12+3=");
  const std::vector<std::string> sum = lines();
  // One undo removes two lines, "3.00 =" and "15.00", because the single = wrote both.
  handle_event(EV_UNDO);
  EXPECT_EQ(lines(), (std::vector<std::string>{"12.00 +"}));
  handle_event(EV_UNDO);
  // Of these two undos the first takes back the digit 3, which wrote no line; the second takes
  // back the + and its line.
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
  // Showing the window must be the last call of the toggle; the drawing comes with the separate
  // draw_tape() below.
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
  // Lines are drawn from the top down, so last_y now holds the baseline of "3.00 +", which has to
  // fall within the bottom row.
  EXPECT_GT(last_y, TAPE_HEIGHT - 15);
  EXPECT_LE(last_y, TAPE_HEIGHT - 3);
  recording::clear_calls();
  type_keys("4=");
  EXPECT_EQ(drawn_tape(),
            (std::vector<std::string>{"1.00 +", "2.00 +", "3.00 +", "4.00 =", "10.00"}));
  handle_event(EV_TAPE_TOGGLE);
  EXPECT_FALSE(tape_visible);
  // Without this the texts of the earlier repaint would still be found, and the check for an empty
  // list would fail.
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
  // The two toggles cancel out, so the tape must be hidden on entry and is hidden again on return.
  // The calls recorded here remain, and callers clear them before they count their own.
  handle_event(EV_TAPE_TOGGLE);
  recording::clear_calls();
  draw_tape();
  handle_event(EV_TAPE_TOGGLE);
  // Stays -1 if the line is not drawn; of several lines with the same text, the lowest row wins.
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
  type_keys("\x7fHff+1=D7s2");
  // "----------------", "ff.00 +", "1.00 =", "100.00", "STO 2  7.00"
  const int y = row_y(3);
  ASSERT_GT(y, 0);
  recording::clear_calls();
  pointer_y = y - 4;
  handle_event(EV_TAPE_COPY);
  ASSERT_GE(recording::call_count(), 1u);
  EXPECT_EQ(recording::call(0).kind, recording::CALL_COPY_TO_SELECTIONS);
  EXPECT_STREQ(recording::call(0).text, "100.00");
  // A line without a number, and a place below the last line, copy nothing.
  const int rule_y = row_y(0);
  recording::clear_calls();
  pointer_y = rule_y - 4;
  handle_event(EV_TAPE_COPY);
  pointer_y = TAPE_HEIGHT + 20;
  handle_event(EV_TAPE_COPY);
  EXPECT_TRUE(recorded_calls(recording::CALL_COPY_TO_SELECTIONS).empty());

  // In DEC the HEX number is refused with the bell; "1.00" is entered as a
  // paste, one step that undo takes back.
  type_keys("+");
  pointer_y = row_y(1);
  recording::clear_calls();
  handle_event(EV_TAPE_ENTER);
  EXPECT_EQ(recorded_calls(recording::CALL_RING_BELL).size(), 1u);
  pointer_y = row_y(2);
  handle_event(EV_TAPE_ENTER);
  EXPECT_STREQ(calc.display_text, "1.00");
  type_keys("=");
  EXPECT_STREQ(shown_display(), "8.00");
  handle_event(EV_UNDO);
  handle_event(EV_UNDO);
  EXPECT_STREQ(shown_display(), "7.00");
}

// The tape lines drawn since the last clear of the calls, with where each
// text starts and its colour.
struct DrawnLine {
  std::string text;
  int x;
  int y;
  int colour;
};

std::vector<DrawnLine> drawn_lines() {
  std::vector<DrawnLine> out;
  for (const recording::Call& c : recorded_calls()) {
    if (c.kind == recording::CALL_CLEAR_WINDOW && c.window == WIN_TAPE) {
      out.clear();
    } else if (c.kind == recording::CALL_DRAW_TEXT && c.window == WIN_TAPE) {
      out.push_back({c.text, c.x, c.y, c.colour});
    }
  }
  return out;
}

// The fills drawn into the tape window since the last clear of it.
std::vector<recording::Call> tape_fills() {
  std::vector<recording::Call> out;
  for (const recording::Call& c : recorded_calls()) {
    if (c.kind == recording::CALL_CLEAR_WINDOW && c.window == WIN_TAPE) {
      out.clear();
    } else if (c.kind == recording::CALL_FILL_RECT && c.window == WIN_TAPE) {
      out.push_back(c);
    }
  }
  return out;
}

TEST_F(CalculatorTest, NumbersStandWithTheirPointsInOneColumn) {
  // Numbers of every length, before and after other text, without a point
  // (at accuracy 0) and in SCI; a rule and an error have no number.
  type_keys(
      "12+3=2S1234.5s1r1\x7f"
      "A0"
      "7+8="
      "A2\x0e"
      "1500+1=\x0e"
      "5/0=");
  handle_event(EV_TAPE_TOGGLE);
  recording::clear_calls();
  draw_tape();
  const std::vector<DrawnLine> drawn = drawn_lines();
  ASSERT_EQ(drawn.size(), lines().size());
  int column = -1;
  int numbers = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const TapeLine* line = tape_line(tape_first() + static_cast<int>(i));
    ASSERT_EQ(drawn[i].text, line->text);
    if (line->number_length == 0) {
      EXPECT_EQ(drawn[i].x, 10) << line->text;
      continue;
    }
    ++numbers;
    const std::string number(line->text + line->number_start,
                             static_cast<std::size_t>(line->number_length));
    const std::size_t point = std::min(number.find('.'), number.size());
    const int at = drawn[i].x + 6 * (line->number_start + static_cast<int>(point));
    if (column < 0) column = at;
    EXPECT_EQ(at, column) << line->text;
    EXPECT_GE(drawn[i].x, 10) << line->text;
  }
  EXPECT_GE(numbers, 10);
  EXPECT_GT(column, 10 + 6 * 16);  // right of the longest prefix, "SQRT 1234.50 = "
}

TEST_F(CalculatorTest, ACopiedLineIsInvertedUntilTheNextKeyOrClick) {
  type_keys("12+3=");
  const int y = row_y(1);  // "3.00 ="
  handle_event(EV_TAPE_TOGGLE);
  draw_tape();
  recording::clear_calls();
  pointer_y = y - 4;
  handle_event(EV_TAPE_COPY);
  // The line's row black across the window, its text white; the others as
  // they were.
  const std::vector<recording::Call> fills = tape_fills();
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].colour, COLOUR_BLACK);
  EXPECT_EQ(fills[0].x, 0);
  EXPECT_EQ(fills[0].width, TAPE_WIDTH);
  EXPECT_LE(fills[0].y, y - 10);
  EXPECT_GE(fills[0].y + fills[0].height, y + 2);
  for (const DrawnLine& line : drawn_lines()) {
    EXPECT_EQ(line.colour, line.y == y ? COLOUR_WHITE : COLOUR_BLACK) << line.text;
  }
  // A key ends it, before what the key writes.
  recording::clear_calls();
  type_keys("+");
  EXPECT_TRUE(tape_fills().empty());
  for (const DrawnLine& line : drawn_lines()) EXPECT_EQ(line.colour, COLOUR_BLACK) << line.text;
  // So does a click on the tape that copies nothing.
  pointer_y = y - 4;
  handle_event(EV_TAPE_COPY);
  ASSERT_EQ(tape_fills().size(), 1u);
  recording::clear_calls();
  pointer_y = TAPE_HEIGHT + 20;
  handle_event(EV_TAPE_COPY);
  EXPECT_TRUE(tape_fills().empty());
  EXPECT_FALSE(drawn_lines().empty());
}

TEST_F(CalculatorTest, NewLinesMoveNothingWhileThePointerIsInTheTape) {
  for (int i = 1; i <= 40; ++i) {
    type_keys((std::to_string(i) + "+").c_str());
  }
  handle_event(EV_TAPE_TOGGLE);
  draw_tape();
  handle_event(EV_TAPE_POINTER_IN);
  recording::clear_calls();
  draw_tape();
  const std::vector<DrawnLine> before = drawn_lines();
  EXPECT_TRUE(tape_fills().empty()) << "no mark at the end";
  // New lines: the same lines on the same rows, and the mark.
  recording::clear_calls();
  type_keys("41+42+");
  EXPECT_EQ(lines().back(), "42.00 +");
  std::vector<DrawnLine> held = drawn_lines();
  ASSERT_EQ(held.size(), before.size());
  for (std::size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(held[i].text, before[i].text);
    EXPECT_EQ(held[i].y, before[i].y);
  }
  EXPECT_FALSE(tape_fills().empty()) << "no mark of the newer lines";
  // Undo takes a line that is not shown: still nothing moves.
  recording::clear_calls();
  handle_event(EV_UNDO);
  held = drawn_lines();
  ASSERT_EQ(held.size(), before.size());
  EXPECT_EQ(held.back().text, before.back().text);
  // The wheel reaches the end: the newest line shows, without the mark.
  for (int i = 0; i < 5; ++i) handle_event(EV_TAPE_FORWARD);
  EXPECT_EQ(drawn_lines().back().text, "41.00 +");
  EXPECT_TRUE(tape_fills().empty());
  // Held again by a new line; the pointer's leaving shows the end.
  type_keys("+");
  EXPECT_EQ(drawn_lines().back().text, "41.00 +");
  EXPECT_FALSE(tape_fills().empty());
  recording::clear_calls();
  handle_event(EV_TAPE_POINTER_OUT);
  EXPECT_EQ(drawn_lines().back().text, "42.00 +");
  EXPECT_TRUE(tape_fills().empty());
  // Outside, a new line shows at once.
  recording::clear_calls();
  type_keys("44+");
  EXPECT_EQ(drawn_lines().back().text, "44.00 +");
}

}  // namespace
}  // namespace abacor::testing
