// abacor-icon-png: writes the calculator's window icon as a PNG of one of the
// hicolor theme's sizes for desktop menus.
//
// The picture is the same text picture the window layer builds its icon
// from (x11/calculator_icon.txt, compiled in through x11/images.h), so the
// two cannot drift apart.  The window icon is the picture's left 42 columns;
// here those columns stand centred on a transparent 64 x 64 square, which is
// scaled to the size asked for by whole pixels: every pixel written takes the
// colour of the one square pixel under its centre, so 128 and 256 repeat each
// pixel as a block, smaller sizes leave pixels out, and no colour is mixed.
//
// Usage: abacor-icon-png SIZE OUTPUT.png
#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "x11/images.h"
#include "x11/palette.h"

namespace {

using abacor::xlayer::CALCULATOR_ICON_TEXT;
using abacor::xlayer::COLOUR_ICON_WIDTH;
using abacor::xlayer::hex_value;
using abacor::xlayer::ICON_SIZE;
using abacor::xlayer::PALETTE_RGB;
using abacor::xlayer::picture_at;
using abacor::xlayer::Rgb;

constexpr int LEFT = (ICON_SIZE - COLOUR_ICON_WIDTH) / 2;
constexpr int MAX_SIZE = 256;
constexpr std::size_t CHANNELS = 4;  // red, green, blue, alpha

// The square pixel under the centre of pixel i of a row or column of size.
constexpr int square_pixel(int i, int size) { return (2 * i + 1) * ICON_SIZE / (2 * size); }

std::array<unsigned char, std::size_t{MAX_SIZE} * MAX_SIZE * CHANNELS> rgba{};  // transparent black

// The size named by text, or 0 when it is no whole number from 1 to MAX_SIZE.
int parse_size(const char* text) {
  char* end = nullptr;
  const long size = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && size >= 1 && size <= MAX_SIZE ? static_cast<int>(size) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* name = argc > 0 ? argv[0] : "abacor-icon-png";
  const int size = argc == 3 ? parse_size(argv[1]) : 0;
  if (size == 0) {
    std::fprintf(stderr, "Usage: %s SIZE OUTPUT.png (SIZE from 1 to %d)\n", name, MAX_SIZE);
    return 2;
  }
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int column = square_pixel(x, size) - LEFT;
      if (column < 0 || column >= COLOUR_ICON_WIDTH) continue;
      const Rgb& c = PALETTE_RGB[static_cast<std::size_t>(
          hex_value(picture_at(CALCULATOR_ICON_TEXT, ICON_SIZE, column, square_pixel(y, size))))];
      const auto at = static_cast<std::size_t>(y * size + x) * CHANNELS;
      rgba[at] = static_cast<unsigned char>(c.red);
      rgba[at + 1] = static_cast<unsigned char>(c.green);
      rgba[at + 2] = static_cast<unsigned char>(c.blue);
      rgba[at + 3] = 255;
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&image, argv[2], 0, rgba.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "%s: %s: %s\n", name, argv[2], image.message);
    return 1;
  }
  return 0;
}
