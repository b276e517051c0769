// Number entry as typed keys: digits in every base, the point, EXP, bsp and
// clr, with the display text and the value each sequence leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "display/display.h"
#include "tests/exact_binary.h"
#include "tests/fixture.h"
#include "tests/key_cases.h"
#include "tests/recording_window.h"

namespace abacor::testing {
namespace {

struct EntryCase {
  const char* keys;     // in the notation of key_cases.h; B, O, H choose a base
  const char* display;  // the display item afterwards
  double value;         // display_value afterwards
};

void expect_entries(const EntryCase* rows, std::size_t count, int accuracy = DEFAULT_ACCURACY) {
  for (std::size_t i = 0; i < count; ++i) {
    const EntryCase& row = rows[i];
    SCOPED_TRACE(row.keys);
    reset_calculator(accuracy);
    type(row.keys);
    EXPECT_STREQ(shown_display(), row.display);
    EXPECT_STREQ(calc.display_text, row.display);
    EXPECT_DOUBLE_EQ(calc.display_value, row.value);
    EXPECT_FALSE(calc.error_state);
  }
}

template <std::size_t N>
void expect_entries(const EntryCase (&rows)[N], int accuracy = DEFAULT_ACCURACY) {
  expect_entries(rows, N, accuracy);
}

TEST(EnterDigit, DigitsOfEachBaseUpToItsLongestText) {
  const EntryCase rows[] = {
      {"7", "7", 7},
      {"0", "0", 0},
      {"123456789012", "123456789012", 123456789012},
      {"1234567890123", "123456789012", 123456789012},  // the 13th is refused
      {"abcdef", "0.00", 0},                            // no letters in DEC
      {"Hff", "ff", 255},
      {"Hfe.8", "fe.8", 254.5},
      {"Habcdef012345", "abcdef012345", 188900966474565.0},
      {"B1012", "101", 5},  // 2 is no BIN digit
      {"B10a1", "101", 5},
      {"B11111111111111111111111111111111111", "11111111111111111111111111111111", 4294967295.0},
      {"O78", "7", 7},
      {"O7777777777777777", "777777777777777", 35184372088831.0},
      {"Oa", "0.00", 0},
  };
  expect_entries(rows);
}

TEST(EnterDigit, AtTheLimitTheValueIsStillReadAndTheNumberCounts) {
  reset_calculator();
  type("123456789012");
  calc.number_entered = false;
  calc.display_value = 0;
  recording::clear_calls();
  type("3");
  EXPECT_STREQ(calc.display_text, "123456789012");
  EXPECT_EQ(calc.display_value, 123456789012.0);
  EXPECT_TRUE(calc.number_entered);
}

TEST(EnterDigit, ARefusedDigitChangesAndDrawsNothing) {
  reset_calculator();
  type("B1");
  recording::clear_calls();
  type("2");
  EXPECT_EQ(recording::call_count(), 0u);
  EXPECT_STREQ(calc.display_text, "1");
}

TEST(EnterPoint, OnePointPerNumber) {
  const EntryCase rows[] = {
      {".", ".", 0},
      {"..", ".", 0},
      {"5..", "5.", 5},
      {"5.5.", "5.5", 5.5},
      {".5", ".5", 0.5},
      {"7=.", ".", 0},     // a point on a shown result starts a new number
      {"H.8", ".8", 0.5},  // in every base
      {"B1.1", "1.1", 1.5},
      {"12345678901.", "12345678901.", 12345678901.0},
      {"123456789012.5", "123456789012", 123456789012.0},  // refused at the limit
  };
  expect_entries(rows);
}

TEST(EnterPoint, AtTheLimitTheNumberGetsNoPointAfterwards) {
  reset_calculator();
  type("123456789012.\b.");
  EXPECT_STREQ(calc.display_text, "12345678901");
}

TEST(EnterExponent, AppendsTheExponentPartAndReadsIt) {
  const EntryCase rows[] = {
      {"5E3", "5. +3", 5000},
      {"5.5E", "5.5 +", 5.5},
      {"E", "1.0 +", 1},
      {"E2", "1.0 +2", 100},
      {"5EE", "5. +", 5},
      {"EE", "1.0 +", 1},
      {"5E3E4", "5. +34", 5e34},
      {"5SE", "2.24. +", 2.24},  // EXP on a shown result that followed a digit
      {"5\x7f"
       "E",
       "0.00. +", 0},
      {"5+E", "1.0 +", 1},                                 // no digit since the binary operation
      {"12345678901E2", "12345678901. +", 12345678901.0},  // EXP ignores the limit, digits do not
      {"H1E10", "1. +10", 18446744073709551616.0},
      {"B1.1E11", "1.1 +11", 12},
      {"O7E2", "7. +2", 448},
  };
  expect_entries(rows);
}

TEST(EnterExponent, RemembersWhereItsSignStands) {
  struct Case {
    const char* keys;
    int sign_pos;
  };
  const Case cases[] = {{"E", 4}, {"5E", 3}, {"5.5E", 4}, {"5E3E", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    reset_calculator();
    type(c.keys);
    EXPECT_TRUE(calc.has_exponent);
    EXPECT_EQ(calc.exp_sign_pos, c.sign_pos);
  }
}

TEST(EnterExponent, ATextWithoutAPlusLeavesNoSignToFlip) {
  // An exponent whose sign was changed to "-" while the exponent stays open.
  reset_calculator();
  type("5.5E3");
  calc.display_text[4] = '-';
  type("E");
  EXPECT_EQ(calc.exp_sign_pos, NO_POSITION);
  EXPECT_STREQ(calc.display_text, "5.5 -3");
  // CHS then has no sign to flip: it negates the value instead.
  type("C");
  EXPECT_STREQ(shown_display(), "-5.50e-03");
}

TEST(EnterExponent, ChsFlipsTheSignItRemembered) {
  const EntryCase rows[] = {
      {"1E5C", "1.00e-05", 1e-5},
      {"5E3C", "5.00e-03", 0.005},
      {"1E5CC", "-1.00e-05", -1e-5},
  };
  expect_entries(rows);
}

// A typed number with an exponent is the double nearest to the decimal
// typed, the one the compiler makes of the same literal; out of range an
// infinity or, below the smallest double, a subnormal or 0.  Compared to
// the last bit, where expect_entries allows four units in the last place.
TEST(EnterExponent, TheValueIsTheDoubleNearestToTheTypedDecimal) {
  const EntryCase rows[] = {
      {"16.4E9", "16.4 +9", 16.4e9},
      {"1.64E7", "1.64 +7", 1.64e7},
      {"9.7016877E8", "9.7016877 +8", 9.7016877e8},
      {"1E23", "1. +23", 1e23},
      {"E22", "1.0 +22", 1e22},
      {"0E999", "0. +999", 0},
      {".1E309", ".1 +309", 1e308},
      {"123.45E306", "123.45 +306", 123.45e306},
      {"1E323C", "1.00e-323", 1e-323},
      {"2.5E324C", "5.00e-324", 2.5e-324},  // just above half the smallest double
      {"2.4E324C", "0.00", 0},              // below half the smallest double: 0
  };
  for (const EntryCase& row : rows) {
    SCOPED_TRACE(row.keys);
    reset_calculator();
    type(row.keys);
    EXPECT_STREQ(calc.display_text, row.display);
    EXPECT_EQ(calc.display_value, row.value);
    EXPECT_FALSE(calc.error_state);
  }
  // Beyond the largest double: an infinity, shown as the error form once the
  // entry ends.
  reset_calculator();
  type("1.8E308");
  EXPECT_EQ(calc.display_value, INFINITY);
  type("=");
  EXPECT_STREQ(shown_display(), "Error");
}

// A number typed with an exponent, and what it stands for.
struct RandomEntry {
  std::string mantissa;         // the keys before EXP
  std::string exponent_digits;  // the keys after it
  bool negative;                // CHS follows, for a negative exponent
  std::string entry;            // the display text before CHS
  std::string decimal;          // the same number as strtod reads it
};

RandomEntry random_entry(std::mt19937_64& random) {
  RandomEntry e;
  // The mantissa: none (EXP alone starts "1.0"), whole, with a fraction, or
  // a fraction alone; leading zeros now and then.
  const auto shape = random() % 4;
  if (shape != 0) {
    const auto digits = 1 + random() % 7;
    for (std::size_t i = 0; i < digits; ++i) {
      const auto leading = i == 0 && random() % 4 != 0;
      e.mantissa += static_cast<char>('0' + (leading ? 1 + random() % 9 : random() % 10));
    }
    if (shape == 2) {
      e.mantissa.insert(1 + random() % e.mantissa.size(), ".");
    } else if (shape == 3) {
      e.mantissa.insert(0, ".");
    }
  }
  // What EXP makes of it, and the exponent: up to three digits, as many as
  // the entry limit leaves.
  if (e.mantissa.empty()) {
    e.entry = "1.0 +";
  } else {
    e.entry = e.mantissa;
    e.entry += e.mantissa.find('.') == std::string::npos ? ". +" : " +";
  }
  e.exponent_digits = std::to_string(random() % 330);
  e.exponent_digits.resize(std::min(e.exponent_digits.size(), 12 - e.entry.size()));
  e.entry += e.exponent_digits;
  e.negative = random() % 2 == 0;
  e.decimal = e.mantissa.empty() ? "1.0" : e.mantissa;
  e.decimal += e.negative ? "e-" : "e";
  e.decimal += e.exponent_digits;
  return e;
}

// Random typed numbers of every shape, with exponents of both signs that
// reach past both ends of the doubles, each against strtod of the same
// decimal.
TEST(EnterExponent, RandomTypedNumbersAreTheNearestDouble) {
  std::mt19937_64 random(19081977);
  int wrong = 0;
  for (int n = 0; n < 12000; ++n) {
    const RandomEntry e = random_entry(random);
    const double expected = std::strtod(e.decimal.c_str(), nullptr);
    reset_calculator();
    type_keys(e.mantissa.c_str());
    type_keys("E");
    type_keys(e.exponent_digits.c_str());
    EXPECT_EQ(calc.display_text, e.entry) << e.decimal;
    if (e.negative) {
      type_keys("C");
    }
    if (calc.display_value != expected && ++wrong <= 10) {
      ADD_FAILURE() << e.entry << (e.negative ? " CHS" : "") << " reads as "
                    << std::setprecision(17) << calc.display_value << ", the nearest double to "
                    << e.decimal << " is " << expected;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A number typed in BIN, OCT or HEX with an exponent, and the exact binary
// fraction n x 2^e that it stands for.
struct RadixEntry {
  std::string keys;   // the base key, the mantissa, EXP and the exponent's digits
  bool negative;      // CHS follows, for a negative exponent
  std::string entry;  // the display text before CHS
  std::uint64_t n;    // the mantissa's digits read as one whole number
  int e;              // the power of two
};

struct Radix {
  char key;           // the base key
  int bits;           // bits a digit holds
  std::size_t limit;  // the longest entry text
};

constexpr Radix RADIXES[] = {{'B', 1, 32}, {'O', 3, 15}, {'H', 4, 12}};

// The digits of m in the radix, most significant first ("0" for 0).
std::string radix_digits(long long m, int bits) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789abcdef"[m & ((1 << bits) - 1)]);
    m >>= bits;
  } while (m != 0);
  return digits;
}

// A random number whose magnitude lies within six digits of the largest
// double or of the smallest subnormal, in the shapes entry allows: a whole
// mantissa, a fraction, a point in front, leading zeros, EXP alone.  Empty
// when the entry would not fit in the text.
std::optional<RadixEntry> random_radix_entry(std::mt19937_64& random, const Radix& radix) {
  const std::uint64_t r = std::uint64_t{1} << radix.bits;
  std::string mantissa;
  const auto shape = random() % 5;
  if (shape == 0) {
    mantissa = "1.0";  // what EXP alone writes
  } else {
    const auto digits = 1 + random() % 18;
    for (std::size_t i = 0; i < digits; ++i) {
      const bool leading = i == 0 && random() % 4 != 0;
      mantissa += "0123456789abcdef"[leading ? 1 + random() % (r - 1) : random() % r];
    }
    if (shape == 2) {
      mantissa.insert(1 + random() % mantissa.size(), ".");
    } else if (shape == 3) {
      mantissa.insert(0, ".");
    }
  }
  RadixEntry x{};
  const auto point = mantissa.find('.');
  const long long whole =
      static_cast<long long>(point == std::string::npos ? mantissa.size() : point);
  const long long fraction =
      point == std::string::npos ? 0 : static_cast<long long>(mantissa.size() - point - 1);
  for (const char ch : mantissa) {
    if (ch != '.') {
      const int digit = ch <= '9' ? ch - '0' : ch - 'a' + 10;
      x.n = x.n << radix.bits | static_cast<std::uint64_t>(digit);
    }
  }
  // The exponent that puts the mantissa's first place near a limit.
  const long long end = random() % 2 == 0 ? 1024 : -1074;
  const long long exponent = end / radix.bits - whole + static_cast<long long>(random() % 13) - 6;
  const std::string exponent_digits = radix_digits(std::llabs(exponent), radix.bits);
  x.negative = exponent < 0;
  x.e = static_cast<int>(radix.bits * (exponent - fraction));
  x.entry = mantissa + (shape == 0 ? " +" : point == std::string::npos ? ". +" : " +");
  x.entry += exponent_digits;
  if (x.entry.size() > radix.limit) {
    return std::nullopt;
  }
  x.keys = std::string(1, radix.key) + (shape == 0 ? "" : mantissa) + "E" + exponent_digits;
  return x;
}

// Random numbers typed in each radix near both ends of the doubles, each
// against its exact value rounded once: the nearest double, 0 for zero, and
// an infinity only beyond the largest double.
TEST(EnterExponent, RandomNumbersInBinOctHexAreTheNearestDouble) {
  // The reference itself at the limits that the library names.
  EXPECT_EQ(nearest_double(1, -1074), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(nearest_double(3, -1076), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(nearest_double(1, -1075), 0.0);
  EXPECT_EQ(nearest_double((std::uint64_t{1} << 53) - 1, 971), std::numeric_limits<double>::max());
  EXPECT_EQ(nearest_double((std::uint64_t{1} << 54) - 1, 970),
            std::numeric_limits<double>::infinity());

  std::mt19937_64 random(32041974);
  for (const Radix& radix : RADIXES) {
    SCOPED_TRACE(radix.key);
    int wrong = 0;
    for (int n = 0; n < 3000;) {
      const std::optional<RadixEntry> x = random_radix_entry(random, radix);
      if (!x) {
        continue;
      }
      ++n;
      const double expected = nearest_double(x->n, x->e);
      reset_calculator();
      type_keys(x->keys.c_str());
      EXPECT_EQ(calc.display_text, x->entry);
      if (x->negative) {
        type_keys("C");
      }
      if (calc.display_value != expected && ++wrong <= 10) {
        ADD_FAILURE() << x->entry << (x->negative ? " CHS" : "") << " reads as " << std::hexfloat
                      << calc.display_value << ", the nearest double to " << x->n << " x 2^"
                      << std::dec << x->e << " is " << std::hexfloat << expected;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Backspace, RemovesTheLastCharacterAndAnExponentWithItsSign) {
  const EntryCase rows[] = {
      {"123\b", "12", 12},
      {"5.5E\b", "5.5", 5.5},
      {"5E3\b", "5. +", 5},
      {"5E3\b\b", "5.", 5},
      {"E\b", "1.0", 1},
      {"1.\b", "1", 1},
      {"1.\b.", "1", 1},  // the point flag stays
      {"7\b", "", 0},
      {"7\b\b", "", 0},
      {"7=\b", "7.0", 7},               // a shown result is edited ...
      {"7=\b3", "3", 3},                // ... but the next digit starts a new number
      {"1500C_N\b", "-1.50e+0", -1.5},  // a shown negative exponent form reads as shown
  };
  expect_entries(rows);
}

TEST(Backspace, ClearsTheOperatorItemWithTheExponent) {
  reset_calculator();
  type("5.5E");
  EXPECT_STREQ(shown_op(), "EXP ");
  type("\b");
  EXPECT_STREQ(shown_op(), "");
  EXPECT_FALSE(calc.has_exponent);
  type("3");
  EXPECT_STREQ(calc.display_text, "5.53") << "the point is still there";
}

TEST(ClearAll, ClearsDisplayIndicatorsAndPendingArithmetic) {
  reset_calculator();
  calc.memory_regs[3] = 42;
  type("B");
  type("1+1hi");
  calc.number_entered = true;
  type("\x7f");
  EXPECT_STREQ(shown_display(), "0.00");
  EXPECT_EQ(calc.display_value, 0.0);
  EXPECT_FALSE(calc.hyperbolic);
  EXPECT_FALSE(calc.inverse);
  EXPECT_EQ(calc.pending_op, '?');
  EXPECT_EQ(calc.last_op, '?');
  EXPECT_EQ(calc.accumulator, 0.0);
  EXPECT_EQ(calc.last_operand, 0.0);
  EXPECT_EQ(calc.memory_regs[3], 42.0);
  EXPECT_EQ(calc.base, BASE_BIN);
  EXPECT_TRUE(calc.number_entered) << "clr leaves number_entered";
  type("1=");
  EXPECT_STREQ(shown_display(), "1.00") << "nothing was left pending";
}

TEST(ClearAll, ShowsZerosForTheAccuracy) {
  const EntryCase zero[] = {{"5\x7f", "0.", 0}};
  expect_entries(zero, 0);
  const EntryCase three[] = {{"5\x7f", "0.000", 0}};
  expect_entries(three, 3);
}

TEST(ClearAll, LeavesTheErrorState) {
  reset_calculator();
  type("5/0=");
  ASSERT_TRUE(calc.error_state);
  type("\x7f");
  EXPECT_FALSE(calc.error_state);
  EXPECT_STREQ(shown_display(), "0.00");
  type("7");
  EXPECT_STREQ(shown_display(), "7");
}

}  // namespace
}  // namespace abacor::testing
