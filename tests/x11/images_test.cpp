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

// The property's layout: each size's width and height, then its pixels;
// at 64 the pixels are the square itself.  (The smaller sizes are compared
// with the installed icons in desktop_test.cpp.)
TEST(StoredImages, TheDesktopIconPropertyHoldsTheFourSizesInOrder) {
  const NetIcon& icon = net_icon_words();
  std::size_t at = 0;
  for (const int size : {16, 32, 48, 64}) {
    ASSERT_EQ(icon[at], static_cast<unsigned long>(size));
    ASSERT_EQ(icon[at + 1], static_cast<unsigned long>(size));
    at += 2 + static_cast<std::size_t>(size * size);
  }
  EXPECT_EQ(at, icon.size());
  const std::size_t square = icon.size() - static_cast<std::size_t>(ICON_SIZE) * ICON_SIZE;
  for (int y = 0; y < ICON_SIZE; ++y) {
    for (int x = 0; x < ICON_SIZE; ++x) {
      ASSERT_EQ(icon[square + static_cast<std::size_t>(y * ICON_SIZE + x)], icon_argb(x, y))
          << "at " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace abacor::xlayer
