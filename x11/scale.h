// Scaling of everything the window-system layer draws, by a factor from 1
// to 8 in eighths.  The layers above work in the 309 x 387 coordinates of
// scale 1 and never learn of a scale: the layer converts every edge on the
// way to the server (edge(), the one rounding) and every pointer position
// on the way back.  This header holds the factor and the rules that need no
// server (the resources, the font choice, the display text's alignment,
// bitmap enlargement), free of X types so that unit tests check them;
// scale_setup.cpp asks the server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace abacor::xlayer {

constexpr int MAX_SCALE = 8;
// The factor is kept in these steps, so that every position is an exact
// fraction and the same at every run.
constexpr int STEPS = 8;
constexpr int ONE = STEPS;  // scale 1, in steps
constexpr int MAX_STEPS = MAX_SCALE * STEPS;

// The desktop's idea of a screen at scale 1, in dots per inch.
constexpr double BASE_DPI = 96;

struct Scale {
  int steps;  // the factor times STEPS, ONE to MAX_STEPS; ONE until read_scale has run
};

extern Scale scale;

// Floor division, for coordinates left of or above the window.
constexpr int floor_div(long long a, int b) {
  return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b));
}

// The one rounding of the layer: a scale-1 edge (a position, or a position
// plus a size) in the window's pixels, to the nearest, halves up.  A shape
// from x to x + w covers edge(x) to edge(x + w), so that shapes that touch
// at scale 1 touch at every factor; at whole factors it is v times N.
constexpr int edge(int v, int steps) {
  return floor_div(static_cast<long long>(v) * steps + STEPS / 2, STEPS);
}
inline int scaled(int v) { return edge(v, scale.steps); }
// The size of the span x .. x + w.
inline int span(int x, int w) { return scaled(x + w) - scaled(x); }

// A window position as the layers above see it: the scale-1 pixel whose
// edges hold it, so that a pointer left of or above the window stays
// outside it.  The inverse of edge: the largest u with edge(u) <= v.
constexpr int unscaled(int v, int steps) {
  return floor_div(static_cast<long long>(v) * STEPS + STEPS / 2 - 1, steps);
}
inline int unscaled(int v) { return unscaled(v, scale.steps); }

// The whole part of the factor, at least 1: the pictures that are enlarged
// pixel by pixel (the pointers, the icons) are enlarged by it.
inline int whole_factor() { return scale.steps / STEPS; }
inline bool unscaled_drawing() { return scale.steps == ONE; }

// The largest factor, in steps, at which a scale-1 size of
// calculator_width x calculator_height fits into room_width x room_height;
// at least ONE, at most MAX_STEPS.
int fitting_steps(int calculator_width, int calculator_height, int room_width, int room_height);

// What the "Scale" and "Xft.dpi" resources give.
struct ScaleSource {
  int steps;           // ONE to MAX_STEPS
  bool scale_refused;  // "Scale" was set to something other than a number 1 to 8
  bool dpi_refused;    // "Xft.dpi" was consulted, set, and not a positive number
};

// The factor from the two resource values (null when not set): Scale when it
// is a number from 1 to 8 (decimals allowed); else Xft.dpi / 96, at least 1
// and at most MAX_SCALE, when it is a positive number; else 1.  Either is
// rounded to the nearest step.  Xft.dpi is consulted only when Scale gives
// no factor.
ScaleSource scale_from_resources(const char* scale_value, const char* dpi_value);

// One text font of the layer, as a family to look for at other sizes.
struct FontFace {
  const char* pattern;          // XLFD pattern of the bitmap family, weight, slant and charset
  int pixel_size;               // the scale-1 font's
  int average_width;            // the scale-1 font's, in tenths of a pixel
  const char* outline_pattern;  // XLFD pattern of outline fonts that may stand in; null: none
};

constexpr std::size_t FONT_NAME_SIZE = 256;

// The best font so far among the names a server listed for a face, at the
// target size: the face's pixel size converted by the factor (edge).  In
// this order: a bitmap of exactly that size and of about the target's
// average width (within 10 %, so that its letters have the scale-1 font's
// proportions); else an outline font at that
// size (a scalable name whose resolution is 0, not a bitmap family's, from
// the face's outline pattern, a Helvetica before another sans and any other
// after them); else the server's enlargement of the scale-1 font itself (the
// bitmap of the face's size and width) at the target size, or without it in
// the list of the scalable name that sorts first; else the largest smaller
// bitmap.  Among bitmaps of one size the average width nearest the target
// wins, then the narrower, then the name that sorts first, so the choice
// does not depend on the order of the list.
struct FontPick {
  int steps;                  // the factor, in steps
  int target_pixels;          // the face's pixel size at the factor
  int target_width;           // its average width at the factor
  std::string_view bitmap;    // the best bitmap of exactly the target size so far, or empty
  int bitmap_width;           // its average width
  std::string_view smaller;   // the largest smaller bitmap, or empty
  int smaller_pixels;         // its pixel size
  int smaller_width;          // its average width
  std::string_view outline;   // the best outline name, or empty
  int outline_rank;           // how much it is preferred: lower first
  std::string_view scalable;  // the first scalable name of a bitmap family, or empty
  std::string_view base;      // the bitmap of the face's own size nearest its width, or empty
  int face_pixels;            // the face's pixel size
  int face_width;             // its average width
  int base_width;             // base's average width
};

FontPick start_font_pick(const FontFace& face, int steps);
// Takes one listed name into account.  The name must outlive the pick.
void consider_font(FontPick& pick, std::string_view name);
// The same for a name listed for the face's outline pattern.
void consider_outline(FontPick& pick, std::string_view name);
// Writes the chosen font's name into out; false when nothing was listed
// that can be used.
bool picked_font(const FontPick& pick, char (&out)[FONT_NAME_SIZE]);
// The advance of every character of the chosen font, in pixels, when it is a
// character-cell bitmap; 0 when not known.
int picked_cell_width(const FontPick& pick);

// The x of a text of length characters that the layers above place at x in
// cells of char_width, drawn at the factor (in steps) in a font of
// cell_width (0: not known): it ends where the scale-1 text would end,
// converted, so that a right-aligned text stays right-aligned.
int right_aligned_x(int x, int length, int char_width, int steps, int cell_width);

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
