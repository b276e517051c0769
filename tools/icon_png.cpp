// abacor-icon-png: writes the calculator's window icon as a PNG for desktop
// menus (the hicolor theme's 64 x 64 apps icon).
//
// The picture is the same text picture the window layer builds its icon
// from (x11/calculator_icon.txt, compiled in through x11/images.h), so the
// two cannot drift apart.  The window icon is the picture's left 42 columns;
// here those columns stand centred on a transparent 64 x 64 square.
//
// Usage: abacor-icon-png OUTPUT.png
#include <png.h>

#include <array>
#include <cstdio>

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

constexpr auto LEFT = static_cast<std::size_t>((ICON_SIZE - COLOUR_ICON_WIDTH) / 2);

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s OUTPUT.png\n", argc > 0 ? argv[0] : "abacor-icon-png");
    return 2;
  }
  constexpr std::size_t CHANNELS = 4;  // red, green, blue, alpha
  constexpr auto SIDE = static_cast<std::size_t>(ICON_SIZE);
  std::array<unsigned char, SIDE * SIDE * CHANNELS> rgba{};  // transparent black
  for (int y = 0; y < ICON_SIZE; ++y) {
    for (int x = 0; x < COLOUR_ICON_WIDTH; ++x) {
      const Rgb& c = PALETTE_RGB[static_cast<std::size_t>(
          hex_value(picture_at(CALCULATOR_ICON_TEXT, ICON_SIZE, x, y)))];
      const std::size_t at =
          (static_cast<std::size_t>(y) * SIDE + LEFT + static_cast<std::size_t>(x)) * CHANNELS;
      rgba[at] = static_cast<unsigned char>(c.red);
      rgba[at + 1] = static_cast<unsigned char>(c.green);
      rgba[at + 2] = static_cast<unsigned char>(c.blue);
      rgba[at + 3] = 255;
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = ICON_SIZE;
  image.height = ICON_SIZE;
  image.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&image, argv[1], 0, rgba.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], image.message);
    return 1;
  }
  return 0;
}
