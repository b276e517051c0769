// The one-operand functions, trigonometry and the mode buttons, as key
// sequences typed into a freshly started calculator (FIX, DEC, DEG, accuracy
// 2 unless a row says otherwise).  Key notation: tests/key_cases.h.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "display/display.h"
#include "tests/fixture.h"
#include "tests/key_cases.h"
#include "tests/recording_window.h"

namespace abacor::testing {
namespace {

TEST(ImmediateFunctions, FactorialLimits) {
  const DisplayCase rows[] = {
      {"5!", "120.00", false},
      {"1!", "1.00", false},
      {"0!", "1.00", false},
      {"2.5!", "2.50", false},
      {"3C!", "-3.00", false},
      {"33!", "8.68e+36", false},
      {"34!", "mult: OVERFLOW error", true},
      {"2147483647!", "mult: OVERFLOW error", true},
      // Beyond the 32-bit range too, up to the largest whole numbers.
      {"2147483648!", "mult: OVERFLOW error", true},
      {"5E9!", "mult: OVERFLOW error", true},
      {"1E300!", "mult: OVERFLOW error", true},
      {"5E9=F!", "1.00", false},  // FRAC of a whole number leaves 0, and 0! is 1
  };
  expect_displays(rows);
}

TEST(ImmediateFunctions, FactorialOverflowLeavesZero) {
  reset_calculator();
  type("34!");
  EXPECT_EQ(calc.display_value, 0.0);
}

// A key sequence and the value it leaves, to the last bit.
struct NearestCase {
  const char* keys;
  double value;
};

// Types each row into a fresh calculator and checks the value it leaves,
// without an error.
template <std::size_t N>
void expect_values(const NearestCase (&rows)[N]) {
  for (const NearestCase& row : rows) {
    SCOPED_TRACE(row.keys);
    reset_calculator();
    type(row.keys);
    EXPECT_EQ(calc.display_value, row.value);
    EXPECT_FALSE(calc.error_state);
  }
}

// The results are the doubles nearest to the exact values.  The expected
// literals are Python's repr of float(math.factorial(n)) and of 10.0**n and
// float(10**n), each correctly rounded from the exact integer or fraction.

TEST(ImmediateFunctions, FactorialsAreTheExactProductRoundedOnce) {
  const NearestCase rows[] = {
      {"22!", 1.1240007277776077e+21},  {"23!", 2.585201673888498e+22},
      {"24!", 6.204484017332394e+23},   {"25!", 1.5511210043330986e+25},
      {"26!", 4.0329146112660565e+26},  {"27!", 1.0888869450418352e+28},
      {"28!", 3.0488834461171387e+29},  {"29!", 8.841761993739702e+30},
      {"30!", 2.6525285981219107e+32},  {"31!", 8.222838654177922e+33},
      {"32!", 2.631308369336935e+35},   {"33!", 8.683317618811886e+36},
      {"33E0!", 8.683317618811886e+36},  // the same whole number typed otherwise
  };
  expect_values(rows);
}

TEST(ImmediateFunctions, WholePowersOfTenAreTheNearestDouble) {
  const NearestCase rows[] = {
      {"22}", 1e22},
      {"23}", 1e+23},
      {"210}", 1e+210},
      {"308}", 1e+308},
      {"23C}", 1e-23},
      {"210C}", 1e-210},
      {"323C}", 1e-323},
      {"324C}", 0},
      {"10Y23=", 1e+23},
      {"10Y210=", 1e+210},
      {"10Y23C=", 1e-23},
      {"10Y22=", 1e22},
      {"2+21=}", 1e+23},            // a whole power that was computed
      {".5}", 3.1622776601683795},  // not whole: the library's power
      {"10Y.5=", 3.1622776601683795},
  };
  expect_values(rows);
  // Past the largest double an infinity, shown as the error form.
  const DisplayCase errors[] = {{"309}", "Error", true}, {"10Y309=", "Error", true}};
  expect_displays(errors);
}

TEST(ImmediateFunctions, PowersRootsAndLogarithms) {
  const DisplayCase rows[] = {
      {"3@", "9.00", false},
      {"2E19@", "mult: OVERFLOW error", true},
      {"4R", "0.25", false},
      {"0R", "div: OVERFLOW error", true},
      {"2}", "100.00", false},
      {"1{", "2.72", false},
      {"1{N", "1.00", false},
      {"100G", "2.00", false},
      {"16S", "4.00", false},
      // What the C library answers with a NaN or an infinity.
      {"0N", "Error", true},
      {"1CN", "Error", true},
      {"0G", "Error", true},
      {"1CS", "Error", true},
      {"1000{", "Error", true},
      {"400}", "Error", true},
      // HYP and INV do not change these functions.
      {"ih9S", "3.00", false},
  };
  expect_displays(rows);
}

TEST(ImmediateFunctions, LeaveThePendingOperatorAlone) {
  const DisplayCase rows[] = {
      {"2+9S=", "5.00", false},
      {"2x3!=", "12.00", false},
      {"10-4R=", "9.75", false},
  };
  expect_displays(rows);
}

TEST(ImmediateFunctions, MasksAndNotOnNegativeAndLargeValues) {
  const DisplayCase rows[] = {
      {"1C[", "4294967295.00", false},
      {"65537]", "1.00", false},
      {"2C]", "65534.00", false},
      {"0~", "4294967295.00", false},
      {"4294967295~", "0.00", false},
      {"1C~", "0.00", false},
      {"4294967301[", "5.00", false},
      {"4294967296]", "0.00", false},
      {"3.9[", "3.00", false},
      // Outside the signed 64-bit range the word is 0.
      {"1E20[", "0.00", false},
      {"1E20~", "4294967295.00", false},
  };
  expect_displays(rows);
}

TEST(NumberPortions, TheWholePartCutTowardZeroForEveryFiniteValue) {
  const DisplayCase rows[] = {
      {"3.75I", "3.00", false},
      {"3.75F", "0.75", false},
      {"3.75CI", "-3.00", false},
      {"3.75CF", "-0.75", false},
      {"0.5CI", "0.00", false},  // no negative zero
      {"3CF", "0.00", false},
      {"2147483647.5I", "2147483647.00", false},
      {"2147483647.5F", "0.50", false},
      {"2147483648.5CI", "-2147483648.00", false},
      {"2147483648.5CF", "-0.50", false},
      // Outside the 32-bit range as well.
      {"2147483648I", "2147483648.00", false},
      {"2147483648F", "0.00", false},
      {"3000000000.5I", "3000000000.00", false},
      {"3000000000.5F", "0.50", false},
      {"5E9I", "5000000000.00", false},
      {"5E9=I", "5000000000.00", false},
      {"5E9=CF", "0.00", false},
      {"1E300I", "1.00e+300", false},  // beyond FIX's range
      {"1E300=CF", "0.00", false},
      {"7CU", "7.00", false},
      {"7U", "7.00", false},
  };
  expect_displays(rows);
}

TEST(NumberPortions, FarFromZeroEveryDoubleIsWhole) {
  reset_calculator();
  type("1E300I");
  EXPECT_EQ(calc.display_value, 1e300);
  type("F");
  EXPECT_EQ(calc.display_value, 0.0);
  EXPECT_FALSE(std::signbit(calc.display_value));
}

TEST(ChangeSign, FlipsTheExponentBeingTypedElseTheValue) {
  const DisplayCase rows[] = {
      {"7C", "-7.00", false},
      {"7CC", "7.00", false},
      {"1E5C", "1.00e-05", false},
      // The first CHS ended the entry, so the second negates the value.
      {"1E5CC", "-1.00e-05", false},
      {"1.5E2C", "1.50e-02", false},
      // EXP on a shown result, then digits that replace the text: the sign
      // EXP wrote is gone, so CHS changes the value's sign.
      {"5SE7C", "-7.00", false},
      {"5SE1234567C", "-1234567.00", false},
  };
  expect_displays(rows);
}

TEST(ChangeSign, WritesNothingOutsideTheDisplayText) {
  reset_calculator();
  type("5SE7");
  ASSERT_TRUE(calc.has_exponent);
  const auto pos = static_cast<std::size_t>(calc.exp_sign_pos);
  ASSERT_GT(pos, std::strlen(calc.display_text));
  const char before = calc.display_text[pos];
  type("C");
  EXPECT_EQ(calc.display_text[pos], before);
  EXPECT_EQ(calc.display_value, -7.0);
}

TEST(InverseHyperbolic, DomainMessagesAndLargeArguments) {
  const DisplayCase rows[] = {
      {"_Rih.5_C", "acosh: DOMAIN error", true},
      {"_Rih1_T", "atan: DOMAIN error", true},
      {"_Rih1C_T", "atan: DOMAIN error", true},
      {"_Rih2_T", "atan: DOMAIN error", true},
      {"_Rih1_C", "0.00", false},
      {"_Rih0_T", "0.00", false},
      {"_Rih1.3E19_C", "44.70", false},
      // Large arguments have finite results, negative ones for asinh.
      {"_Rih2E19_C", "45.14", false},
      {"_Rih2E19_S", "45.14", false},
      {"_Rih2E19=C_S", "-45.14", false},
      {"_Rih1E300_S", "691.47", false},
  };
  expect_displays(rows);
}

// Each function at tiny, middling, near-1 and huge arguments of both signs,
// against the correctly rounded values (50-digit arithmetic), to within two
// units in the last place; outside a domain the message and 0.
TEST(InverseHyperbolic, EveryDigitAtEveryMagnitude) {
  using Function = double (*)(double);
  struct Row {
    Function function;
    double x;
    double expected;
    const char* message;  // nullptr: no error
  };
  const double near_one = 1 + 1e-10;
  const Row rows[] = {
      {checked_asinh, 1e-300, 1e-300, nullptr},
      {checked_asinh, -1e-300, -1e-300, nullptr},
      {checked_asinh, 1e-15, 1e-15, nullptr},
      {checked_asinh, -1e-15, -1e-15, nullptr},
      {checked_asinh, 0.5, 0.48121182505960347, nullptr},
      {checked_asinh, -0.5, -0.48121182505960347, nullptr},
      {checked_asinh, near_one, 0.8813735870902537, nullptr},
      {checked_asinh, -near_one, -0.8813735870902537, nullptr},
      {checked_asinh, 1e20, 46.74484904044086, nullptr},
      {checked_asinh, -1e20, -46.74484904044086, nullptr},
      {checked_acosh, near_one, 1.4142136208675862e-05, nullptr},
      {checked_acosh, 1e20, 46.74484904044086, nullptr},
      {checked_acosh, 1e-300, 0, "acosh: DOMAIN error"},
      {checked_acosh, 0.5, 0, "acosh: DOMAIN error"},
      {checked_acosh, -near_one, 0, "acosh: DOMAIN error"},
      {checked_acosh, -1e20, 0, "acosh: DOMAIN error"},
      {checked_atanh, 1e-300, 1e-300, nullptr},
      {checked_atanh, -1e-300, -1e-300, nullptr},
      {checked_atanh, 1e-15, 1e-15, nullptr},
      {checked_atanh, -1e-15, -1e-15, nullptr},
      {checked_atanh, 1e-17, 1e-17, nullptr},
      {checked_atanh, 0.5, 0.5493061443340549, nullptr},
      {checked_atanh, -0.5, -0.5493061443340549, nullptr},
      {checked_atanh, near_one, 0, "atan: DOMAIN error"},
      {checked_atanh, -1e20, 0, "atan: DOMAIN error"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.x << " expected " << row.expected);
    reset_calculator();
    const double result = row.function(row.x);
    if (row.message == nullptr) {
      EXPECT_FALSE(calc.error_state) << calc.display_text;
      EXPECT_EQ(std::signbit(result), std::signbit(row.expected));
      const double ulp =
          std::nextafter(std::fabs(row.expected), INFINITY) - std::fabs(row.expected);
      EXPECT_LE(std::fabs(result - row.expected), 2 * ulp) << result;
    } else {
      EXPECT_EQ(result, 0.0);
      EXPECT_STREQ(calc.display_text, row.message);
    }
  }

  // Through SIN in DEG a result is converted like any other.
  reset_calculator();
  type("ih1E20_S");
  EXPECT_DOUBLE_EQ(calc.trig_results[TRIG_RAD], 46.74484904044086);
  EXPECT_DOUBLE_EQ(calc.trig_results[TRIG_DEG], 46.74484904044086 * 180 / std::numbers::pi);
}

TEST(InverseHyperbolic, NegativeSineArgumentsKeepTheirPrecision) {
  struct Row {
    double x;
    double asinh;  // the inverse hyperbolic sine, computed independently
  };
  const Row rows[] = {
      {-1.3e19, -44.704628211914304}, {-1e9, -21.416413017506354}, {-1e4, -9.903487555036127},
      {-0.5, -0.48121182505960347},   {0.5, 0.48121182505960347},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    reset_calculator();
    EXPECT_NEAR(checked_asinh(row.x), row.asinh, 1e-12);
    EXPECT_FALSE(calc.error_state);
  }
}

// Every function in every unit, with and without HYP and INV.  The expected
// values were computed independently (Python's math module).
TEST(Trigonometry, EveryUnitWithAndWithoutHypAndInv) {
  struct Row {
    const char* unit;   // the unit key
    const char* flags;  // HYP and INV presses
    const char* x;      // the argument typed
    const char* fn;     // SIN, COS or TAN
    double expected;
  };
  const Row rows[] = {
      {"_D", "", "30", "_S", 0.5},
      {"_D", "", "30", "_C", 0.866025403784},
      {"_D", "", "30", "_T", 0.57735026919},
      {"_D", "h", "30", "_S", 0.547853473888},
      {"_D", "h", "30", "_C", 1.14023832108},
      {"_D", "h", "30", "_T", 0.480472778156},
      {"_D", "i", ".5", "_S", 30},
      {"_D", "i", ".5", "_C", 60},
      {"_D", "i", ".5", "_T", 26.5650511771},
      {"_D", "ih", ".5", "_S", 27.5714066277},
      {"_D", "ih", "2", "_C", 75.4561292902},
      {"_D", "ih", ".5", "_T", 31.4729237309},
      {"_G", "", "50", "_S", 0.707106781187},
      {"_G", "", "50", "_C", 0.707106781187},
      {"_G", "", "50", "_T", 1},
      {"_G", "h", "50", "_S", 0.868670961486},
      {"_G", "h", "50", "_C", 1.32460908925},
      {"_G", "h", "50", "_T", 0.655794202633},
      {"_G", "i", ".5", "_S", 33.3333333333},
      {"_G", "i", ".5", "_C", 66.6666666667},
      {"_G", "i", ".5", "_T", 29.5167235301},
      {"_G", "ih", ".5", "_S", 30.634896253},
      {"_G", "ih", "2", "_C", 83.8401436558},
      {"_G", "ih", ".5", "_T", 34.9699152566},
      {"_R", "", ".5", "_S", 0.479425538604},
      {"_R", "", ".5", "_C", 0.87758256189},
      {"_R", "", ".5", "_T", 0.546302489844},
      {"_R", "h", ".5", "_S", 0.521095305494},
      {"_R", "h", ".5", "_C", 1.12762596521},
      {"_R", "h", ".5", "_T", 0.46211715726},
      {"_R", "i", ".5", "_S", 0.523598775598},
      {"_R", "i", ".5", "_C", 1.0471975512},
      {"_R", "i", ".5", "_T", 0.463647609001},
      {"_R", "ih", ".5", "_S", 0.48121182506},
      {"_R", "ih", "2", "_C", 1.31695789692},
      {"_R", "ih", ".5", "_T", 0.549306144334},
  };
  for (const Row& row : rows) {
    char keys[32];
    std::snprintf(keys, sizeof keys, "%s%s%s%s", row.unit, row.flags, row.x, row.fn);
    SCOPED_TRACE(keys);
    reset_calculator();
    type(keys);
    EXPECT_NEAR(calc.display_value, row.expected, 1e-9);
    EXPECT_FALSE(calc.error_state);
    // HYP and INV stay set after the function.
    EXPECT_EQ(calc.hyperbolic, std::strchr(row.flags, 'h') != nullptr);
    EXPECT_EQ(calc.inverse, std::strchr(row.flags, 'i') != nullptr);
  }
}

// SIN, COS and TAN of an angle typed in the current unit, keys typed into a
// fresh calculator at accuracy 9.
struct Circular {
  double sine;
  double cosine;
  double tangent;
  bool tangent_error;
  std::string sine_shown;  // the display after SIN
};

Circular circular_of(const char* unit, int angle) {
  Circular result{};
  char number[16];
  std::snprintf(number, sizeof number, "%d", std::abs(angle));
  double* const results[] = {&result.sine, &result.cosine, &result.tangent};
  const char* const functions[] = {"_S", "_C", "_T"};
  for (std::size_t f = 0; f < 3; ++f) {
    char keys[32];
    // "=" ends the entry, so that CHS negates the value.
    std::snprintf(keys, sizeof keys, "%s%s%s%s", unit, number, angle < 0 ? "=C" : "", functions[f]);
    reset_calculator(9);
    type(keys);
    *results[f] = calc.display_value;
    if (f == 0) {
      result.sine_shown = shown_display();
    }
    if (f == 2) {
      result.tangent_error = calc.error_state;
    }
  }
  return result;
}

// |actual - expected| in units of the last place of expected.
double ulps(double actual, double expected) {
  const double m = std::fabs(expected);
  return std::fabs(actual - expected) / (std::nextafter(m, INFINITY) - m);
}

// What the display shows for value at accuracy 9 in the fixed form.
std::string shown_at_nine(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9f", value);
  return std::strcmp(text, "-0.000000000") == 0 ? "0.000000000" : text;
}

// Every multiple of 30 degrees from -720 to 720 and of 50 grads from -800
// to 800: a multiple of a half circle has the sine 0, an odd multiple of a
// quadrant the cosine 0 and no tangent, the peaks are exactly 1 and -1, and
// the values between are right to within two units in the last place.
TEST(Trigonometry, MultiplesOfThirtyDegreesAndFiftyGrads) {
  const double half_root3 = 0.86602540378443864676;
  const double half_root2 = 0.70710678118654752440;
  // sin(30 k degrees) for k = 0..11, and sin(45 k degrees) for k = 0..7.
  const double degree_sines[12] = {0, 0.5,  half_root3,  1,  half_root3,  0.5,
                                   0, -0.5, -half_root3, -1, -half_root3, -0.5};
  const double grad_sines[8] = {0, half_root2, 1, half_root2, 0, -half_root2, -1, -half_root2};
  struct Unit {
    const char* keys;
    int step;             // the angle between two cases
    int steps;            // cases from 0 to the full circle
    int quarter;          // steps in a quadrant
    const double* sines;  // the sine of each step of a circle
  };
  const Unit units[] = {{"_D", 30, 12, 3, degree_sines}, {"_G", 50, 8, 2, grad_sines}};
  for (const Unit& unit : units) {
    for (int k = -2 * unit.steps; k <= 2 * unit.steps; ++k) {
      const int angle = k * unit.step;
      SCOPED_TRACE(::testing::Message() << unit.keys << " " << angle);
      const int at = ((k % unit.steps) + unit.steps) % unit.steps;
      const double sine = unit.sines[at];
      const double cosine = unit.sines[(at + unit.quarter) % unit.steps];
      const Circular c = circular_of(unit.keys, angle);
      EXPECT_LE(ulps(c.sine, sine), 2) << c.sine;
      EXPECT_LE(ulps(c.cosine, cosine), 2) << c.cosine;
      if (sine == 0 || std::fabs(sine) == 1) {
        EXPECT_EQ(c.sine, sine);
      }
      if (cosine == 0 || std::fabs(cosine) == 1) {
        EXPECT_EQ(c.cosine, cosine);
      }
      EXPECT_EQ(c.tangent_error, cosine == 0);
      if (cosine != 0) {
        EXPECT_LE(ulps(c.tangent, sine / cosine), 3) << c.tangent;
        if (sine == 0) {
          EXPECT_EQ(c.tangent, 0.0);
        }
      }
      EXPECT_EQ(c.sine_shown, shown_at_nine(sine));
    }
  }
}

// Where the exact value is a simple number, the result is that number's
// nearest double: the tangent at 45 degrees and its odd multiples of 45 is
// exactly 1 or -1, the sine and cosine at 30 and 60 exactly a half.  The
// roots are Python's repr of math.sqrt(3) / 2, math.sqrt(0.5) and
// math.sqrt(3), each the nearest double to the exact root.
TEST(Trigonometry, ExactValuesAtTheHalfAndThirdOfAQuadrant) {
  const NearestCase rows[] = {
      {"45_T", 1},
      {"135_T", -1},
      {"225_T", 1},
      {"315_T", -1},
      {"405_T", 1},
      {"45=C_T", -1},
      {"9E14+45=_T", 1},  // 45 and 2500000000000 full circles
      {"_G50_T", 1},
      {"_G150_T", -1},
      {"_G250=C_T", -1},
      {"45_S", 0.7071067811865476},
      {"45_C", 0.7071067811865476},
      {"135_C", -0.7071067811865476},
      {"_G50_S", 0.7071067811865476},
      {"30_S", 0.5},
      {"150_S", 0.5},
      {"210_S", -0.5},
      {"390_S", 0.5},
      {"30=C_S", -0.5},
      {"60_C", 0.5},
      {"120_C", -0.5},
      {"300_C", 0.5},
      {"30_C", 0.8660254037844386},
      {"60_S", 0.8660254037844386},
      {"60_T", 1.7320508075688772},
      {"240_T", 1.7320508075688772},
  };
  expect_values(rows);
  // So the scientific form shows the plain 1, not a mantissa that carried.
  const DisplayCase shown[] = {
      {"_N45_T", "1e+00", false},
      {"_N135_T", "-1e+00", false},
      {"_N_G50_T", "1e+00", false},
  };
  expect_displays(shown, 0);
}

TEST(Trigonometry, ResultsShownAndOutOfRangeArguments) {
  const DisplayCase rows[] = {
      {"30_S", "0.500000000", false},
      {"_Dh90_S", "2.301298902", false},
      {"_R1i_T", "0.785398163", false},
      {"_R2_C", "-0.416146837", false},
      // Arc sine and arc cosine outside -1..1 are NaNs.
      {"2i_S", "Error", true},
      {"2Ci_C", "Error", true},
      {"_Rh1000_C", "Error", true},
  };
  expect_displays(rows, 9);
}

TEST(Trigonometry, UnitSwitchRightAfterAFunction) {
  const DisplayCase rows[] = {
      {"1i_S", "90.000000000", false},
      {"1i_S_R", "1.570796327", false},
      {"1i_S_G", "100.000000000", false},
      {"1i_S_R_D", "90.000000000", false},
      {"_R1i_T_D", "45.000000000", false},
      // A direct function's result is the same in every unit.
      {"30_S_R", "0.500000000", false},
      // Typed digits do not end the offer; a binary operation and clr do.
      {"30_S45_R", "0.500000000", false},
      {"1i_S+_R", "90.000000000", false},
      {"1i_S\x7f_R", "0.000000000", false},
      {"45_R", "45", false},
  };
  expect_displays(rows, 9);
}

TEST(Trigonometry, UnitKeysSetTheIndicator) {
  reset_calculator();
  type("_R");
  EXPECT_EQ(calc.trig_type, TRIG_RAD);
  EXPECT_STREQ(panel_items[ITEM_TRIG].text, "RAD");
  type("_G");
  EXPECT_STREQ(panel_items[ITEM_TRIG].text, "GRAD");
  type("_D");
  EXPECT_STREQ(panel_items[ITEM_TRIG].text, "DEG");
}

TEST(Trigonometry, DropsThePendingBinaryOperator) {
  const DisplayCase rows[] = {
      {"2+30_S=", "0.50", false},
      {"2+30_S+1=", "1.50", false},
      {"2x30_S_R=", "0.50", false},
  };
  expect_displays(rows);
}

TEST(Bases, ShowTheSameValueInEachBase) {
  const DisplayCase rows[] = {
      {"255H", "ff.00", false}, {"255HD", "255.00", false}, {"2.5B", "10.10", false},
      {"2.5BD", "2.50", false}, {"8O", "10.00", false},     {"H7C", "-7.00", false},
  };
  expect_displays(rows);
}

TEST(Bases, SetTheIndicatorAndTheDigitColours) {
  struct Row {
    const char* keys;
    const char* name;
    int colour_2;  // colour of the digit 2
    int colour_a;  // colour of the digit a
  };
  const Row rows[] = {
      {"B", "BIN", 10, 10},
      {"O", "OCT", 9, 10},
      {"HD", "DEC", 9, 10},
      {"H", "HEX", 9, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    reset_calculator();
    type(row.keys);
    EXPECT_STREQ(panel_items[ITEM_BASE].text, row.name);
    EXPECT_EQ(button_table[static_cast<std::size_t>(find_button('2'))].colour, row.colour_2);
    EXPECT_EQ(button_table[static_cast<std::size_t>(find_button('a'))].colour, row.colour_a);
  }
}

TEST(Modes, FixSciToggleChangesLabelIndicatorAndDisplay) {
  reset_calculator();
  type("1500_N");
  EXPECT_EQ(calc.display_type, TYPE_SCI);
  EXPECT_STREQ(fix_sci_label, "FIX ");
  EXPECT_STREQ(panel_items[ITEM_NUMTYPE].text, "SCI");
  EXPECT_STREQ(shown_display(), "1.50e+03");
  type("_N");
  EXPECT_EQ(calc.display_type, TYPE_FIX);
  EXPECT_STREQ(fix_sci_label, "SCI ");
  EXPECT_STREQ(panel_items[ITEM_NUMTYPE].text, "FIX");
  EXPECT_STREQ(shown_display(), "1500.00");
}

// The index of the first call from from on that fills the given rectangle,
// or -1.
int find_fill(std::size_t from, int x, int y, int width, int height) {
  for (std::size_t i = from; i < recording::call_count(); ++i) {
    const recording::Call& c = recording::call(i);
    if (c.kind == recording::CALL_FILL_RECT && c.x == x && c.y == y && c.width == width &&
        c.height == height) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The same for text drawn in black, the caption colour of the normal look.
int find_caption(std::size_t from, const char* text) {
  for (std::size_t i = from; i < recording::call_count(); ++i) {
    const recording::Call& c = recording::call(i);
    if (c.kind == recording::CALL_DRAW_TEXT && c.colour == 13 && std::strcmp(c.text, text) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Both halves of row 0, column 5 are drawn again, the upper key area before
// the lower button (each a bordered fill), each with its caption in the
// normal look, and the upper one already names the next notation.
TEST(Modes, FixSciToggleRedrawsBothHalvesOfItsKey) {
  reset_calculator();
  for (const char* label : {"FIX ", "SCI "}) {
    SCOPED_TRACE(label);
    recording::clear_calls();
    type("_N");
    const int upper = find_fill(0, 49 * 5 + 11, 41, 42, 50);
    ASSERT_GE(upper, 0);
    const int upper_caption = find_caption(static_cast<std::size_t>(upper), label);
    EXPECT_GT(upper_caption, upper);
    const int lower = find_fill(static_cast<std::size_t>(upper), 49 * 5 + 16, 67, 32, 19);
    EXPECT_GT(lower, upper_caption);
    EXPECT_GT(find_caption(static_cast<std::size_t>(lower), "FUN "), lower);
  }
}

TEST(Modes, HypAndInvToggleTheirIndicators) {
  reset_calculator();
  type("h");
  EXPECT_TRUE(calc.hyperbolic);
  EXPECT_STREQ(panel_items[ITEM_HYP].text, "HYP ");
  type("i");
  EXPECT_TRUE(calc.inverse);
  EXPECT_STREQ(panel_items[ITEM_INV].text, "INV ");
  type("hi");
  EXPECT_FALSE(calc.hyperbolic);
  EXPECT_FALSE(calc.inverse);
  EXPECT_STREQ(panel_items[ITEM_HYP].text, "    ");
  EXPECT_STREQ(panel_items[ITEM_INV].text, "    ");
}

TEST(Modes, ModeButtonsClearTheOperatorItem) {
  for (const char* keys : {"2+h", "2+i", "2+_N", "2+H", "2+_R", "2+_S"}) {
    SCOPED_TRACE(keys);
    reset_calculator();
    type(keys);
    EXPECT_STREQ(shown_op(), "");
  }
}

}  // namespace
}  // namespace abacor::testing
