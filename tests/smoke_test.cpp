// The test rig itself (the fixture, typing) and the headless driver as a
// black box: its report, its trace, QUIT, and the checks that the calculator
// computes and formats through it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "display/display.h"
#include "tests/exact_binary.h"
#include "tests/fixture.h"
#include "tests/recording_window.h"
#include "tests/subprocess.h"
#include "tests/temp_files.h"

namespace abacor::testing {
namespace {

TEST_F(CalculatorTest, StartsInDecimalDegreesFix) {
  EXPECT_EQ(calc.base, BASE_DEC);
  EXPECT_EQ(calc.trig_type, TRIG_DEG);
  EXPECT_EQ(calc.display_type, TYPE_FIX);
  EXPECT_STREQ(fix_sci_label, "SCI ");
  EXPECT_EQ(calc.pending_op, '?');
  EXPECT_STREQ(shown_display(), "0.00");
  EXPECT_TRUE(calc.new_input);
}

// The driver in a folder of its own, so that no start-up file is read.
class HeadlessReport : public ::testing::Test {
 protected:
  RunResult run(const std::string& keys, const std::vector<std::string>& args = {}) {
    return run_headless(args, keys, {"", dir_.path(), {"HOME=" + dir_.path()}});
  }

 private:
  TempDir dir_;
};

TEST_F(HeadlessReport, PrintsTheWholeReportWhenInputEnds) {
  const RunResult r = run("");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string regs;
  for (int i = 0; i < 10; ++i) {
    if (i > 0) {
      regs += '|';
    }
    regs += std::to_string(i);
    regs += "   0.00";
  }
  EXPECT_EQ(r.out,
            "display=0.00\nop=\nbase=DEC\ntrig=DEG\nnumtype=FIX\nhyp=0\ninv=0\nerror=0\n"
            "accuracy=2\nvalue=0\nregs=" +
                regs + "\n");
}

struct ReportCase {
  const char* keys;
  const char* field;
  const char* value;
};

TEST_F(HeadlessReport, ComputesAndFormatsTypedKeys) {
  const ReportCase cases[] = {
      {"2+3x4=", "display", "20.00"},
      {"2+3x4=", "value", "20"},
      {"1E5C", "display", "1.00e-05"},
      {"255H", "display", "ff.00"},
      {"255H", "base", "HEX"},
      {"5/0=", "display", "div: OVERFLOW error"},
      {"5/0=", "error", "1"},
      {"5/0=", "op", "CLR"},
      {"2+3", "op", "+   "},
      {"1.5E2", "value", "150"},
      {"\x0e"
       "1500=",
       "display", "1.50e+03"},
      {"\x0e"
       "1500=",
       "numtype", "SCI"},
      {"h", "hyp", "1"},
      {"h", "inv", "0"},
      {"i", "inv", "1"},
      {"i", "hyp", "0"},
      {"\x12", "trig", "RAD"},
      {"7s3", "regs",
       "0   0.00|1   0.00|2   0.00|3   7.00|4   0.00|5   0.00|6   0.00|7   0.00|8   0.00|"
       "9   0.00"},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult r = run(c.keys);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(report_field(r.out, c.field), c.value);
  }
}

// Results whose true value is known exactly, or to every shown digit, typed
// into the driver at accuracy 2 and 9.  ^S, ^C, ^T are SIN, COS, TAN; ^D, ^G,
// ^R the angle units.
TEST_F(HeadlessReport, ShowsTheTrueDigits) {
  struct Case {
    const char* keys;
    const char* at_2;
    const char* at_9;
  };
  const std::string thirty_six_digits = "1" + std::string(35, '0');
  const Case cases[] = {
      // The digits of large results and of typed numbers.
      {"17!", "355687428096000.00", "355687428096000.000000000"},
      {"15!", "1307674368000.00", "1307674368000.000000000"},
      {"8~", "4294967287.00", "4294967287.000000000"},
      {"664464707177=", "664464707177.00", "664464707177.000000000"},
      {"86207290.24=", "86207290.24", "86207290.240000000"},
      {"1E35=", thirty_six_digits.c_str(), thirty_six_digits.c_str()},
      // Half up on the digits typed, and the mantissa that carries.
      {"2.675=", "2.68", "2.675000000"},
      {"1.005=", "1.01", "1.005000000"},
      {".09999=", "10.00e-02", "0.099990000"},
      {"\x0e"
       "9.999=",
       "10.00e+00", "9.999000000e+00"},
      // Degrees and grads reduced in their own unit.
      {"180\x13", "0.00", "0.000000000"},
      {"90\x03", "0.00", "0.000000000"},
      {"90\x13", "1.00", "1.000000000"},
      {"270\x13", "-1.00", "-1.000000000"},
      {"30\x13", "0.50", "0.500000000"},
      {"\x07"
       "200\x13",
       "0.00", "0.000000000"},
      {"\x07"
       "100\x03",
       "0.00", "0.000000000"},
      {"90\x14", "Error", "Error"},
      {"\x07"
       "300\x14",
       "Error", "Error"},
      {"1E10\x13", "-0.98", "-0.984807753"},
      {"6.508197E17\x03", "1.00", "1.000000000"},
      // The inverse hyperbolic functions, in RAD.
      {"\x12ih1E15C\x13", "1.00e-15", "1.000000000e-15"},
      {"\x12ih1E17C\x14", "1.00e-17", "1.000000000e-17"},
      {"\x0e\x12ih1.0000000001\x03", "1.41e-05", "1.414213621e-05"},
      {"\x12ih1E20\x13", "46.74", "46.744849040"},
      {"\x12ih1E20=C\x13", "-46.74", "-46.744849040"},
      {"\x12ih1E20\x03", "46.74", "46.744849040"},
      // Whole powers of ten, and 0!.
      {"13}", "10000000000000.00", "10000000000000.000000000"},
      {"22}", "10000000000000000000000.00", "10000000000000000000000.0000000"},
      {"1C}", "0.10", "0.100000000"},
      {"2}-100=", "0.00", "0.000000000"},
      {"0!", "1.00", "1.000000000"},
  };
  for (const Case& c : cases) {
    for (const auto& [accuracy, display] : {std::pair{"2", c.at_2}, std::pair{"9", c.at_9}}) {
      SCOPED_TRACE(::testing::Message() << c.keys << " at accuracy " << accuracy);
      const RunResult r = run(c.keys, {"-a", accuracy});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(report_field(r.out, "display"), display);
      EXPECT_EQ(report_field(r.out, "error"), std::strcmp(display, "Error") == 0 ? "1" : "0");
    }
  }
}

// Results whose exact value is known, typed into the driver at the accuracy
// where a wrong last digit would show.  The expected texts are the exact
// values (by hand, or Python's integers and fractions) written in the form of
// the display; the values are Python's '%.17g' of the nearest double.
TEST_F(HeadlessReport, ShowsTheExactResultCorrectlyRounded) {
  struct Case {
    const char* keys;
    const char* accuracy;
    const char* display;
    const char* value;
  };
  const Case cases[] = {
      // A typed number with an exponent is the double nearest to it.
      {"16.4E9=", "6", "16400000000.000000", "16400000000"},
      {"1.64E7I", "2", "16400000.00", "16400000"},
      {"1.64E7]", "2", "16000.00", "16000"},  // 16400000 AND 0xffff
      {"9.7016877E8=", "7", "970168770.0000000", "970168770"},
      {"1E23=", "2", "100000000000000000000000.00", "9.9999999999999992e+22"},
      {"0E999=", "2", "0.00", "0"},
      {".1E309=", "2", "1.00e+308", "1e+308"},
      {"1.8E308=", "2", "Error", "inf"},
      // Whole powers of ten and factorials: the exact value rounded once.
      {"23}", "2", "100000000000000000000000.00", "9.9999999999999992e+22"},
      {"10Y23=", "2", "100000000000000000000000.00", "9.9999999999999992e+22"},
      {"210}", "2", "1.00e+210", "9.9999999999999993e+209"},
      {"10Y210=", "9", "1.000000000e+210", "9.9999999999999993e+209"},
      {"25!", "0", "15511210043330986000000000", "1.5511210043330986e+25"},
      {"26!", "0", "403291461126605650000000000", "4.0329146112660565e+26"},
      {"28!", "0", "304888344611713870000000000000", "3.0488834461171387e+29"},
      {"29!", "0", "8841761993739702000000000000000", "8.8417619937397019e+30"},
      {"30!", "0", "265252859812191070000000000000000", "2.6525285981219107e+32"},
      {"31!", "0", "8222838654177922000000000000000000", "8.2228386541779224e+33"},
      {"32!", "0", "263130836933693500000000000000000000", "2.6313083693369352e+35"},
      {"33!", "9", "8.683317619e+36", "8.6833176188118859e+36"},
      // TAN at 45 degrees and 50 grads, SIN and COS where they are halves.
      {"\x0e"
       "45\x14",
       "2", "1.00e+00", "1"},
      {"\x0e"
       "45\x14",
       "0", "1e+00", "1"},
      {"\x0e"
       "135\x14",
       "0", "-1e+00", "-1"},
      {"\x0e\x07"
       "50\x14",
       "2", "1.00e+00", "1"},
      {"45\x14", "9", "1.000000000", "1"},
      {"30\x13", "2", "0.50", "0.5"},
      {"60\x03", "2", "0.50", "0.5"},
      // Percent: 7 percent of 1E15.
      {"1E15%7=", "2", "70000000000000.00", "70000000000000"},
      {"3%7=", "9", "0.210000000", "0.20999999999999999"},
      // HEX and OCT: the exact digits correctly rounded; BIN as before.
      {"2Y53=-1=H", "0", "1fffffffffffff", "9007199254740991"},
      {"2Y53=-1=O", "0", "377777777777777777", "9007199254740991"},
      {"2Y53=-1=B", "2", "10.00e+110100", "9007199254740991"},
      {"200000/3=H", "9", "1046a.aaaaaaaab", "66666.666666666672"},
      {"200000/3=O", "9", "202152.525252525", "66666.666666666672"},
      // Subnormal numbers: the shortest decimal that reads back.
      {"1E323C", "2", "1.00e-323", "9.8813129168249309e-324"},
      {"1E323C", "9", "1.000000000e-323", "9.8813129168249309e-324"},
      {"1E310C", "2", "1.00e-310", "9.9999999999999694e-311"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.keys << " at accuracy " << c.accuracy);
    const RunResult r = run(c.keys, {"-a", c.accuracy});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(report_field(r.out, "display"), c.display);
    EXPECT_EQ(report_field(r.out, "value"), c.value);
    EXPECT_EQ(report_field(r.out, "error"), std::strcmp(c.display, "Error") == 0 ? "1" : "0");
  }
}

// Numbers typed with an exponent in BIN, OCT and HEX at both ends of the
// doubles, and powers whose base and result are whole powers of ten.  Each
// typed number stands for an exact binary fraction n x 2^e (written beside
// it), which rounded once is the expected value; the display is that value
// in the form of the display, worked out by hand.  The powers' expected
// values are the exact powers of ten as the compiler rounds the literals.
TEST_F(HeadlessReport, ExponentsInEveryBaseAndPowersOfTenAreRoundedOnce) {
  struct Case {
    const char* keys;
    const char* display;
    double value;
  };
  const Case cases[] = {
      // HEX: 16^k is 2^4k.
      {"H.001E100=", "1.00e+fd", nearest_double(1, 4 * (256 - 3))},
      {"H.1E100=", "1.00e+ff", nearest_double(1, 4 * 255)},
      {"H.fE100=", "f.00e+ff", nearest_double(0xf, 4 * 255)},  // the largest of one digit
      {"H1E100=", "Error", nearest_double(1, 4 * 256)},        // 2^1024: beyond
      {"Ha.bE3=", "ab00.00", nearest_double(0xab, 4 * 2)},
      {"Hffff.E10fC=", "1.00e-10b", nearest_double(0xffff, -4 * 0x10f)},
      {"H3E10dC=", "4.00e-10d", nearest_double(3, -4 * 0x10d)},  // 0.75 of the smallest
      {"H2E10dC=", "0.00", nearest_double(2, -4 * 0x10d)},       // half of it: to even
      {"H1E10eC=", "0.00", nearest_double(1, -4 * 0x10e)},
      {"H0E100=", "0.00", 0},
      {"H0.E10fC=", "0.00", 0},
      // OCT: 8^k is 2^3k.
      {"O.1E526=", "1.00e+525", nearest_double(1, 3 * (0526 - 1))},
      {"O.17E526=", "1.70e+525", nearest_double(017, 3 * (0526 - 2))},
      {"O2E525=", "Error", nearest_double(2, 3 * 0525)},           // 2^1024: beyond
      {"O10E547C=", "1.00e-546", nearest_double(010, -3 * 0547)},  // the smallest
      {"O5E547C=", "1.00e-546", nearest_double(5, -3 * 0547)},     // 0.625 of it
      {"O4E547C=", "0.00", nearest_double(4, -3 * 0547)},          // half of it: to even
      {"O7777E551C=", "1.00e-545", nearest_double(07777, -3 * 0551)},
      {"O0E756=", "0.00", 0},
      // BIN.
      {"B.1E10000000000=", "1.00e+1111111111", nearest_double(1, 1024 - 1)},
      {"B.11E10000000000=", "1.10e+1111111111", nearest_double(3, 1024 - 2)},
      {"B1E10000000000=", "Error", nearest_double(1, 1024)},                 // 2^1024: beyond
      {"B10E10000110011C=", "1.00e-10000110010", nearest_double(2, -1075)},  // the smallest
      {"B101E10000110100C=", "1.00e-10000110010", nearest_double(5, -1076)},
      {"B111E10000110100C=", "1.00e-10000110001", nearest_double(7, -1076)},
      {"B1E10000110011C=", "0.00", nearest_double(1, -1075)},  // half the smallest: to even
      {"B0E11111111111=", "0.00", 0},
      // Powers with a base of plus or minus 10^k and a whole power of ten as
      // their result.
      {"10CY23=", "-100000000000000000000000.00", -1e23},
      {"10CY23C=", "-1.00e-23", -1e-23},
      {"10CY210=", "1.00e+210", 1e210},
      {"10CY308=", "1.00e+308", 1e308},
      {"10CY309=", "Error", -std::numeric_limits<double>::infinity()},
      {"10CY323C=", "-1.00e-323", -1e-323},
      {"100Y11.5=", "100000000000000000000000.00", 1e23},
      {"100Y11.5C=", "1.00e-23", 1e-23},
      {"1000CY101=", "-1.00e+303", -1e303},
      // Not a whole power of ten: 3 x (the double nearest 1/3) is just
      // below 1, and the power just below 10.
      {"1000Y3R=", "10.00", 9.9999999999999982},
      {"100CY11.5=", "Error",
       std::numeric_limits<double>::quiet_NaN()},  // a negative base to a power that is not whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    char value[32];
    std::snprintf(value, sizeof value, "%.17g", c.value);
    const RunResult r = run(c.keys);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(report_field(r.out, "display"), c.display);
    const std::string shown = report_field(r.out, "value");
    if (std::isnan(c.value)) {
      EXPECT_TRUE(shown == "nan" || shown == "-nan") << shown;
    } else {
      EXPECT_EQ(shown, value);
    }
    EXPECT_EQ(report_field(r.out, "error"), std::strcmp(c.display, "Error") == 0 ? "1" : "0");
  }
}

TEST_F(HeadlessReport, TracePrintsTheItemsAfterEveryKey) {
  // Two lines for each key, QUIT's included, then the report as without
  // --trace.
  struct Case {
    const char* keys;
    const char* trace;
  };
  const Case cases[] = {
      {"12+", "display=1\nop=\ndisplay=12\nop=\ndisplay=12.00\nop=+   \n"},
      {"7q8", "display=7\nop=\ndisplay=7\nop=\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult traced = run(c.keys, {"--trace"});
    const RunResult plain = run(c.keys);
    EXPECT_EQ(traced.status, 0);
    EXPECT_EQ(traced.out, c.trace + plain.out);
  }
}

TEST_F(HeadlessReport, QuitEndsWithTheReportAndReadsNoFurther) {
  const RunResult r = run("7q8");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(report_field(r.out, "display"), "7");
}

}  // namespace
}  // namespace abacor::testing
