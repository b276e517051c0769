// The desktop icons written at build time, one PNG for each size of the
// hicolor theme, against the window icon's picture (x11/calculator_icon.txt):
// the picture's 42 columns centred on a transparent 64 x 64 square.  At 64
// and above it is scaled by whole pixels, so that each pixel of an icon is
// exactly the square's pixel under its centre; below, each pixel is the
// mean of the square's area it covers, found here by sampling that area
// finely, so that no line of the picture is dropped.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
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

// The mean of the square's area under pixel x, y of an icon of size, its
// colour weighted by opacity: 64 x 64 samples at the centres of equal
// parts of the pixel, each of which lies within one square pixel, since the
// square's pixel edges fall on the parts' edges.
std::array<double, 4> area_mean(int x, int y, int size) {
  constexpr int PARTS = ICON_SIZE;
  std::array<double, 4> sum = {0, 0, 0, 0};
  for (int v = 0; v < PARTS; ++v) {
    for (int u = 0; u < PARTS; ++u) {
      const auto at = [&](int i, int part) {
        return static_cast<int>((i * PARTS + part + 0.5) / size);  // a square pixel
      };
      const std::array<int, 4> p = square_pixel(at(x, u), at(y, v));
      const double alpha = p[3] / 255.0;
      for (int c = 0; c < 3; ++c)
        sum[static_cast<std::size_t>(c)] += p[static_cast<std::size_t>(c)] * alpha;
      sum[3] += alpha;
    }
  }
  if (sum[3] == 0) return {0, 0, 0, 0};
  return {sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3], 255.0 * sum[3] / (PARTS * PARTS)};
}

// What pixel x, y of an icon of size must be: above 64 the square's pixel
// under its centre, (x + 1/2) * 64 / size across and likewise down.
std::array<int, 4> expected_pixel(int x, int y, int size) {
  return square_pixel((2 * x + 1) * ICON_SIZE / (2 * size), (2 * y + 1) * ICON_SIZE / (2 * size));
}

std::string rgba_text(const std::array<int, 4>& p) {
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
         std::to_string(p[3]);
}

class IconFileTest : public ::testing::TestWithParam<int> {};

TEST_P(IconFileTest, IsThePictureAtItsSize) {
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
      const auto at = static_cast<std::size_t>(y * size + x) * 4;
      const std::array<int, 4> got = {icon.rgba[at], icon.rgba[at + 1], icon.rgba[at + 2],
                                      icon.rgba[at + 3]};
      std::array<int, 4> want{};
      bool same = false;
      if (size >= ICON_SIZE) {
        want = expected_pixel(x, y, size);
        // A transparent pixel's colour does not matter.
        same = got[3] == 0 ? want[3] == 0 : got == want;
      } else {
        // Each channel the mean rounded, so within one of it; the colour
        // of a pixel that is all but transparent is not looked at.
        const std::array<double, 4> mean = area_mean(x, y, size);
        for (std::size_t c = 0; c < 4; ++c) want[c] = static_cast<int>(std::lround(mean[c]));
        same = std::abs(got[3] - mean[3]) <= 0.5 + 1e-9;
        for (std::size_t c = 0; c < 3 && same && got[3] > 0; ++c) {
          same = std::abs(got[c] - mean[c]) <= 0.5 + 1e-6 || mean[3] < 2;
        }
      }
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

// The scalable icon, drawn as the SVG's rectangles in its own 64 x 64 units,
// is the square pixel for pixel.
TEST(ScalableIcon, DrawsTheSquare) {
  const std::string path = std::string(ABACOR_ICON_DIR) + "/scalable/apps/abacor.svg";
  std::ifstream in(path);
  ASSERT_TRUE(in) << "cannot read " << path;
  std::stringstream text;
  text << in.rdbuf();
  const std::string svg = text.str();
  EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
                     "viewBox=\"0 0 64 64\""),
            std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  constexpr auto SIDE = static_cast<std::size_t>(ICON_SIZE);
  std::vector<std::array<int, 4>> drawn(SIDE * SIDE, std::array<int, 4>{0, 0, 0, 0});
  const std::regex rect(
      R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="#([0-9a-f]{6})"/>)re");
  int rects = 0;
  for (std::sregex_iterator m(svg.begin(), svg.end(), rect), end; m != end; ++m, ++rects) {
    const int x = std::stoi((*m)[1]);
    const int y = std::stoi((*m)[2]);
    const int width = std::stoi((*m)[3]);
    const int height = std::stoi((*m)[4]);
    const unsigned long rgb = std::stoul((*m)[5], nullptr, 16);
    ASSERT_TRUE(x >= 0 && y >= 0 && x + width <= ICON_SIZE && y + height <= ICON_SIZE) << (*m)[0];
    for (int v = y; v < y + height; ++v) {
      for (int u = x; u < x + width; ++u) {
        drawn[static_cast<std::size_t>(v) * SIDE + static_cast<std::size_t>(u)] = {
            static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xff),
            static_cast<int>(rgb & 0xff), 255};
      }
    }
  }
  EXPECT_GT(rects, 0);
  int wrong = 0;
  for (int y = 0; y < ICON_SIZE; ++y) {
    for (int x = 0; x < ICON_SIZE; ++x) {
      const std::array<int, 4> want = square_pixel(x, y);
      const std::array<int, 4>& got =
          drawn[static_cast<std::size_t>(y) * SIDE + static_cast<std::size_t>(x)];
      if (got != want && wrong++ < 5) {
        ADD_FAILURE() << "SVG pixel " << x << "," << y << " is " << rgba_text(got) << ", not "
                      << rgba_text(want);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace abacor::xlayer
