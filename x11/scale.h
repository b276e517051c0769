// Whole-number scaling of everything the window-system layer draws.  The
// layers above work in the 309 x 387 coordinates of scale 1 and never learn
// of a scale: the layer multiplies positions and sizes on the way to the
// server and divides pointer positions on the way back.  This header holds
// the factor and the rules that need no server (the resources, the font
// choice, the display text's alignment, bitmap enlargement), free of X
// types so that unit tests check them; scale_setup.cpp asks the server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace abacor::xlayer {

constexpr int MAX_SCALE = 4;

// The desktop's idea of a screen at scale 1, in dots per inch.
constexpr double BASE_DPI = 96;

struct Scale {
  int factor;  // N, 1 to MAX_SCALE; 1 until read_scale has run
};

extern Scale scale;

// A length or position of the layer's interface, in the window's pixels.
inline int scaled(int v) { return v * scale.factor; }

// A window position as the layers above see it: rounded down, so that a
// pointer left of or above the window stays outside it.
constexpr int unscaled(int v, int factor) {
  return v >= 0 ? v / factor : -((-v + factor - 1) / factor);
}
inline int unscaled(int v) { return unscaled(v, scale.factor); }

// What the "Scale" and "Xft.dpi" resources give.
struct ScaleSource {
  int factor;          // 1 to MAX_SCALE
  bool scale_refused;  // "Scale" was set to something other than 1 to 4
  bool dpi_refused;    // "Xft.dpi" was consulted, set, and not a positive number
};

// The factor from the two resource values (null when not set): Scale when it
// is a whole number 1 to 4; else Xft.dpi / 96 rounded, at least 1 and at most
// MAX_SCALE, when it is a positive number; else 1.  Xft.dpi is consulted only
// when Scale gives no factor.
ScaleSource scale_from_resources(const char* scale_value, const char* dpi_value);

// One text font of the layer, as a family to look for at other sizes.
struct FontFace {
  const char* pattern;  // XLFD pattern of the family, weight, slant and charset
  int pixel_size;       // the scale-1 font's
  int average_width;    // the scale-1 font's, in tenths of a pixel
};

constexpr std::size_t FONT_NAME_SIZE = 256;

// The best font so far among the names a server listed for a face, at the
// target size N times the face's.  At scales 1 and 2: a bitmap of exactly
// that size, else the largest smaller bitmap, else the server's scaled
// version of a scalable name.  At LARGE_SCALE and above, where a stock
// server's bitmaps end far below the target, a smaller bitmap is taken only
// when it is at least NEAR_ENOUGH_PERCENT of the target; otherwise the
// scaled font of exactly the target size comes first, and the smaller bitmap
// only when nothing is scalable.  The scaled font is the scale-1 font itself
// (the bitmap of the face's size and width) at the target size, so that the
// server enlarges the very glyphs scale 1 shows; without that bitmap in the
// list, the scalable name that sorts first.  Among bitmaps of one size the average
// width nearest N times the face's wins, then the narrower, then the name
// that sorts first, so the choice does not depend on the order of the list.
constexpr int LARGE_SCALE = 3;
constexpr int NEAR_ENOUGH_PERCENT = 85;
struct FontPick {
  int factor;                 // N
  int target_pixels;          // N times the face's pixel size
  int target_width;           // N times its average width
  std::string_view bitmap;    // the best bitmap so far, or empty
  int bitmap_pixels;          // its pixel size
  int bitmap_width;           // its average width
  std::string_view scalable;  // the first scalable name, or empty
  std::string_view base;      // the bitmap of the face's own size nearest its width, or empty
  int face_pixels;            // the face's pixel size
  int face_width;             // its average width
  int base_width;             // base's average width
};

FontPick start_font_pick(const FontFace& face, int factor);
// Takes one listed name into account.  The name must outlive the pick.
void consider_font(FontPick& pick, std::string_view name);
// Writes the chosen font's name into out; false when nothing was listed
// that can be used.
bool picked_font(const FontPick& pick, char (&out)[FONT_NAME_SIZE]);
// The advance of every character of the chosen font, in pixels, when it is a
// character-cell bitmap; 0 when not known.
int picked_cell_width(const FontPick& pick);

// The x of a text of length characters that the layers above place at x in
// cells of char_width, drawn at the factor in a font of cell_width (0: not
// known): it ends where the scale-1 text would end, scaled, so that a
// right-aligned text stays right-aligned.
int right_aligned_x(int x, int length, int char_width, int factor, int cell_width);

// X bitmap data of a bitmap enlarged by factor, each pixel a factor x factor
// block: rows of whole bytes, the leftmost pixel of a byte in its least
// significant bit.  is_set(x, y) gives the pixels of the width x height
// original.  Returns the bytes written, 0 when out is too small.
template <typename IsSet>
std::size_t enlarged_x_bitmap(int width, int height, int factor, IsSet is_set, char* out,
                              std::size_t out_size) {
  const auto row_bytes = static_cast<std::size_t>((width * factor + 7) / 8);
  const std::size_t size = row_bytes * static_cast<std::size_t>(height * factor);
  if (size > out_size) {
    return 0;
  }
  for (std::size_t i = 0; i < size; ++i) {
    out[i] = 0;
  }
  for (int y = 0; y < height * factor; ++y) {
    for (int x = 0; x < width * factor; ++x) {
      if (is_set(x / factor, y / factor)) {
        const std::size_t at =
            static_cast<std::size_t>(y) * row_bytes + static_cast<std::size_t>(x / 8);
        out[at] = static_cast<char>(static_cast<unsigned char>(out[at]) | 1u << (x % 8));
      }
    }
  }
  return size;
}

// The pixel at x, y of a square bitmap of 16-bit words, the leftmost pixel in
// the most significant bit (the stored images of images.h).
inline bool word_bitmap_pixel(const std::uint16_t* words, int size, int x, int y) {
  const auto i = static_cast<std::size_t>((y * size + x) / 16);
  return (words[i] >> (15 - (x % 16)) & 1u) != 0;
}

}  // namespace abacor::xlayer
