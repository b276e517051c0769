// abacor-icon-png SIZE OUTPUT.png, or svg OUTPUT.svg: the window icon as a
// PNG of one of the hicolor theme's sizes, or as a scalable SVG.  The picture
// is the window layer's own (x11/calculator_icon.txt through x11/images.h),
// so the two cannot drift apart: its left 42 columns centred on a transparent
// 64 x 64 square, scaled as scaled_icon_argb does it (by whole pixels from 64
// up, with an area filter below), as the window manager's ARGB icon is.  The
// SVG is the square itself, one rectangle for each run of a colour in a row.
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// The square as SVG, in its own 64 x 64 units; crisp edges keep the
// pixels sharp at every size.
int write_svg(const char* name, const char* path) {
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) {
    std::perror(path);
    return 1;
  }
  using abacor::xlayer::ICON_SIZE;
  std::fprintf(out,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
               "viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\">\n",
               ICON_SIZE, ICON_SIZE, ICON_SIZE, ICON_SIZE);
  for (int y = 0; y < ICON_SIZE; ++y) {
    for (int x = 0; x < ICON_SIZE;) {
      const std::uint32_t argb = abacor::xlayer::icon_argb(x, y);
      int end = x + 1;
      while (end < ICON_SIZE && abacor::xlayer::icon_argb(end, y) == argb) {
        ++end;
      }
      if ((argb >> 24) != 0) {
        std::fprintf(out, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06x\"/>\n", x,
                     y, end - x, static_cast<unsigned>(argb & 0xFFFFFFU));
      }
      x = end;
    }
  }
  std::fprintf(out, "</svg>\n");
  if (std::fclose(out) != 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", name, path);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* name = argc > 0 ? argv[0] : "abacor-icon-png";
  if (argc == 3 && std::strcmp(argv[1], "svg") == 0) {
    return write_svg(name, argv[2]);
  }
  const int size = argc == 3 ? parse_size(argv[1]) : 0;
  if (size == 0) {
    std::fprintf(stderr, "Usage: %s SIZE OUTPUT.png (SIZE from 1 to %d) or %s svg OUTPUT.svg\n",
                 name, MAX_SIZE, name);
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
