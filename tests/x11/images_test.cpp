// The stored images the layer builds at compile time from the picture files
// of x11/: the help cursor, the colour icon and the monochrome icon, and the
// conversion to X bitmap order.
#include "x11/images.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace abacor::xlayer {
namespace {

int icon_index(int x, int y) {
  return hex_value(picture_at(CALCULATOR_ICON_TEXT, ICON_SIZE, x, y));
}

TEST(StoredImages, TheHelpCursorIsTheQuestionMark) {
  constexpr std::uint16_t QUESTION_MARK[16] = {0x0000, 0x03C0, 0x07E0, 0x0E70, 0x0830, 0x0030,
                                               0x0030, 0x0060, 0x00C0, 0x0180, 0x0300, 0x0300,
                                               0x0000, 0x0000, 0x0300, 0x0300};
  for (std::size_t row = 0; row < 16; ++row) {
    EXPECT_EQ(HELP_CURSOR[row], QUESTION_MARK[row]) << "row " << row;
  }
}

TEST(StoredImages, TheIconUsesTheLeft42ColumnsAndTheMonochromeIconIsItsBlack) {
  for (int y = 0; y < ICON_SIZE; ++y) {
    for (int x = 0; x < ICON_SIZE; ++x) {
      const int index = icon_index(x, y);
      if (x >= 42) {
        EXPECT_EQ(index, 0) << "at " << x << "," << y;
      }
      const std::uint16_t word = MONO_ICON[static_cast<std::size_t>((y * 64 + x) / 16)];
      EXPECT_EQ((word >> (15 - x % 16) & 1) != 0, index == 13) << "at " << x << "," << y;
      const std::uint16_t pair = COLOUR_ICON[static_cast<std::size_t>((y * 64 + x) / 2)];
      EXPECT_EQ(x % 2 == 0 ? pair >> 8 : pair & 0xff, index) << "at " << x << "," << y;
    }
  }
}

TEST(StoredImages, XBitmapOrderPutsTheLeftmostPixelInTheLowBit) {
  constexpr std::array<std::uint16_t, 1> word = {0x8001};
  constexpr auto bytes = x_bitmap(word);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x01);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x80);
  EXPECT_EQ(REVERSED_BITS[0x06], 0x60);
}

// The ARGB square: the colour icon's 42 columns opaque in the middle, in
// the palette's colours, and transparent either side.
TEST(StoredImages, TheSquareIconIsTheColourIconCentredOnTransparency) {
  for (int y = 0; y < ICON_SIZE; ++y) {
    for (int x = 0; x < ICON_SIZE; ++x) {
      const int column = x - 11;
      std::uint32_t want = 0;
      if (column >= 0 && column < 42) {
        const Rgb& c = PALETTE_RGB[static_cast<std::size_t>(icon_index(column, y))];
        want = 0xff000000u | static_cast<std::uint32_t>(c.red << 16 | c.green << 8 | c.blue);
      }
      ASSERT_EQ(icon_argb(x, y), want) << "at " << x << "," << y;
    }
  }
}

// The sum of alpha, and of each colour weighted by alpha, over an image
// of the given size, in units of one 64-pixel source pixel.
std::array<double, 4> weighted_sums(int size) {
  std::array<double, 4> sums = {};
  const double area = static_cast<double>(ICON_SIZE * ICON_SIZE) / (size * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::uint32_t p = scaled_icon_argb(size, x, y);
      const double alpha = (p >> 24) / 255.0;
      sums[0] += area * alpha;
      for (int k = 0; k < 3; ++k) {
        sums[static_cast<std::size_t>(k + 1)] += area * alpha * (p >> (16 - 8 * k) & 0xffu);
      }
    }
  }
  return sums;
}

TEST(StoredImages, TheSmallerIconsKeepThePicturesCoverageAndColour) {
  // At 64 pixels the picture is itself.
  for (int y = 0; y < ICON_SIZE; ++y) {
    for (int x = 0; x < ICON_SIZE; ++x) {
      ASSERT_EQ(scaled_icon_argb(64, x, y), icon_argb(x, y)) << "at " << x << "," << y;
    }
  }
  // An area mean moves no weight: the sums agree up to the rounding of each
  // pixel (half a step of alpha, and of colour).
  const std::array<double, 4> full = weighted_sums(64);
  for (const int size : {16, 32, 48}) {
    const std::array<double, 4> small = weighted_sums(size);
    const double pixels = static_cast<double>(ICON_SIZE * ICON_SIZE);
    EXPECT_NEAR(small[0], full[0], pixels / 255.0) << size;
    for (std::size_t k = 1; k < 4; ++k) {
      EXPECT_NEAR(small[k] / small[0], full[k] / full[0], 1.0) << size << " component " << k;
    }
    // Columns wholly outside the calculator stay transparent, and its
    // middle stays opaque.
    EXPECT_EQ(scaled_icon_argb(size, 0, size / 2), 0u) << size;
    EXPECT_EQ(scaled_icon_argb(size, size / 2, size / 2) >> 24, 0xffu) << size;
  }
}

TEST(StoredImages, TheDesktopIconPropertyHoldsTheFourSizesInOrder) {
  NetIcon icon = {};
  fill_net_icon(icon);
  std::size_t at = 0;
  for (const int size : {16, 32, 48, 64}) {
    ASSERT_EQ(icon[at], static_cast<unsigned long>(size));
    ASSERT_EQ(icon[at + 1], static_cast<unsigned long>(size));
    at += 2;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        ASSERT_EQ(icon[at++], scaled_icon_argb(size, x, y)) << size << " at " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(at, icon.size());
}

}  // namespace
}  // namespace abacor::xlayer
