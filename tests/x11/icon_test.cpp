// The icon pixmap as the server holds it, at the screen's depth, against
// the picture file it was built from.
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/Xutil.h>

#include "x11/images.h"

namespace abacor::xtest {
namespace {

using xlayer::CALCULATOR_ICON_TEXT;
using xlayer::ICON_SIZE;

int icon_index(int x, int y) {
  return xlayer::hex_value(xlayer::picture_at(CALCULATOR_ICON_TEXT, ICON_SIZE, x, y));
}

using IconTest = XServerTest;

TEST_F(IconTest, TheColourIconPixmapHoldsThePictureAtTheScreensDepth) {
  start();
  ASSERT_TRUE(wait_for_icons());
  XWMHints* hints = XGetWMHints(display, main_window);
  ASSERT_NE(hints, nullptr);
  const Pixmap icon = hints->icon_pixmap;
  XFree(hints);
  Geometry g;
  ASSERT_TRUE(geometry_of(icon, g));
  EXPECT_EQ(g.width, 42u);
  EXPECT_EQ(g.height, 64u);
  EXPECT_EQ(static_cast<int>(g.depth), DefaultDepth(display, DefaultScreen(display)));
  const RgbImage shown = capture(icon);
  ASSERT_EQ(shown.width, 42);
  int wrong = 0;
  for (int j = 0; j < 64; ++j) {
    for (int i = 0; i < 42; ++i) {
      if (shown.at(i, j) != PALETTE[icon_index(i, j)] && wrong++ < 5) {
        ADD_FAILURE() << "icon pixel " << i << "," << j << " is not colour " << icon_index(i, j);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace abacor::xtest
