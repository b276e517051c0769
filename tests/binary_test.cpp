// Binary operations as typed keys, the checked arithmetic at its limits, the
// 32-bit words, and the error reports with the state they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "display/display.h"
#include "tests/fixture.h"
#include "tests/key_cases.h"
#include "tests/recording_window.h"

namespace abacor::testing {
namespace {

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

TEST(BinaryOperation, ChainsWithoutPrecedence) {
  const DisplayCase rows[] = {
      {"2+3x4=", "20.00", false},
      {"2++", "4.00", false},    // the second + adds the displayed 2
                                 // again
      {"2+3==", "8.00", false},  // a repeated = adds 3 again
      {"2+3===", "11.00", false},
      {"2+3=x4=", "20.00", false},  // an operator after = starts
                                    // from the display
      {"9/2=", "4.50", false},
      {"5=", "5.00", false},
      {"5==", "5.00", false},
      {"2X3=", "6.00", false},
      {"2*3=", "6.00", false},
      {"2+3\r", "5.00", false},
      {"200%15=", "30.00", false},
      {"2Y10=", "1024.00", false},
      {"2Y.5=", "1.41", false},
      {"Hff+1=", "100.00", false},  // the arithmetic does not depend on the base
      {"B101x11=", "1111.00", false},
  };
  expect_displays(rows);
}

TEST(BinaryOperation, RepeatedEqualsWithANewNumber) {
  // a - b = then c = gives b - c: the stored operand becomes the left one.
  reset_calculator();
  type("7-2=");
  EXPECT_STREQ(shown_display(), "5.00");
  type("4=");
  EXPECT_STREQ(shown_display(), "-2.00");
}

// d percent of a is the exact a x d / 100 rounded once.  The expected values
// are Python's a * d / 100 on integers and its repr of the quotient (correctly
// rounded); the displays are those values at accuracy 9.
TEST(BinaryOperation, PercentRoundsOnce) {
  struct Row {
    const char* keys;
    double value;
    const char* display;
  };
  const Row rows[] = {
      {"1E15%7=", 70000000000000.0, "70000000000000.000000000"},
      {"3%7=", 0.21, "0.210000000"},
      {"7%3=", 0.21, "0.210000000"},
      {"200%15=", 30.0, "30.000000000"},
      {"1%1=", 0.01, "0.010000000"},
      {"123456789%11=", 13580246.79, "13580246.790000000"},
      {"50C%3=", -1.5, "-1.500000000"},
      {"1E300%1E10=", 1e308, "1.000000000e+308"},  // the product is no double, the result is
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    reset_calculator(9);
    type(row.keys);
    EXPECT_EQ(calc.display_value, row.value);
    EXPECT_STREQ(shown_display(), row.display);
    EXPECT_FALSE(calc.error_state);
  }
  // Beyond the doubles, the error form.
  const DisplayCase errors[] = {{"1E308%1E3=", "Error", true}};
  expect_displays(errors);
}

TEST(BinaryOperation, OverflowAndItsLimits) {
  const DisplayCase rows[] = {
      {"1E38-1E38=", "0.00", false},
      {"1.5E38+1E38=", "add: OVERFLOW error", true},
      {"1.5E38=C-1E38=", "-2.50e+38", false},  // only sums above the limit overflow
      {"1E20x1E20=", "mult: OVERFLOW error", true},
      {"1E19x1E19=", "1.00e+38", false},
      {"5/0=", "div: OVERFLOW error", true},
      {"1E20/1E19C=", "div: OVERFLOW error", true},
      {"0/0=", "0.00", false},
      {"0x1E300=", "0.00", false},
      {"2Y2000=", "Error", true},
      {"0Y1C=", "Error", true},  // 0 to the power -1 is an infinity
  };
  expect_displays(rows);
}

TEST(BinaryOperation, BitwiseOnThirtyTwoBitWords) {
  const DisplayCase rows[] = {
      {"12&10=", "8.00", false},        {"12|3=", "15.00", false},
      {"12^10=", "6.00", false},        {"0n0=", "4294967295.00", false},
      {"1C&255=", "255.00", false},     {"3.9^1=", "2.00", false},
      {"4294967296|5=", "5.00", false}, {"Hffffffff&f0f0=", "f0f0.00", false},
  };
  expect_displays(rows);
}

TEST(BinaryOperation, AfterATrigonometricFunctionTheChainStartsFromItsResult) {
  const DisplayCase rows[] = {
      {"2+30_S+1=", "1.50", false},
      {"2+30_S=", "0.50", false},
      {"2+60_C=", "0.50", false},
      {"2x45_T=", "1.00", false},
  };
  expect_displays(rows);
}

TEST(BinaryOperation, AnErrorStillMakesThePressedKeyPending) {
  reset_calculator();
  type("5/0+");
  EXPECT_TRUE(calc.error_state);
  EXPECT_STREQ(shown_display(), "div: OVERFLOW error");
  EXPECT_EQ(calc.pending_op, '+');
  EXPECT_EQ(calc.last_op, '+');
  EXPECT_EQ(calc.accumulator, 0.0);
  EXPECT_EQ(calc.display_value, 0.0);
  EXPECT_EQ(calc.last_operand, 0.0);
  EXPECT_FALSE(calc.number_entered);
}

TEST(BinaryOperation, TheOperatorItemShowsThePendingOperator) {
  struct Case {
    const char* keys;
    const char* op;
  };
  const Case cases[] = {
      {"2+", "+   "}, {"2+3", "+   "}, {"2X", "X   "}, {"2*", "X   "},
      {"2Y", "y^x "}, {"2&", "AND "},  {"2=", ""},     {"2+3\r", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    reset_calculator();
    type(c.keys);
    EXPECT_STREQ(shown_op(), c.op);
  }
}

struct CheckedCase {
  double (*operation)(double, double);
  double x;
  double y;
  double result;
  const char* message;  // nullptr: no error
};

const CheckedCase CHECKED_CASES[] = {
    {checked_add, 1, 2, 3, nullptr},
    {checked_add, OVERFLOW_LIMIT, 0, OVERFLOW_LIMIT, nullptr},
    {checked_add, OVERFLOW_LIMIT, 1e30, 0, "add: OVERFLOW error"},
    {checked_add, -OVERFLOW_LIMIT, -1e38, -OVERFLOW_LIMIT - 1e38, nullptr},
    {checked_sub, 5, 7, -2, nullptr},
    {checked_sub, 1e38, -1e38, 0, "sub: OVERFLOW error"},
    {checked_sub, -1e38, 1e38, -2e38, nullptr},
    {checked_mult, 0, INF, 0, nullptr},
    {checked_mult, NOT_A_NUMBER, 0, 0, nullptr},
    {checked_mult, -3, 4, -12, nullptr},
    {checked_mult, 1e19, -1e19, -1e38, nullptr},
    {checked_mult, OVERFLOW_LIMIT, 1, 0, "mult: OVERFLOW error"},  // equality overflows
    {checked_mult, 1e-200, 1e-200, 0, nullptr},                    // underflow is no error
    {checked_div, 0, 0, 0, nullptr},
    {checked_div, 0, 5, 0, nullptr},
    {checked_div, 5, 0, 0, "div: OVERFLOW error"},
    {checked_div, -6, 3, -2, nullptr},
    {checked_div, OVERFLOW_LIMIT, 1, 0, "div: OVERFLOW error"},
    {checked_div, 1e20, 1e-18, 1e38, nullptr},
};

TEST(CheckedArithmetic, ResultsAndOverflowReports) {
  for (const CheckedCase& c : CHECKED_CASES) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    reset_calculator();
    EXPECT_DOUBLE_EQ(c.operation(c.x, c.y), c.result);
    EXPECT_EQ(calc.error_state, c.message != nullptr);
    if (c.message != nullptr) {
      EXPECT_STREQ(calc.display_text, c.message);
      EXPECT_STREQ(calc.op_text, "CLR");
    }
  }
}

TEST(Words, ToWord32TruncatesAndWraps) {
  struct Case {
    double x;
    unsigned int word;
  };
  const Case cases[] = {
      {0, 0},
      {3.9, 3},
      {-1, 4294967295U},
      {-3.9, 4294967293U},
      {4294967296.0 + 5, 5},
      {2147483648.0, 2147483648U},
      {9223372036854774784.0, 4294966272U},  // the largest double below 2^63
      {-9223372036854775808.0, 0},           // -2^63 is in range
      {9223372036854775808.0, 0},            // 2^63 is not
      {1e19, 0},
      {-1e19, 0},
      {NOT_A_NUMBER, 0},
      {INF, 0},
      {-INF, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_word32(c.x), c.word) << c.x;
  }
}

TEST(Words, FromWord32ReadsUnsigned) {
  EXPECT_EQ(from_word32(0), 0.0);
  EXPECT_EQ(from_word32(2147483647U), 2147483647.0);
  EXPECT_EQ(from_word32(2147483648U), 2147483648.0);
  EXPECT_EQ(from_word32(4294967295U), 4294967295.0);
}

TEST(ReportError, WritesTheMessageAndEntersTheErrorState) {
  reset_calculator();
  type("12.5E3");
  recording::clear_calls();
  report_error("acosh", "DOMAIN");
  EXPECT_STREQ(calc.display_text, "acosh: DOMAIN error");
  EXPECT_STREQ(calc.op_text, "CLR");
  EXPECT_EQ(recording::call_count(), 0u) << "the refresh after the event draws it";
  refresh_display();
  EXPECT_STREQ(shown_display(), "acosh: DOMAIN error");
  EXPECT_STREQ(shown_op(), "CLR");
  EXPECT_TRUE(calc.error_state);
  EXPECT_TRUE(calc.new_input);
  EXPECT_FALSE(calc.has_point);
  EXPECT_FALSE(calc.has_exponent);
}

TEST(ReportError, LongNamesAreCutToTheDisplayText) {
  reset_calculator();
  const std::string name(300, 'n');
  report_error(name.c_str(), "DOMAIN");
  EXPECT_EQ(std::string(calc.display_text), std::string(TEXT_SIZE - 1, 'n'));
}

// Once the error state is left with a key that does not replace the text, the
// next digit starts a new number: the message is not extended.
TEST(ErrorState, TheNextDigitAfterLeavingItStartsANewNumber) {
  const char* errors[] = {"5/0=", "2Y2000=", "H5/0=", "1.5E38+1E38="};
  const char* leaving[] = {"M", "K", "o", "_L"};
  for (const char* error : errors) {
    for (const char* leave : leaving) {
      SCOPED_TRACE(::testing::Message() << error << " then " << leave);
      reset_calculator();
      type(error);
      ASSERT_TRUE(calc.error_state);
      type(leave);
      EXPECT_FALSE(calc.error_state);
      type("7");
      EXPECT_STREQ(shown_display(), "7");
      EXPECT_EQ(calc.display_value, 7.0);
      type(".a");  // in HEX the letter is a digit; elsewhere it is refused
      EXPECT_STREQ(shown_display(), calc.base == BASE_HEX ? "7.a" : "7.");
    }
  }
}

}  // namespace
}  // namespace abacor::testing
