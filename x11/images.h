// The icon and cursor images, read at compile time from the text pictures
// x11/calculator_icon.txt and x11/help_cursor.txt: rows of characters, the
// icon's hex digits (palette indices), the cursor's '#' set and '.' clear.
// They become 16-bit words, row after row, the leftmost pixel in the most
// significant bit (bitmaps) or the high byte (the colour image), and the ARGB
// icons that desktops and the installed icon file are given.  No X header
// is needed here, so the tests can check the images too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "x11/palette.h"
#include "x11_pictures.h"

namespace abacor::xlayer {

constexpr int ICON_SIZE = 64;          // the stored icons are 64 x 64
constexpr int COLOUR_ICON_WIDTH = 42;  // the calculator fills the left 42 columns
constexpr int CURSOR_SIZE = 16;
constexpr int ICON_BLACK = 13;  // the index that is set in the monochrome icon

using ColourIcon = std::array<std::uint16_t, ICON_SIZE * ICON_SIZE / 2>;
using MonoIcon = std::array<std::uint16_t, ICON_SIZE * ICON_SIZE / 16>;
using CursorBitmap = std::array<std::uint16_t, CURSOR_SIZE>;

// The palette index of a picture character, or -1.
constexpr int hex_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// True when text is exactly height lines of width characters, each line
// ended by a newline, every character accepted by valid.
template <typename Valid>
constexpr bool picture_well_formed(const char* text, int width, int height, Valid valid) {
  int row = 0;
  int column = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      if (column != width) return false;
      ++row;
      column = 0;
    } else {
      if (!valid(*p) || column >= width) return false;
      ++column;
    }
  }
  return row == height && column == 0;
}

// The character at x, y of a well-formed picture of the given width.
constexpr char picture_at(const char* text, int width, int x, int y) {
  return text[y * (width + 1) + x];
}

constexpr bool icon_char(char ch) { return hex_value(ch) >= 0; }
constexpr bool cursor_char(char ch) { return ch == '#' || ch == '.'; }

static_assert(picture_well_formed(CALCULATOR_ICON_TEXT, ICON_SIZE, ICON_SIZE, icon_char),
              "calculator_icon.txt must be 64 lines of 64 hex digits");
static_assert(picture_well_formed(HELP_CURSOR_TEXT, CURSOR_SIZE, CURSOR_SIZE, cursor_char),
              "help_cursor.txt must be 16 lines of 16 '#' or '.'");

// Two colour indices per word, the left pixel in the high byte.
constexpr ColourIcon colour_icon_words(const char* text) {
  ColourIcon words{};
  for (int y = 0; y < ICON_SIZE; ++y) {
    for (int x = 0; x < ICON_SIZE; x += 2) {
      const int left = hex_value(picture_at(text, ICON_SIZE, x, y));
      const int right = hex_value(picture_at(text, ICON_SIZE, x + 1, y));
      words[static_cast<std::size_t>(y * ICON_SIZE / 2 + x / 2)] =
          static_cast<std::uint16_t>(left << 8 | right);
    }
  }
  return words;
}

// Sixteen pixels a word, the leftmost in the most significant bit; a pixel is
// set where is_set says so.
template <std::size_t N, typename IsSet>
constexpr std::array<std::uint16_t, N> bitmap_words(const char* text, int size, IsSet is_set) {
  std::array<std::uint16_t, N> words{};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (is_set(picture_at(text, size, x, y))) {
        const auto i = static_cast<std::size_t>((y * size + x) / 16);
        words[i] = static_cast<std::uint16_t>(words[i] | 0x8000u >> (x % 16));
      }
    }
  }
  return words;
}

constexpr bool icon_black(char ch) { return hex_value(ch) == ICON_BLACK; }
constexpr bool cursor_set(char ch) { return ch == '#'; }

inline constexpr ColourIcon COLOUR_ICON = colour_icon_words(CALCULATOR_ICON_TEXT);
inline constexpr MonoIcon MONO_ICON =
    bitmap_words<MonoIcon{}.size()>(CALCULATOR_ICON_TEXT, ICON_SIZE, icon_black);
inline constexpr CursorBitmap HELP_CURSOR =
    bitmap_words<CursorBitmap{}.size()>(HELP_CURSOR_TEXT, CURSOR_SIZE, cursor_set);

// Entry i is i with its eight bits in reverse order.
constexpr std::array<unsigned char, 256> REVERSED_BITS = [] {
  std::array<unsigned char, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned r = 0;
    for (unsigned b = 0; b < 8; ++b) {
      r |= (i >> b & 1u) << (7 - b);
    }
    table[i] = static_cast<unsigned char>(r);
  }
  return table;
}();

// X bitmap order: the leftmost pixel of a byte in its least significant bit,
// a row's bytes from left to right; so each word gives its high byte, then
// its low byte, both reversed.
template <std::size_t N>
constexpr std::array<char, 2 * N> x_bitmap(const std::array<std::uint16_t, N>& words) {
  std::array<char, 2 * N> bytes{};
  for (std::size_t i = 0; i < N; ++i) {
    bytes[2 * i] = static_cast<char>(REVERSED_BITS[words[i] >> 8]);
    bytes[2 * i + 1] = static_cast<char>(REVERSED_BITS[words[i] & 0xffu]);
  }
  return bytes;
}

// ---- The icon as desktops take it: ARGB images of several sizes ----

// The square picture has the calculator's columns in its middle; the rest
// is transparent.
constexpr int ICON_SQUARE_LEFT = (ICON_SIZE - COLOUR_ICON_WIDTH) / 2;

// The pixel at x, y of the 64 x 64 square as 0xAARRGGBB.
constexpr std::uint32_t icon_argb(int x, int y) {
  const int column = x - ICON_SQUARE_LEFT;
  if (column < 0 || column >= COLOUR_ICON_WIDTH) {
    return 0;
  }
  const Rgb& c = PALETTE_RGB[static_cast<std::size_t>(
      hex_value(picture_at(CALCULATOR_ICON_TEXT, ICON_SIZE, column, y)))];
  return 0xff000000u | static_cast<std::uint32_t>(c.red) << 16 |
         static_cast<std::uint32_t>(c.green) << 8 | static_cast<std::uint32_t>(c.blue);
}

// The square pixel under the centre of pixel i of a row or column of size.
constexpr int square_pixel(int i, int size) { return (2 * i + 1) * ICON_SIZE / (2 * size); }

// How much pixel i of a row of size covers of square pixel j: on a scale
// where pixel i spans [i * ICON_SIZE, (i + 1) * ICON_SIZE) and square pixel
// j spans [j * size, (j + 1) * size), the length of their overlap.  A
// pixel's overlaps add up to ICON_SIZE.
constexpr int coverage(int i, int j, int size) {
  const int low = i * ICON_SIZE > j * size ? i * ICON_SIZE : j * size;
  const int high = (i + 1) * ICON_SIZE < (j + 1) * size ? (i + 1) * ICON_SIZE : (j + 1) * size;
  return high > low ? high - low : 0;
}

// The pixel at x, y of the square shrunk to size x size by an area filter:
// each pixel is the mean of the square's pixels it covers, weighted by how
// much of each it covers, its colour weighted by their opacity too.  Small
// icons so keep every line and digit of the picture, greyed where it is
// thinner than a pixel, instead of dropping some of them whole.
constexpr std::uint32_t shrunk_icon_argb(int size, int x, int y) {
  std::uint64_t alpha = 0;
  std::array<std::uint64_t, 3> colour{};
  const int first_x = x * ICON_SIZE / size;
  const int first_y = y * ICON_SIZE / size;
  for (int j = first_y; j < ICON_SIZE && coverage(y, j, size) > 0; ++j) {
    for (int i = first_x; i < ICON_SIZE && coverage(x, i, size) > 0; ++i) {
      const std::uint32_t p = icon_argb(i, j);
      const auto weight =
          static_cast<std::uint64_t>(coverage(x, i, size) * coverage(y, j, size)) * (p >> 24);
      alpha += weight;
      for (std::size_t c = 0; c < 3; ++c) {
        colour[c] += weight * ((p >> (16 - 8 * c)) & 0xffu);
      }
    }
  }
  // The weights of one pixel add up to ICON_SIZE squared; means are rounded.
  constexpr std::uint64_t WHOLE = std::uint64_t{ICON_SIZE} * ICON_SIZE;
  const std::uint64_t a = (alpha + WHOLE / 2) / WHOLE;
  if (a == 0) {
    return 0;
  }
  std::uint32_t argb = static_cast<std::uint32_t>(a) << 24;
  for (std::size_t c = 0; c < 3; ++c) {
    argb |= static_cast<std::uint32_t>((colour[c] + alpha / 2) / alpha) << (16 - 8 * c);
  }
  return argb;
}

// The pixel at x, y of the square scaled to size x size: below its own
// size by the area filter, at it and above by whole pixels (the colour of
// the square pixel under its centre, so that larger sizes repeat pixels as
// blocks and no colour is mixed).  The installed icons and the window
// manager's icon are made by it alike.
constexpr std::uint32_t scaled_icon_argb(int size, int x, int y) {
  if (size < ICON_SIZE) {
    return shrunk_icon_argb(size, x, y);
  }
  return icon_argb(square_pixel(x, size), square_pixel(y, size));
}

// The sizes desktops are offered, smallest first.
constexpr std::array<int, 4> NET_ICON_SIZES = {16, 32, 48, 64};

constexpr std::size_t net_icon_length() {
  std::size_t words = 0;
  for (int size : NET_ICON_SIZES) {
    words += 2 + static_cast<std::size_t>(size * size);
  }
  return words;
}

// The window manager's icon property: for each size its width, its height
// and its pixels row by row.  The words are longs because Xlib takes the
// data of a 32-bit property as longs, whatever their width.
using NetIcon = std::array<unsigned long, net_icon_length()>;

constexpr NetIcon net_icon() {
  NetIcon words{};
  std::size_t at = 0;
  for (int size : NET_ICON_SIZES) {
    words[at++] = static_cast<unsigned long>(size);
    words[at++] = static_cast<unsigned long>(size);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        words[at++] = scaled_icon_argb(size, x, y);
      }
    }
  }
  return words;
}

// Made once, when first asked for: the area filter is too long a
// computation for every compiler's constant evaluation.
inline const NetIcon& net_icon_words() {
  static const NetIcon words = net_icon();
  return words;
}

}  // namespace abacor::xlayer
