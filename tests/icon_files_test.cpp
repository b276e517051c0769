// The desktop icons written at build time, one PNG for each size of the
// hicolor theme, against the window icon's picture (x11/calculator_icon.txt):
// the picture's 42 columns centred on a transparent 64 x 64 square, scaled
// by whole pixels, so that each pixel of an icon is exactly the square's
// pixel under its centre, in the palette's colour, opaque, or transparent
// beside the picture.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <string>
#include <vector>

#include "x11/images.h"
#include "x11/palette.h"

namespace abacor::xlayer {
namespace {

struct Icon {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

bool read_icon(const std::string& path, Icon& icon) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
  png.format = PNG_FORMAT_RGBA;
  icon.rgba.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, icon.rgba.data(), 0, nullptr) == 0) return false;
  icon.width = static_cast<int>(png.width);
  icon.height = static_cast<int>(png.height);
  return true;
}

// The pixel of the 64 x 64 square at x, y as red, green, blue and alpha.
std::array<int, 4> square_pixel(int x, int y) {
  const int column = x - (ICON_SIZE - COLOUR_ICON_WIDTH) / 2;
  if (column < 0 || column >= COLOUR_ICON_WIDTH) return {0, 0, 0, 0};
  const Rgb& c = PALETTE_RGB[static_cast<std::size_t>(
      hex_value(picture_at(CALCULATOR_ICON_TEXT, ICON_SIZE, column, y)))];
  return {c.red, c.green, c.blue, 255};
}

// What pixel x, y of an icon of size must be: the square's pixel under its
// centre, (x + 1/2) * 64 / size across and likewise down.
std::array<int, 4> expected_pixel(int x, int y, int size) {
  return square_pixel((2 * x + 1) * ICON_SIZE / (2 * size), (2 * y + 1) * ICON_SIZE / (2 * size));
}

std::string rgba_text(const std::array<int, 4>& p) {
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
         std::to_string(p[3]);
}

class IconFileTest : public ::testing::TestWithParam<int> {};

TEST_P(IconFileTest, IsThePictureScaledByWholePixels) {
  const int size = GetParam();
  const std::string path = std::string(ABACOR_ICON_DIR) + "/" + std::to_string(size) + "x" +
                           std::to_string(size) + "/apps/abacor.png";
  Icon icon;
  ASSERT_TRUE(read_icon(path, icon)) << "cannot read " << path;
  ASSERT_EQ(icon.width, size);
  ASSERT_EQ(icon.height, size);
  int wrong = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::array<int, 4> want = expected_pixel(x, y, size);
      const auto at = static_cast<std::size_t>(y * size + x) * 4;
      const std::array<int, 4> got = {icon.rgba[at], icon.rgba[at + 1], icon.rgba[at + 2],
                                      icon.rgba[at + 3]};
      // A transparent pixel's colour does not matter.
      const bool same = got[3] == 0 ? want[3] == 0 : got == want;
      if (!same && wrong++ < 5) {
        ADD_FAILURE() << size << " x " << size << " pixel " << x << "," << y << " is "
                      << rgba_text(got) << ", not " << rgba_text(want);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(HicolorSizes, IconFileTest,
                         ::testing::Values(16, 22, 24, 32, 48, 64, 128, 256),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return "Size" + std::to_string(param.param);
                         });

}  // namespace
}  // namespace abacor::xlayer
