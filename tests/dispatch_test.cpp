// process_item: the key mapping of the aliases, the error-state filter, the
// operator item before the handler, and the redirection to a pending
// operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "tests/drawing_calls.h"
#include "tests/fixture.h"
#include "tests/key_cases.h"
#include "x11/window.h"

namespace abacor::testing {
namespace {

// The operator item's texts drawn since the last clear, erasures left out.
std::vector<std::string> op_item_draws() {
  std::vector<std::string> texts;
  for (const Text& t : recorded_texts()) {
    if (t.x == panel_items[ITEM_OP].x && t.y == panel_items[ITEM_OP].y && t.colour == 13) {
      texts.push_back(t.text);
    }
  }
  return texts;
}

TEST_F(CalculatorTest, AnIndexOutsideTheTableDoesNothing) {
  calc.cur_key = '7';
  for (const int index : {-1, BUTTON_COUNT, 1000}) {
    process_item(index);
  }
  EXPECT_EQ(recording::call_count(), 0u);
  EXPECT_EQ(calc.cur_key, '7');
  EXPECT_STREQ(calc.display_text, "0.00");
}

TEST(ProcessItem, AliasesRunTheButtonTheyStandFor) {
  struct Case {
    int index;
    char mapped;
    const char* op;
  };
  const Case cases[] = {
      {72, 'x', "X   "},  // 'X'
      {73, 'x', "X   "},  // '*'
      {35, 'x', "X   "},  // 'x' itself
      {74, '=', ""},      // Return
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    reset_calculator();
    type("6");
    process_item(c.index);
    EXPECT_EQ(calc.cur_key, c.mapped);
    EXPECT_STREQ(calc.op_text, c.op);
    type("7=");
    EXPECT_STREQ(shown_display(), c.mapped == 'x' ? "42.00" : "7.00");
  }
  reset_calculator();
  EXPECT_THROW(process_item(75), recording::QuitRequested);  // 'Q'
  EXPECT_EQ(calc.cur_key, 'q');
}

TEST(ProcessItem, TheOperatorItemFollowsTheActingButton) {
  struct Case {
    const char* keys;
    const char* op;  // the operator item afterwards; it showed "+   " before
  };
  const Case cases[] = {
      {"-", "-   "},                                // OP_SHOW: the label
      {"E", "EXP "}, {"S", ""},                     // OP_CLEAR
      {"h", ""},     {"\r", ""},    {"7", "+   "},  // OP_KEEP: digits, point, bsp and ^L leave it
      {"a", "+   "}, {".", "+   "}, {"\b", "+   "}, {"_L", "+   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    reset_calculator();
    type("2+");
    type(c.keys);
    EXPECT_STREQ(shown_op(), c.op);
  }
}

TEST(ProcessItem, ErrorStateDropsAllButTheErrorKeys) {
  const char* dropped[] = {"=", "7", "+", ".", "\b", "S", "H", "_N", "E", "C", "s", "r"};
  for (const char* keys : dropped) {
    SCOPED_TRACE(keys);
    reset_calculator();
    type("5/0=");
    recording::clear_calls();
    const CalcState before = calc;
    type(keys);
    EXPECT_EQ(recording::call_count(), 0u) << "nothing is drawn";
    EXPECT_TRUE(calc.error_state);
    EXPECT_STREQ(calc.display_text, "div: OVERFLOW error");
    EXPECT_EQ(calc.base, before.base);
    EXPECT_EQ(calc.pending_key, 0);
  }

  // The error keys are accepted and end the error state; the message stays
  // until something replaces it.
  struct Accepted {
    const char* keys;
    const char* display;
  };
  const Accepted accepted[] = {
      {"M", "div: OVERFLOW error"},
      {"K", "div: OVERFLOW error"},
      {"o", "div: OVERFLOW error"},
      {"_L", "div: OVERFLOW error"},
      {"\x7f", "0.00"},
  };
  for (const Accepted& a : accepted) {
    SCOPED_TRACE(a.keys);
    reset_calculator();
    type("5/0=");
    type(a.keys);
    EXPECT_FALSE(calc.error_state);
    EXPECT_STREQ(shown_display(), a.display);
  }
  for (const char* quit : {"q", "Q"}) {
    SCOPED_TRACE(quit);
    reset_calculator();
    type("5/0=");
    EXPECT_THROW(type(quit), recording::QuitRequested);
  }
}

// An error state that stands while an operation waits: the help waits for
// any key and takes it, any other operation gets only the error keys.
TEST(ProcessItem, InTheErrorStateOnlyWaitingHelpTakesEveryKey) {
  reset_calculator();
  type("?");
  ASSERT_EQ(calc.pending_mode, '?');
  calc.error_state = true;
  type("7");
  EXPECT_FALSE(calc.error_state);
  EXPECT_EQ(calc.pending_key, 0) << "the key closed the help text";
  EXPECT_STREQ(shown_display(), "0.00") << "and typed no digit";

  reset_calculator();
  type("s");
  calc.error_state = true;
  type("7");
  EXPECT_TRUE(calc.error_state);
  EXPECT_EQ(calc.pending_key, 's');
  EXPECT_EQ(calc.memory_regs[7], 0.0);
}

TEST(ProcessItem, APendingOperationTakesTheNextKey) {
  reset_calculator();
  type("42s");
  EXPECT_EQ(calc.pending_key, 's');
  recording::clear_calls();
  type("5");
  // The digit went to STO: no digit typed, the register filled, and the
  // operator item, which showed STO's label, cleared by the operation's end.
  EXPECT_STREQ(shown_display(), "42.00");
  EXPECT_EQ(calc.memory_regs[5], 42.0);
  EXPECT_EQ(calc.pending_key, 0);
  EXPECT_EQ(op_item_draws(), (std::vector<std::string>{""}));
}

TEST(ProcessItem, UpperCaseLettersAreNotHexDigits) {
  reset_calculator();
  type("H");
  type("A");
  EXPECT_EQ(calc.pending_key, 'A') << "A is ACC";
  reset_calculator();
  type("HB");
  EXPECT_EQ(calc.base, BASE_BIN) << "B is BIN";
  EXPECT_STREQ(shown_display(), "0.00");
}

}  // namespace
}  // namespace abacor::testing
