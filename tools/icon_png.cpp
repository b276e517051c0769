// abacor-icon-png: writes the calculator's window icon as a PNG for desktop
// menus (the hicolor theme's 64 x 64 apps icon).
//
// The picture is the same text picture the window layer builds its icon
// from (x11/calculator_icon.txt, compiled in through x11/images.h), so the
// two cannot drift apart.  The window icon is the picture's left 42 columns;
// here those columns stand centred on a transparent 64 x 64 square, the
// same square the window manager's ARGB icon is made from.
//
// Usage: abacor-icon-png OUTPUT.png
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>

#include "x11/images.h"

namespace {

using abacor::xlayer::icon_argb;
using abacor::xlayer::ICON_SIZE;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s OUTPUT.png\n", argc > 0 ? argv[0] : "abacor-icon-png");
    return 2;
  }
  constexpr std::size_t CHANNELS = 4;  // red, green, blue, alpha
  constexpr auto SIDE = static_cast<std::size_t>(ICON_SIZE);
  std::array<unsigned char, SIDE * SIDE * CHANNELS> rgba{};
  for (int y = 0; y < ICON_SIZE; ++y) {
    for (int x = 0; x < ICON_SIZE; ++x) {
      const std::uint32_t argb = icon_argb(x, y);
      const std::size_t at =
          (static_cast<std::size_t>(y) * SIDE + static_cast<std::size_t>(x)) * CHANNELS;
      rgba[at] = static_cast<unsigned char>(argb >> 16);
      rgba[at + 1] = static_cast<unsigned char>(argb >> 8);
      rgba[at + 2] = static_cast<unsigned char>(argb);
      rgba[at + 3] = static_cast<unsigned char>(argb >> 24);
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
