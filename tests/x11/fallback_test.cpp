// On a server without "helvetica-bold-14" the one-character captions are
// drawn in "fixed", and the program starts as usual.

#include "tests/x11/x_client.h"

namespace abacor::xtest {
namespace {

using FallbackTest = XServerTest;

TEST_F(FallbackTest, OneCharacterCaptionsFallBackToFixed) {
  XFontStruct* big = XLoadQueryFont(display, "helvetica-bold-14");
  ASSERT_EQ(big, nullptr) << "this server is meant to lack the big font";
  start();
  ASSERT_TRUE(wait_for_start_screen());

  // The 7 button (row 2, column 2, lower half), caption "7   " at offset 16
  // and 4 pixels below the baseline of four-character captions.
  const int x0 = lower_inside_x(2);
  const int y0 = lower_inside_y(2);
  const RgbImage expected = draw_expected(
      LOWER_INSIDE_WIDTH, LOWER_INSIDE_HEIGHT,
      {{key_left(2) + 16 - x0, key_top(2) + 44 - y0, "fixed", PALETTE[13], "7   "}}, PALETTE[9]);
  const RgbImage face = crop(capture(main_window), x0, y0, LOWER_INSIDE_WIDTH, LOWER_INSIDE_HEIGHT);
  EXPECT_EQ(compare_region(face, expected, 0, 0, face.width, face.height), "");
  type("7");
  EXPECT_TRUE(wait_for_display("7"));
}

}  // namespace
}  // namespace abacor::xtest
