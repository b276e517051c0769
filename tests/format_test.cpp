// Number formatting: the fixed and scientific forms in every base, notation
// and accuracy, the choice between them, reading texts back and the cleared
// display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "display/display.h"
#include "tests/fixture.h"
#include "tests/recording_window.h"

namespace abacor::testing {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

void set_notation(int base, int type, int accuracy) {
  reset_calculator(accuracy);
  calc.base = base;
  calc.display_type = type;
}

struct FormatCase {
  int base;
  int type;
  int accuracy;
  double value;
  const char* text;
};

const FormatCase FORMAT_CASES[] = {
    // The worked examples.
    {BASE_DEC, TYPE_FIX, 2, 1234.5, "1234.50"},
    {BASE_DEC, TYPE_FIX, 2, -0.5, "-0.50"},
    {BASE_DEC, TYPE_FIX, 2, 0, "0.00"},
    {BASE_DEC, TYPE_SCI, 2, 0, "0.00e+00"},
    {BASE_DEC, TYPE_SCI, 2, 1500, "1.50e+03"},
    {BASE_DEC, TYPE_SCI, 3, 0.00025, "2.500e-04"},
    {BASE_HEX, TYPE_SCI, 2, 255, "f.f0e+01"},
    {BASE_BIN, TYPE_FIX, 0, 12, "1100"},
    {BASE_BIN, TYPE_FIX, 2, 2.5, "10.10"},
    {BASE_OCT, TYPE_FIX, 2, 8, "10.00"},
    // Accuracy 0 writes no point; below 1 the small limit sends 0 and 1 to
    // the scientific form.
    {BASE_DEC, TYPE_FIX, 0, 7.6, "8"},
    {BASE_DEC, TYPE_FIX, 0, 1234.4, "1234"},
    {BASE_DEC, TYPE_FIX, 0, 0, "0"},
    {BASE_DEC, TYPE_FIX, 0, 0.4, "4e-01"},
    {BASE_DEC, TYPE_FIX, 1, 0.5, "5.0e-01"},
    // The small limit itself is still fixed; below it is scientific, where a
    // mantissa rounding up to the radix keeps two digits.
    {BASE_DEC, TYPE_FIX, 2, 0.1, "0.10"},
    {BASE_DEC, TYPE_FIX, 2, 0.09999, "10.00e-02"},
    {BASE_DEC, TYPE_FIX, 3, 0.01, "0.010"},
    {BASE_DEC, TYPE_FIX, 3, 0.0099, "9.900e-03"},
    {BASE_DEC, TYPE_FIX, 9, 0.5, "0.500000000"},
    {BASE_HEX, TYPE_FIX, 2, 0.0625, "0.10"},
    {BASE_HEX, TYPE_FIX, 2, 0.03125, "8.00e-02"},
    {BASE_OCT, TYPE_FIX, 2, 0.125, "0.10"},
    {BASE_BIN, TYPE_FIX, 2, 0.5, "0.10"},
    {BASE_BIN, TYPE_FIX, 2, 0.25, "1.00e-10"},
    // Signs, negative zero, rounding half away from zero.
    {BASE_DEC, TYPE_FIX, 2, -0.0, "0.00"},
    {BASE_DEC, TYPE_FIX, 2, 0.125, "0.13"},
    {BASE_DEC, TYPE_FIX, 2, -0.125, "-0.13"},
    {BASE_DEC, TYPE_FIX, 2, -2.5, "-2.50"},
    {BASE_DEC, TYPE_SCI, 2, -1500, "-1.50e+03"},
    {BASE_DEC, TYPE_SCI, 2, 9.999, "10.00e+00"},
    {BASE_DEC, TYPE_SCI, 0, 9.6, "10e+00"},
    {BASE_DEC, TYPE_SCI, 2, 123456, "1.23e+05"},
    // Exponents: three digits from 100 on, else exactly two.
    {BASE_DEC, TYPE_SCI, 2, 1e100, "1.00e+100"},
    {BASE_DEC, TYPE_SCI, 2, 1e-5, "1.00e-05"},
    {BASE_DEC, TYPE_SCI, 2, 1, "1.00e+00"},
    {BASE_OCT, TYPE_SCI, 2, 1073741824, "1.00e+12"},
    {BASE_HEX, TYPE_SCI, 2, 1099511627776, "1.00e+0a"},
    {BASE_HEX, TYPE_SCI, 2, 72057594037927936.0, "1.00e+0e"},
    // HEX digits are lower case.
    {BASE_HEX, TYPE_FIX, 2, 255, "ff.00"},
    {BASE_HEX, TYPE_FIX, 2, -255.5, "-ff.80"},
    {BASE_HEX, TYPE_FIX, 0, 43981, "abcd"},
    {BASE_OCT, TYPE_FIX, 2, 64.5, "100.40"},
    // BIN exponents: the base-squared digit when not zero, then two digits;
    // from 8 on as many digits as the exponent needs.
    {BASE_BIN, TYPE_SCI, 2, 2, "1.00e+01"},
    {BASE_BIN, TYPE_SCI, 2, 4, "1.00e+10"},
    {BASE_BIN, TYPE_SCI, 2, 16, "1.00e+100"},
    {BASE_BIN, TYPE_SCI, 2, 128, "1.00e+111"},
    {BASE_BIN, TYPE_SCI, 2, 256, "1.00e+1000"},
    {BASE_BIN, TYPE_SCI, 2, 1.0 / 256, "1.00e-1000"},
    {BASE_BIN, TYPE_SCI, 2, 4.9406564584124654e-324, "1.00e-10000110010"},
    {BASE_BIN, TYPE_FIX, 2, 137438953472, "1.00e+100101"},  // 2^37, above the large limit
    // The digits in BIN, OCT and HEX are the value's own, correctly rounded
    // (worked out with Python's exact fractions): just below a half of the
    // last place shown, a value rounds down.
    {BASE_HEX, TYPE_FIX, 0, 9007199254740991.0, "1fffffffffffff"},  // 2^53 - 1
    {BASE_HEX, TYPE_FIX, 2, 9007199254740991.0, "1fffffffffffff.00"},
    {BASE_OCT, TYPE_FIX, 0, 9007199254740991.0, "377777777777777777"},
    {BASE_HEX, TYPE_SCI, 0, 9007199254740991.0, "2e+0d"},  // above the half: up
    {BASE_BIN, TYPE_SCI, 2, 9007199254740991.0, "10.00e+110100"},
    {BASE_HEX, TYPE_FIX, 9, 200000.0 / 3, "1046a.aaaaaaaab"},
    {BASE_HEX, TYPE_FIX, 2, 200000.0 / 3, "1046a.ab"},
    {BASE_OCT, TYPE_FIX, 9, 200000.0 / 3, "202152.525252525"},
    {BASE_HEX, TYPE_FIX, 9, 0.1, "0.19999999a"},
    {BASE_OCT, TYPE_FIX, 9, 0.1, "0.063146315"},
    // A subnormal number shows the shortest decimal that reads back as it,
    // here Python's repr of the same double.
    {BASE_DEC, TYPE_SCI, 2, 1e-323, "1.00e-323"},
    {BASE_DEC, TYPE_FIX, 2, 1e-310, "1.00e-310"},
    {BASE_DEC, TYPE_SCI, 9, 5e-324, "5.000000000e-324"},
    {BASE_DEC, TYPE_SCI, 3, 1.5e-320, "1.500e-320"},
    {BASE_DEC, TYPE_SCI, 9, 2.225073858507201e-308, "2.225073859e-308"},  // the largest
    // Above the large limit FIX turns scientific.
    {BASE_DEC, TYPE_FIX, 2, 1e37, "1.00e+37"},
    {BASE_DEC, TYPE_FIX, 2, -1e37, "-1.00e+37"},
};

TEST(FormatValue, EveryBaseNotationAndTheEdgesOfTheForms) {
  for (const FormatCase& c : FORMAT_CASES) {
    SCOPED_TRACE(::testing::Message() << "base " << c.base << " type " << c.type << " accuracy "
                                      << c.accuracy << " value " << c.value);
    set_notation(c.base, c.type, c.accuracy);
    EXPECT_STREQ(format_register_value(c.value), c.text);
    EXPECT_STREQ(format_value(c.value), c.text);
    EXPECT_FALSE(calc.error_state);
  }
}

// One value at every accuracy: accuracy 0 rounds to whole mantissa digits,
// every further accuracy adds one fraction digit.
struct AccuracySweep {
  int base;
  int type;
  double value;
  const char* at_zero;  // the text at accuracy 0
  const char* stem;     // the digits at accuracy 1 and up, before the zeros
  const char* suffix;   // what follows the fraction digits
};

const AccuracySweep ACCURACY_SWEEPS[] = {
    {BASE_BIN, TYPE_FIX, 2.5, "11", "10.1", ""},
    {BASE_OCT, TYPE_FIX, 2.5, "3", "2.4", ""},
    {BASE_DEC, TYPE_FIX, 2.5, "3", "2.5", ""},
    {BASE_HEX, TYPE_FIX, 2.5, "3", "2.8", ""},
    {BASE_BIN, TYPE_SCI, 3, "10e+01", "1.1", "e+01"},
    {BASE_OCT, TYPE_SCI, 3, "3e+00", "3.", "e+00"},
    {BASE_DEC, TYPE_SCI, 3, "3e+00", "3.", "e+00"},
    {BASE_HEX, TYPE_SCI, 3, "3e+00", "3.", "e+00"},
};

TEST(FormatValue, EveryAccuracyInEveryBaseAndNotation) {
  for (const AccuracySweep& s : ACCURACY_SWEEPS) {
    for (int accuracy = 0; accuracy <= 9; ++accuracy) {
      SCOPED_TRACE(::testing::Message()
                   << "base " << s.base << " type " << s.type << " accuracy " << accuracy);
      std::string expected = s.at_zero;
      if (accuracy > 0) {
        const std::string stem = s.stem;
        const std::size_t written = stem.size() - stem.find('.') - 1;
        expected = stem + std::string(static_cast<std::size_t>(accuracy) - written, '0') + s.suffix;
      }
      set_notation(s.base, s.type, accuracy);
      EXPECT_EQ(format_value(s.value), expected);
    }
  }
}

std::string ones_and_zeros(std::size_t zeros, const char* tail = "") {
  std::string text(zeros + 1, '0');
  text[0] = '1';
  return text.append(tail);
}

TEST(FormatFixed, ShowsEveryIntegerDigitUpToTheLargeLimit) {
  struct Case {
    double value;
    std::string text;
  };
  // Powers of two are exact in BIN, so every digit is known.
  const Case cases[] = {
      {268435456.0, ones_and_zeros(28, ".0")},  // 29 integer digits leave one fraction digit
      {536870912.0, ones_and_zeros(29)},        // 30 fill the budget: no point
      {34359738368.0, ones_and_zeros(35)},      // 36 digits, more than the budget
      {68719476736.0, ones_and_zeros(36)},      // 2^36, just below the large limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    set_notation(BASE_BIN, TYPE_FIX, 2);
    EXPECT_EQ(format_value(c.value), c.text);
  }

  // In DEC the digits past a double's precision are what the arithmetic
  // gives, but the text has them all and reads back as the value.
  for (const double value : {1e31, 1e35, 1e36, 123456789e27}) {
    SCOPED_TRACE(value);
    set_notation(BASE_DEC, TYPE_FIX, 2);
    const std::string text = format_value(value);
    EXPECT_EQ(text.find('.'), std::string::npos) << text;
    EXPECT_EQ(text.size(), static_cast<std::size_t>(std::floor(std::log10(value))) + 1) << text;
    copy_text(calc.display_text, text.c_str());
    EXPECT_NEAR(parse_display() / value, 1.0, 1e-14) << text;
  }
}

// The digits a value should show, worked out here on strings.  In DEC: the
// shortest of %.1g to %.17g that strtod reads back as the value.  In
// BIN, OCT and HEX: every digit of the value, from the bits of printf's %a.
// Either is rounded half up at the accuracy by addition on the digits.
struct ExpectedDecimal {
  std::string integer;   // the integer digits, without leading zeros
  std::string fraction;  // every fraction digit
  int exponent;          // the power of the radix of the leading significant digit
};

constexpr std::string_view DIGITS = "0123456789abcdef";

// The power of the radix of the first non-zero digit of integer + fraction,
// where the point stands after place digits.
int leading_exponent(const std::string& digits, long place) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? 0 : static_cast<int>(place - static_cast<long>(first) - 1);
}

ExpectedDecimal expected_decimal(double m) {
  std::string text;
  for (int precision = 1; precision <= 17; ++precision) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, m);
    text = buffer;
    if (std::strtod(buffer, nullptr) == m) {
      break;
    }
  }
  // %g writes either d.ddde±x or a plain decimal.
  int shift = 0;
  if (const std::size_t e = text.find('e'); e != std::string::npos) {
    shift = std::stoi(text.substr(e + 1));
    text.erase(e);
  }
  std::string digits = text;
  std::size_t point = digits.find('.');
  if (point == std::string::npos) {
    point = digits.size();
  } else {
    digits.erase(point, 1);
  }
  // The point moved by the exponent, with zeros where it leaves the digits.
  long place = static_cast<long>(point) + shift;
  if (place < 0) {
    digits.insert(0, static_cast<std::size_t>(-place), '0');
    place = 0;
  }
  if (place > static_cast<long>(digits.size())) {
    digits.append(static_cast<std::size_t>(place) - digits.size(), '0');
  }
  ExpectedDecimal d{digits.substr(0, static_cast<std::size_t>(place)),
                    digits.substr(static_cast<std::size_t>(place)), 0};
  d.integer.erase(0, d.integer.find_first_not_of('0') == std::string::npos
                         ? d.integer.size()
                         : d.integer.find_first_not_of('0'));
  d.exponent = leading_exponent(digits, place);
  return d;
}

// The digits of m (finite, not negative) in base 2^bits: %a writes the
// double's bits exactly as 0xh.hhhp±e (h.hhh is 0 for zero and below 1 for a
// subnormal); they are regrouped from the binary point outwards.
ExpectedDecimal expected_power_of_two(double m, int bits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%a", m);
  const std::string text = buffer;
  const std::size_t p = text.find('p');
  std::string binary = text[2] == '1' ? "1" : "0";
  for (std::size_t i = 4; i < p && text[3] == '.'; ++i) {
    const auto h = DIGITS.find(text[i]);
    for (int b = 3; b >= 0; --b) {
      binary += ((h >> b) & 1) != 0 ? '1' : '0';
    }
  }
  long place = 1 + std::stol(text.substr(p + 1));  // the integer bits
  if (place < 0) {
    binary.insert(0, static_cast<std::size_t>(-place), '0');
    place = 0;
  }
  if (place > static_cast<long>(binary.size())) {
    binary.append(static_cast<std::size_t>(place) - binary.size(), '0');
  }
  std::string integer = binary.substr(0, static_cast<std::size_t>(place));
  std::string fraction = binary.substr(static_cast<std::size_t>(place));
  const auto b = static_cast<std::size_t>(bits);
  integer.insert(0, (b - integer.size() % b) % b, '0');
  fraction.append((b - fraction.size() % b) % b, '0');
  const auto group = [b](const std::string& bits_text) {
    std::string digits;
    for (std::size_t i = 0; i < bits_text.size(); i += b) {
      digits += DIGITS[std::stoul(bits_text.substr(i, b), nullptr, 2)];
    }
    return digits;
  };
  ExpectedDecimal d{group(integer), group(fraction), 0};
  const std::string all = d.integer + d.fraction;
  d.exponent = leading_exponent(all, static_cast<long>(d.integer.size()));
  d.integer.erase(0, std::min(d.integer.size(), d.integer.find_first_not_of('0')));
  return d;
}

ExpectedDecimal expected_digits(double m, int radix) {
  switch (radix) {
    case 2:
      return expected_power_of_two(m, 1);
    case 8:
      return expected_power_of_two(m, 3);
    case 16:
      return expected_power_of_two(m, 4);
    default:
      return expected_decimal(m);
  }
}

// The fixed form of d rounded half up at accuracy, written in at most budget
// characters the way the calculator spends them.
std::string expected_fixed(ExpectedDecimal d, int accuracy, int budget, int radix = 10) {
  d.fraction.resize(static_cast<std::size_t>(accuracy) + 1, '0');
  const bool up = 2 * DIGITS.find(d.fraction.back()) >= static_cast<std::size_t>(radix);
  d.fraction.pop_back();
  std::string digits = d.integer + d.fraction;
  if (up) {
    const char highest = DIGITS[static_cast<std::size_t>(radix) - 1];
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == highest) {
      digits[--i] = '0';
    }
    if (i == 0) {
      digits.insert(0, "1");
    } else {
      digits[i - 1] = DIGITS[DIGITS.find(digits[i - 1]) + 1];
    }
  }
  std::size_t n = digits.size() - static_cast<std::size_t>(accuracy);  // integer digits
  const std::size_t zeros = std::min(n, digits.find_first_not_of('0'));
  digits.erase(0, zeros);
  n -= zeros;
  std::string text;
  if (n == 0) {
    text = "0";
    --budget;
  }
  const std::size_t shown = std::max(
      n, std::min(n + static_cast<std::size_t>(accuracy), static_cast<std::size_t>(budget - 2)));
  for (std::size_t i = 0; i < shown; ++i) {
    if (i == n) {
      text += '.';
    }
    text += digits[i];
  }
  return text;
}

// The scientific form of the value whose digits are d.
std::string expected_scientific(bool negative, const ExpectedDecimal& d, int accuracy,
                                int radix = 10) {
  // The mantissa: the same digits with the point after the leading one.
  const std::string all = d.integer + d.fraction;
  const std::size_t first = all.find_first_not_of('0');
  ExpectedDecimal mantissa{"", "", 0};
  if (first != std::string::npos) {
    mantissa.integer = all.substr(first, 1);
    mantissa.fraction = all.substr(first + 1);
  }
  // The exponent's digits in the radix, never fewer than two.
  std::string exponent;
  for (int e = std::abs(d.exponent); e > 0 || exponent.size() < 2; e /= radix) {
    exponent.insert(0, 1, DIGITS[static_cast<std::size_t>(e % radix)]);
  }
  return (negative ? "-" : "") + expected_fixed(mantissa, accuracy, 26, radix) + "e" +
         (d.exponent < 0 ? "-" : "+") + exponent;
}

std::string expected_scientific(double value, int accuracy) {
  return expected_scientific(value < 0, expected_decimal(std::fabs(value)), accuracy);
}

// Random doubles of every kind: any bit pattern, decimals with few digits as
// typed (ties among them), whole numbers past 2^53, values near a power of
// ten; subnormal numbers; then, for the other bases, values whose bits end
// in a long run of ones, which lie just below a half of the last digit shown.
TEST(FormatDecimal, DigitsAreTheShortestDecimalRoundedHalfUp) {
  std::mt19937_64 random(20240614);
  std::vector<double> values = {
      0.0,          2.675,          1.005, 0.125, 9.995, 0.09999, 1e35, 1e23, 355687428096000.0,
      4294967287.0, 664464707177.0, 5e-324};
  while (values.size() < 4000) {
    double v = 0;
    switch (values.size() % 4) {
      case 0: {
        const std::uint64_t bits = random();
        std::memcpy(&v, &bits, sizeof v);
        break;
      }
      case 1: {
        const auto whole = static_cast<double>(random() % 1000000000);
        v = whole / std::pow(10.0, static_cast<double>(random() % 12));
        break;
      }
      case 2:
        v = static_cast<double>(random() >> (random() % 64));
        break;
      default:
        v = std::pow(10.0, static_cast<double>(random() % 60) - 20) *
            (1 - static_cast<double>(random() % 1000) * 1e-16);
        break;
    }
    if (std::isfinite(v)) {
      values.push_back(random() % 2 == 0 ? v : -v);
    }
  }
  for (int accuracy = 0; accuracy <= 9; ++accuracy) {
    set_notation(BASE_DEC, TYPE_FIX, accuracy);
    for (const double value : values) {
      EXPECT_EQ(format_scientific(value), expected_scientific(value, accuracy))
          << std::setprecision(17) << value << " at accuracy " << accuracy;
      // The fixed form is shown up to 1e36.
      if (std::fabs(value) <= FIX_LARGE_LIMIT[BASE_DEC]) {
        const std::string sign = value < 0 ? "-" : "";
        EXPECT_EQ(format_fixed(value, 32),
                  sign + expected_fixed(expected_decimal(std::fabs(value)), accuracy, 32))
            << std::setprecision(17) << value << " at accuracy " << accuracy;
      }
    }
  }

  // Subnormal doubles, of every magnitude down to the smallest: their
  // shortest decimal may have fewer than 15 digits.
  set_notation(BASE_DEC, TYPE_SCI, 0);
  for (int n = 0; n < 600; ++n) {
    const std::uint64_t bits = (random() >> 12) >> (random() % 52);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    v = random() % 2 == 0 ? v : -v;
    const ExpectedDecimal digits = expected_decimal(std::fabs(v));
    for (int accuracy = 0; accuracy <= 9; ++accuracy) {
      calc.accuracy = accuracy;
      EXPECT_EQ(format_scientific(v), expected_scientific(v < 0, digits, accuracy))
          << std::setprecision(17) << v << " at accuracy " << accuracy;
    }
    values.push_back(v);
  }

  values.insert(values.end(), {9007199254740991.0, 200000.0 / 3, 0x1.fffffffffffffp-1, 0x7.8p0,
                               0x0.fffffffffffffp-1022});
  while (values.size() < 7000) {
    const std::uint64_t ones = (std::uint64_t{1} << 53) - 1 - random() % 4096;
    const double v = std::ldexp(static_cast<double>(ones >> (random() % 48)),
                                static_cast<int>(random() % 200) - 100);
    values.push_back(random() % 2 == 0 ? v : -v);
  }
  for (const int base : {BASE_BIN, BASE_OCT, BASE_HEX}) {
    const int radix = BASE_VALUES[static_cast<std::size_t>(base)];
    set_notation(base, TYPE_FIX, 0);
    for (const double value : values) {
      const ExpectedDecimal digits = expected_digits(std::fabs(value), radix);
      const bool fixed = std::fabs(value) <= FIX_LARGE_LIMIT[static_cast<std::size_t>(base)];
      for (int accuracy = 0; accuracy <= 9; ++accuracy) {
        calc.accuracy = accuracy;
        EXPECT_EQ(format_scientific(value), expected_scientific(value < 0, digits, accuracy, radix))
            << std::hexfloat << value << " in base " << radix << " at accuracy " << accuracy;
        if (fixed) {
          EXPECT_EQ(format_fixed(value, 32),
                    (value < 0 ? "-" : "") + expected_fixed(digits, accuracy, 32, radix))
              << std::hexfloat << value << " in base " << radix << " at accuracy " << accuracy;
        }
      }
    }
  }
}

TEST(FormatValue, ANonFiniteValueIsTheErrorFormAndEndsTheEntry) {
  for (const double value : {INF, -INF, NOT_A_NUMBER}) {
    for (const int type : {TYPE_FIX, TYPE_SCI}) {
      SCOPED_TRACE(value);
      set_notation(BASE_DEC, type, 2);
      type_keys("12.");
      recording::clear_calls();
      EXPECT_EQ(format_value(value), calc.display_text);
      EXPECT_STREQ(calc.display_text, "Error");
      EXPECT_TRUE(calc.error_state);
      EXPECT_STREQ(calc.op_text, "CLR");
      EXPECT_EQ(recording::call_count(), 0u) << "format_value draws nothing";
      EXPECT_TRUE(calc.new_input);
      EXPECT_FALSE(calc.has_point);
    }
  }
}

TEST(FormatRegisterValue, ChangesNothing) {
  for (const double value : {INF, NOT_A_NUMBER, 1500.0, 0.001}) {
    SCOPED_TRACE(value);
    set_notation(BASE_DEC, TYPE_FIX, 2);
    type_keys("12.5E3");
    recording::clear_calls();
    const std::string text = format_register_value(value);
    EXPECT_EQ(text, std::isfinite(value) ? (value > 1 ? "1500.00" : "1.00e-03") : "Error");
    EXPECT_FALSE(calc.error_state);
    EXPECT_FALSE(calc.new_input);
    EXPECT_TRUE(calc.has_point);
    EXPECT_TRUE(calc.has_exponent);
    EXPECT_STREQ(calc.display_text, "12.5 +3");
    EXPECT_EQ(recording::call_count(), 0u);
  }
}

TEST(FormatFixedAndScientific, EndTheEntryAndUseTheirOwnBuffers) {
  set_notation(BASE_DEC, TYPE_FIX, 2);
  type_keys("1.5E");
  const char* fixed = format_fixed(2.5, 32);
  EXPECT_TRUE(calc.new_input);
  EXPECT_FALSE(calc.has_point);
  EXPECT_FALSE(calc.has_exponent);

  type_keys("1.5E");
  const char* scientific = format_scientific(1500);
  EXPECT_TRUE(calc.new_input);
  EXPECT_FALSE(calc.has_point);
  EXPECT_FALSE(calc.has_exponent);
  EXPECT_STREQ(fixed, "2.50");
  EXPECT_STREQ(scientific, "1.50e+03");
}

TEST(FormatFixed, TheBudgetLimitsTheFractionDigits) {
  struct Case {
    double value;
    int max_len;
    const char* text;
  };
  const Case cases[] = {
      {2.5, 4, "2.5"},    // two digits
      {0.5, 4, "0.5"},    // the "0" takes one place of the budget
      {12.5, 3, "12"},    // rounded at the accuracy, cut at the budget
      {123.0, 2, "123"},  // integer digits never give way
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    set_notation(BASE_DEC, TYPE_FIX, 2);
    EXPECT_STREQ(format_fixed(c.value, c.max_len), c.text);
  }
}

TEST(ShowValue, CopiesIntoTheDisplayAndDrawsItButNotInTheErrorState) {
  set_notation(BASE_DEC, TYPE_FIX, 2);
  recording::clear_calls();
  show_value(1234.5);
  EXPECT_STREQ(calc.display_text, "1234.50");
  EXPECT_EQ(recording::call_count(), 0u) << "the refresh after the event draws it";
  refresh_display();
  EXPECT_STREQ(shown_display(), "1234.50");
  EXPECT_EQ(calc.display_value, 0.0) << "the caller stores the value";

  show_value(INF);
  refresh_display();
  EXPECT_STREQ(shown_display(), "Error");
  EXPECT_STREQ(shown_op(), "CLR");
  EXPECT_TRUE(calc.error_state);

  recording::clear_calls();
  show_value(5);
  refresh_display();
  EXPECT_STREQ(calc.display_text, "Error");
  EXPECT_EQ(recording::call_count(), 0u);
}

TEST(DigitValue, LowerCaseDigitsOnly) {
  const std::string digits = "0123456789abcdef";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    EXPECT_EQ(digit_value(digits[i]), static_cast<int>(i));
  }
  for (const char c : {'A', 'F', 'g', '.', ' ', '+', '-', '\0', '/', ':'}) {
    EXPECT_EQ(digit_value(c), -1) << c;
  }
}

TEST(FormatTables, LimitsFollowThePowersOfTheRadix) {
  for (std::size_t base = 0; base < 4; ++base) {
    const double r = BASE_VALUES[base];
    for (int k = 0; k <= 10; ++k) {
      EXPECT_EQ(BASE_POWERS[static_cast<std::size_t>(k)][base], std::pow(r, k));
    }
    EXPECT_NEAR(FIX_LARGE_LIMIT[base] / std::pow(r, 36), 1.0, 1e-9);
    EXPECT_EQ(FIX_SMALL_LIMIT[0][base], 1.0);
    EXPECT_EQ(FIX_SMALL_LIMIT[1][base], 1.0);
    for (int accuracy = 2; accuracy <= 9; ++accuracy) {
      EXPECT_NEAR(
          FIX_SMALL_LIMIT[static_cast<std::size_t>(accuracy)][base] * std::pow(r, accuracy - 1),
          1.0, 1e-9);
    }
  }
  // Kept to ten significant digits, not exact.
  EXPECT_EQ(FIX_SMALL_LIMIT[5][BASE_HEX], 1.525878906e-05);
  EXPECT_EQ(FIX_LARGE_LIMIT[BASE_BIN], 6.871947674e10);
}

struct ParseCase {
  int base;
  const char* text;
  bool has_exponent;
  double value;
};

const ParseCase PARSE_CASES[] = {
    // Typed texts: the exponent after the blank counts only with EXP.
    {BASE_DEC, "12.5 +2", true, 1250},
    {BASE_DEC, "12.5 +2", false, 12.5},
    {BASE_DEC, "12.5 -2", true, 0.125},
    {BASE_DEC, "1.0 +", true, 1.0},
    {BASE_DEC, ".", false, 0},
    {BASE_DEC, "", false, 0},
    {BASE_HEX, "ff.8", false, 255.5},
    {BASE_HEX, "1. +10", true, 18446744073709551616.0},
    {BASE_BIN, "1.1 -11", true, 0.1875},
    {BASE_OCT, "17", false, 15},
    {BASE_BIN, ".000000000001", false, 0.000244140625},  // past the table of powers
    // In HEX "e" is a digit unless a sign follows it.
    {BASE_HEX, "e", false, 14},
    {BASE_HEX, "1e", false, 30},
    {BASE_HEX, "e.e", false, 14.875},
    {BASE_HEX, "1e. +2", true, 7680},
    // Shown results read as what they show, whatever has_exponent says.
    {BASE_DEC, "-0.50", false, -0.5},
    {BASE_DEC, "1.50e+03", false, 1500},
    {BASE_DEC, "-1.50e+03", true, -1500},
    {BASE_DEC, "2.500e-04", false, 0.00025},
    {BASE_DEC, "10.00e-02", false, 0.1},
    {BASE_HEX, "f.f0e+01", false, 255},
    {BASE_HEX, "e.00e+0e", false, 1008806316530991104.0},
    {BASE_BIN, "1.00e+1000", false, 256},
    {BASE_BIN, "1.00e-10000110010", false, 4.9406564584124654e-324},
    {BASE_BIN, "-1.1e-11", false, -0.1875},
    {BASE_DEC, "1.50e+0", false, 1.5},  // bsp on a shown exponent
    {BASE_DEC, "1.50e+", false, 1.5},
    {BASE_DEC, "1.50e", false, 1.5},  // outside HEX "e" is never a digit
    {BASE_OCT, "-1.40e", false, -1.5},
    {BASE_HEX, "1.00e", false, 1 + 14.0 / 4096},  // in HEX it is
    // A shown result that EXP extended: its own exponent, then the typed one.
    {BASE_DEC, "1.50e+03. +2", true, 1500},
    {BASE_DEC, "2.24. +", true, 2.24},
    // Texts that are no number read as far as they go.
    {BASE_DEC, "Error", false, 0},
};

TEST(ParseDisplay, TypedTextsAndShownResults) {
  for (const ParseCase& c : PARSE_CASES) {
    SCOPED_TRACE(c.text);
    reset_calculator();
    calc.base = c.base;
    calc.has_exponent = c.has_exponent;
    copy_text(calc.display_text, c.text);
    EXPECT_DOUBLE_EQ(parse_display(), c.value);
  }
}

// A typed decimal reads as the double nearest to it, the one the compiler
// makes of the same literal, so that it is shown with the digits typed.
TEST(ParseDisplay, TypedDecimalsAreTheNearestDouble) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"72.41", 72.41},
      {"86207290.24", 86207290.24},
      {"5.683449786", 5.683449786},
      {"0.1", 0.1},
      {".000012345", .000012345},
      {"2.675", 2.675},
      {"123456789.12", 123456789.12},
      {"1.5 +3", 1500},
      // Mantissa and exponent read together.
      {"16.4 +9", 16.4e9},
      {"9.7016877 +8", 9.7016877e8},
      {"1. +23", 1e23},
      {".2368 -32", .2368e-32},
      {"748511. +83", 748511e83},
      {"0. +999", 0},
      {".1 +309", .1e309},
      {"1. -310", 1e-310},
      {"2.5 -324", 2.5e-324},  // just above half the smallest double: rounds up to it
      {"1.79769 +308", 1.79769e308},
      {"1.50e+303", 1.5e303},
      {"-4.94e-324", -4.94e-324},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    reset_calculator();
    calc.has_exponent = true;
    copy_text(calc.display_text, c.text);
    EXPECT_EQ(parse_display(), c.value);
  }
}

TEST(ParseDisplay, LongExponentsSaturateInsteadOfOverflowing) {
  struct Case {
    int base;
    std::string text;
    double value;
  };
  const std::string many(240, 'f');
  const Case cases[] = {
      {BASE_HEX, "1. +" + many, INF},
      {BASE_HEX, "1. -" + many, 0},
      {BASE_HEX, "1.00e+" + many, INF},
      {BASE_OCT, "1. +" + std::string(240, '7'), INF},
      {BASE_DEC, "0. +" + std::string(240, '9'), 0},  // 0 with any exponent
      {BASE_DEC, "1. +" + std::string(240, '9'), INF},
      {BASE_DEC, "1. -" + std::string(240, '9'), 0},
      {BASE_DEC, "1.00e+" + std::string(240, '9'), INF},
      {BASE_DEC, "1.00e-" + std::string(240, '9'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 8));
    reset_calculator();
    calc.base = c.base;
    calc.has_exponent = true;
    copy_text(calc.display_text, c.text.c_str());
    EXPECT_EQ(parse_display(), c.value);
  }
}

// A digit is not compared with the radix: a message read back in BIN or OCT
// (the display keeps it after MEM ends the error state) adds its letters'
// whole values at their places, as value x radix + digit does.
TEST(ParseDisplay, ADigitBeyondTheRadixAddsItsWholeValue) {
  struct Case {
    int base;
    const char* text;
    double value;
  };
  const Case cases[] = {
      {BASE_BIN, "div: OVERFLOW error", 13},
      {BASE_OCT, "div: OVERFLOW error", 13},
      {BASE_BIN, "dd", 39},
      {BASE_BIN, "1f", 17},
      {BASE_BIN, ".f", 7.5},
      {BASE_OCT, "d.8", 14},
      {BASE_OCT, "fff", 1095},
      {BASE_HEX, "d.8", 13.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    reset_calculator();
    calc.base = c.base;
    copy_text(calc.display_text, c.text);
    EXPECT_EQ(parse_display(), c.value);
  }
  // The same through the keys: BIN, 1/x of 0, MEM, backspace, =.
  reset_calculator();
  type_keys("BRM\b=");
  EXPECT_STREQ(calc.display_text, "1101.00");
}

TEST(ParseDisplay, EveryShownValueReadsBackAsItself) {
  const double values[] = {1500,     -0.00025, 255,    256,     14,   1008806316530991104.0,
                           123.456,  -7,       1e-300, 1.5e300, 1e36, 0.4,
                           65535.75, -1e20};
  for (int base = BASE_BIN; base <= BASE_HEX; ++base) {
    for (const int type : {TYPE_FIX, TYPE_SCI}) {
      for (const int accuracy : {0, 2, 9}) {
        for (const double value : values) {
          SCOPED_TRACE(::testing::Message() << "base " << base << " type " << type << " accuracy "
                                            << accuracy << " value " << value);
          set_notation(base, type, accuracy);
          show_value(value);
          const double read = parse_display();
          // A unit of the last shown digit: relative to the leading digit in
          // the scientific form, absolute (or relative, for large values) in
          // the fixed form.
          const std::string text = calc.display_text;
          const bool scientific =
              text.find("e+") != std::string::npos || text.find("e-") != std::string::npos;
          const double r = BASE_VALUES[static_cast<std::size_t>(base)];
          const double scale = scientific ? std::fabs(value) : std::max(std::fabs(value), 1.0);
          EXPECT_LE(std::fabs(read - value), std::pow(r, -accuracy) * scale) << text;
        }
      }
    }
  }
}

TEST(ClearDisplay, ZerosForTheAccuracyIndicatorsOffValueZero) {
  for (const auto& [accuracy, text] : {std::pair{0, "0."}, std::pair{2, "0.00"},
                                       std::pair{3, "0.000"}, std::pair{9, "0.000000000"}}) {
    SCOPED_TRACE(accuracy);
    reset_calculator(accuracy);
    type_keys("7.5Ehi");
    recording::clear_calls();
    clear_display();
    refresh_display();
    EXPECT_STREQ(calc.display_text, text);
    EXPECT_STREQ(shown_display(), text);
    EXPECT_TRUE(calc.new_input);
    EXPECT_FALSE(calc.has_point);
    EXPECT_FALSE(calc.has_exponent);
    EXPECT_FALSE(calc.hyperbolic);
    EXPECT_FALSE(calc.inverse);
    EXPECT_STREQ(panel_items[ITEM_HYP].text, "    ");
    EXPECT_STREQ(panel_items[ITEM_INV].text, "    ");
    EXPECT_EQ(calc.display_value, 0.0);
  }
}

}  // namespace
}  // namespace abacor::testing
