// The test rig itself: the fixture, typing and the headless driver.
#include <gtest/gtest.h>

#include "display/display.h"
#include "tests/fixture.h"
#include "tests/recording_window.h"
#include "tests/subprocess.h"

namespace abacor::testing {
namespace {

TEST_F(CalculatorTest, StartsInDecimalDegreesFix) {
  EXPECT_EQ(calc.base, BASE_DEC);
  EXPECT_EQ(calc.trig_type, TRIG_DEG);
  EXPECT_EQ(calc.display_type, TYPE_FIX);
  EXPECT_STREQ(fix_sci_label, "SCI ");
  EXPECT_EQ(calc.pending_op, '?');
}

TEST(HeadlessDriver, PrintsTheReportWhenInputEnds) {
  const RunResult r = run_headless({}, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(report_field(r.out, "base"), "DEC");
  EXPECT_EQ(report_field(r.out, "trig"), "DEG");
  EXPECT_EQ(report_field(r.out, "numtype"), "FIX");
}

}  // namespace
}  // namespace abacor::testing
