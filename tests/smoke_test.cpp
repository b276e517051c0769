// The test rig itself (the fixture, typing) and the headless driver as a
// black box: its report, its trace, QUIT, and the checks that the calculator
// computes and formats through it.
#include <gtest/gtest.h>

#include <string>

#include "display/display.h"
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
