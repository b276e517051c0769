// abacor-icon-png SIZE OUTPUT.png: the window icon as a PNG of one of the
// hicolor theme's sizes.  The picture is the window layer's own
// (x11/calculator_icon.txt through x11/images.h), so the two cannot drift
// apart: its left 42 columns centred on a transparent 64 x 64 square, scaled
// by whole pixels (each pixel takes the colour of the square's pixel under
// its centre), so that no colour is mixed.  The window manager's ARGB icon
// is the same square at the same scales.
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "x11/images.h"

namespace {

using abacor::xlayer::scaled_icon_argb;

constexpr int MAX_SIZE = 256;
constexpr std::size_t CHANNELS = 4;  // red, green, blue, alpha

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
      const std::uint32_t argb = scaled_icon_argb(size, x, y);
      const auto at = static_cast<std::size_t>(y * size + x) * CHANNELS;
      rgba[at] = static_cast<unsigned char>(argb >> 16);
      rgba[at + 1] = static_cast<unsigned char>(argb >> 8);
      rgba[at + 2] = static_cast<unsigned char>(argb);
      rgba[at + 3] = static_cast<unsigned char>(argb >> 24);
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
