// On a server with the common 75-dpi fonts but no alias for the short name
// "helvetica-bold-14", the program finds the big caption font by its full
// pattern: the captions and the whole start screen are as on a server with
// the alias.

#include "tests/x11/x_client.h"

namespace abacor::xtest {
namespace {

constexpr char BIG_FONT_PATTERN[] = "-*-helvetica-bold-r-normal--14-*-*-*-p-*-iso8859-1";

using PatternFontTest = XServerTest;

TEST_F(PatternFontTest, TheBigFontIsFoundByItsPatternWithoutAnAlias) {
  XFontStruct* alias = XLoadQueryFont(display, "helvetica-bold-14");
  ASSERT_EQ(alias, nullptr) << "this server is meant to lack the alias";
  XFontStruct* pattern = XLoadQueryFont(display, BIG_FONT_PATTERN);
  ASSERT_NE(pattern, nullptr) << "this server is meant to have the 75-dpi fonts";
  XFreeFont(display, pattern);
  start();
  ASSERT_TRUE(wait_for_start_screen());
  EXPECT_EQ(seven_caption_difference(BIG_FONT_PATTERN), "");
  EXPECT_TRUE(matches_golden("start_screen"));
}

}  // namespace
}  // namespace abacor::xtest
