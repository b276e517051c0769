// The memory register window over the recording layer: nothing while it is
// hidden, the title and ten lines when shown, the lines in the current base
// and notation, and repaints that leave the calculator's state alone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "display/display.h"
#include "tests/drawing_calls.h"
#include "tests/fixture.h"
#include "x11/window.h"

namespace abacor::testing {
namespace {

std::vector<Text> register_window_texts() {
  std::vector<Text> texts;
  for (const Text& t : recorded_texts()) {
    if (t.window == WIN_REGS) {
      texts.push_back(t);
    }
  }
  return texts;
}

TEST_F(CalculatorTest, HiddenRegisterWindowDrawsNothing) {
  calc.memory_regs[4] = 7;
  draw_registers();
  handle_event(EV_REPAINT_REGS);
  EXPECT_EQ(recording::call_count(), 0u);
}

TEST_F(CalculatorTest, RegisterWindowIsClearedThenGetsTitleAndTenLines) {
  type_keys("M");
  recording::clear_calls();
  handle_event(EV_REPAINT_REGS);
  const auto calls = recorded_calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].kind, recording::CALL_CLEAR_WINDOW);
  EXPECT_EQ(calls[0].window, WIN_REGS);
  EXPECT_EQ(calls[0].colour, 0);

  std::vector<Text> expected = {{"Memory Registers", 15, 20, WIN_REGS, FONT_NORMAL, 13}};
  for (int r = 0; r < REGISTER_COUNT; ++r) {
    expected.push_back({std::to_string(r) + "   0.00", 15, 40 + 15 * r, WIN_REGS, FONT_NORMAL, 13});
  }
  EXPECT_EQ(register_window_texts(), expected);
  EXPECT_EQ(calls.size(), 1 + expected.size());
}

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double INFINITE = std::numeric_limits<double>::infinity();

struct LineCase {
  const char* keys;  // typed first: the base, the notation, the accuracy
  int r;
  double value;
  const char* line;
};

// clang-format off
const LineCase LINE_CASES[] = {
  // keys   register value         line
  {"",      0,       0,            "0   0.00"},
  {"",      9,       -2.5,         "9   -2.50"},
  {"H",     3,       255,          "3   ff.00"},
  {"\x0e",  1,       1500,         "1   1.50e+03"},  // ^N: SCI
  {"B",     2,       5,            "2   101.00"},
  {"",      5,       NOT_A_NUMBER, "5   Error"},
  {"",      6,       INFINITE,     "6   Error"},
  {"",      7,       -INFINITE,    "7   Error"},
};
// clang-format on

TEST(RegisterLine, ShowsTheRegisterInTheCurrentBaseAndNotation) {
  for (const LineCase& c : LINE_CASES) {
    SCOPED_TRACE(::testing::Message() << "keys \"" << c.keys << "\" register " << c.r);
    reset_calculator();
    type_keys(c.keys);
    calc.memory_regs[static_cast<std::size_t>(c.r)] = c.value;
    EXPECT_STREQ(register_line(c.r), c.line);
  }
}

TEST_F(CalculatorTest, ChangingTheBaseRedrawsTheShownRegisters) {
  calc.memory_regs[3] = 255;
  type_keys("M");
  recording::clear_calls();
  type_keys("H");
  const std::vector<Text> texts = register_window_texts();
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts[4], (Text{"3   ff.00", 15, 85, WIN_REGS, FONT_NORMAL, 13}));
}

struct RedrawCase {
  const char* keys;  // typed with the window shown
  bool undo;         // then undone
  const char* line;  // what register 3's line then reads
};

// The register lines are formatted again only when a register or the
// notation changes: each of those changes redraws the window with the line
// as it now reads.
const RedrawCase REDRAW_CASES[] = {
    {"H", false, "3   ff.00"},
    {"\x0e", false, "3   2.55e+02"},  // ^N: SCI
    {"A4", false, "3   255.0000"},
    {"7s3", false, "3   7.00"},
    {"7s3", true, "3   255.00"},
    {"HD", false, "3   255.00"},
    {"\x0e"
     "A0",
     false, "3   3e+02"},
};

TEST(RegisterRedraw, FollowsEachChangeOfARegisterOrTheNotation) {
  for (const RedrawCase& c : REDRAW_CASES) {
    SCOPED_TRACE(::testing::Message() << "keys \"" << c.keys << "\" undo " << c.undo);
    reset_calculator();
    calc.memory_regs[3] = 255;
    type_keys("M");
    handle_event(EV_REPAINT_REGS);
    recording::clear_calls();
    type_keys(c.keys);
    if (c.undo) {
      handle_event(EV_UNDO);
    }
    EXPECT_STREQ(register_line(3), c.line);
    // The window drawn last: its title and ten lines.
    const std::vector<Text> texts = register_window_texts();
    ASSERT_GE(texts.size(), 11u);
    EXPECT_EQ(texts[texts.size() - 11].text, "Memory Registers");
    EXPECT_EQ(texts[texts.size() - 7].text, c.line);
  }
}

TEST_F(CalculatorTest, ANonFiniteRegisterShowsErrorInItsLineOnly) {
  calc.memory_regs[5] = NOT_A_NUMBER;
  type_keys("M12");
  recording::clear_calls();
  handle_event(EV_REPAINT);
  EXPECT_EQ(register_window_texts().at(6).text, "5   Error");
  EXPECT_FALSE(calc.error_state);
  EXPECT_STREQ(shown_op(), "");
  type_keys("3");
  EXPECT_STREQ(shown_display(), "123");
}

struct RepaintCase {
  const char* before;  // typed before the repaint
  const char* after;   // typed after it
  const char* display;
};

// A repaint in the middle of an entry leaves the entry open.
const RepaintCase REPAINT_CASES[] = {
    {"12", "3", "123"},
    {"12.", "5", "12.5"},
    {"1.5", "\b", "1."},
    {"Hf", "f", "ff"},
};

TEST(RegisterRepaint, DoesNotEndAnEntry) {
  for (const RepaintCase& c : REPAINT_CASES) {
    SCOPED_TRACE(c.before);
    reset_calculator();
    calc.memory_regs[1] = 1500;
    type_keys("M");
    type_keys(c.before);
    const double before = calc.display_value;
    handle_event(EV_REPAINT);
    handle_event(EV_REPAINT_REGS);
    EXPECT_FALSE(calc.new_input);
    EXPECT_EQ(calc.display_value, before);
    type_keys(c.after);
    EXPECT_STREQ(shown_display(), c.display);
    EXPECT_FALSE(calc.error_state);
  }
}

}  // namespace
}  // namespace abacor::testing
