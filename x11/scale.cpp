// The scale's rules that need no server (see scale.h): the factor from the
// resources, the font choice among listed names, the display text's place.
// Nothing here includes an X header.
#include "x11/scale.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace abacor::xlayer {

Scale scale = {1};

namespace {

bool blank(char ch) { return ch == ' ' || ch == '\t'; }

// True when nothing but blanks follows end.
bool only_blanks(const char* end) {
  while (blank(*end)) {
    ++end;
  }
  return *end == '\0';
}

// The Scale resource's factor, or 0 when the value is not a whole number
// from 1 to MAX_SCALE.
int factor_of(const char* value) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(value, &end, 10);
  if (end == value || errno != 0 || !only_blanks(end) || n < 1 || n > MAX_SCALE) {
    return 0;
  }
  return static_cast<int>(n);
}

// The Xft.dpi resource's factor, or 0 when the value is not a positive
// number.  A number too large for a double (1e999) is not one.
int dpi_factor_of(const char* value) {
  char* end = nullptr;
  errno = 0;
  const double dpi = std::strtod(value, &end);
  if (end == value || errno != 0 || !only_blanks(end) || !std::isfinite(dpi) || dpi <= 0) {
    return 0;
  }
  // Above MAX_SCALE times the base the quotient is only clamped; comparing
  // first keeps a huge value out of the rounding.
  if (dpi >= BASE_DPI * MAX_SCALE) {
    return MAX_SCALE;
  }
  return std::max(1, static_cast<int>(std::lround(dpi / BASE_DPI)));
}

// XLFD fields, counted from 1: -FOUNDRY-FAMILY-WEIGHT-SLANT-SETWIDTH-
// ADDSTYLE-PIXELS-POINTS-RESX-RESY-SPACING-AVERAGE-REGISTRY-ENCODING.
constexpr int XLFD_FIELDS = 14;
constexpr int PIXELS_FIELD = 7;
constexpr int POINTS_FIELD = 8;
constexpr int SPACING_FIELD = 11;
constexpr int AVERAGE_FIELD = 12;

// Field number field of an XLFD name, or an empty view when the name has
// fewer fields.
std::string_view xlfd_field(std::string_view name, int field) {
  if (name.empty() || name[0] != '-') {
    return {};
  }
  std::size_t start = 1;
  for (int f = 1; f < field; ++f) {
    const std::size_t dash = name.find('-', start);
    if (dash == std::string_view::npos) {
      return {};
    }
    start = dash + 1;
  }
  const std::size_t end = std::min(name.find('-', start), name.size());
  // Not substr: its range check would link the C++ runtime into the program,
  // and start is inside the name already.
  return {name.data() + start, end - start};
}

bool well_formed(std::string_view name) {
  return static_cast<std::size_t>(std::count(name.begin(), name.end(), '-')) == XLFD_FIELDS &&
         name.size() < FONT_NAME_SIZE;
}

// A field of decimal digits as a number, or -1.
int number_field(std::string_view name, int field) {
  const std::string_view text = xlfd_field(name, field);
  if (text.empty() || text.size() > 6) {
    return -1;
  }
  int n = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') {
      return -1;
    }
    n = n * 10 + (ch - '0');
  }
  return n;
}

// Whether a bitmap of pixels and width is better for pick than its current one.
bool better_bitmap(const FontPick& pick, std::string_view name, int pixels, int width) {
  if (pick.bitmap.empty()) {
    return true;
  }
  if (pixels != pick.bitmap_pixels) {
    return pixels > pick.bitmap_pixels;
  }
  const int off = std::abs(width - pick.target_width);
  const int current_off = std::abs(pick.bitmap_width - pick.target_width);
  if (off != current_off) {
    return off < current_off;
  }
  if (width != pick.bitmap_width) {
    return width < pick.bitmap_width;
  }
  return name < pick.bitmap;
}

// Whether the pick's bitmap is its choice rather than the scalable name.
bool bitmap_chosen(const FontPick& pick) {
  if (pick.bitmap.empty()) {
    return false;
  }
  if (pick.factor < LARGE_SCALE || pick.scalable.empty() ||
      pick.bitmap_pixels == pick.target_pixels) {
    return true;
  }
  return pick.bitmap_pixels * 100 >= pick.target_pixels * NEAR_ENOUGH_PERCENT;
}

}  // namespace

ScaleSource scale_from_resources(const char* scale_value, const char* dpi_value) {
  ScaleSource source = {1, false, false};
  if (scale_value != nullptr) {
    const int n = factor_of(scale_value);
    if (n != 0) {
      source.factor = n;
      return source;
    }
    source.scale_refused = true;
  }
  if (dpi_value != nullptr) {
    const int n = dpi_factor_of(dpi_value);
    if (n != 0) {
      source.factor = n;
    } else {
      source.dpi_refused = true;
    }
  }
  return source;
}

FontPick start_font_pick(const FontFace& face, int factor) {
  FontPick pick = {};
  pick.factor = factor;
  pick.face_pixels = face.pixel_size;
  pick.face_width = face.average_width;
  pick.target_pixels = face.pixel_size * factor;
  pick.target_width = face.average_width * factor;
  return pick;
}

void consider_font(FontPick& pick, std::string_view name) {
  if (!well_formed(name)) {
    return;
  }
  const int pixels = number_field(name, PIXELS_FIELD);
  const int width = number_field(name, AVERAGE_FIELD);
  if (pixels == 0 && width == 0 && number_field(name, POINTS_FIELD) == 0) {
    // A scalable name: the server makes any size of it.
    if (pick.scalable.empty() || name < pick.scalable) {
      pick.scalable = name;
    }
    return;
  }
  // A bitmap font has its size and width; a listed size with no width is an
  // instance the server scaled itself and is no better than the scalable name.
  if (pixels <= 0 || width <= 0 || pixels > pick.target_pixels) {
    return;
  }
  if (pixels == pick.face_pixels) {
    const int off = std::abs(width - pick.face_width);
    const int base_off = std::abs(pick.base_width - pick.face_width);
    if (pick.base.empty() || off < base_off ||
        (off == base_off &&
         (width < pick.base_width || (width == pick.base_width && name < pick.base)))) {
      pick.base = name;
      pick.base_width = width;
    }
  }
  if (better_bitmap(pick, name, pixels, width)) {
    pick.bitmap = name;
    pick.bitmap_pixels = pixels;
    pick.bitmap_width = width;
  }
}

bool picked_font(const FontPick& pick, char (&out)[FONT_NAME_SIZE]) {
  if (bitmap_chosen(pick)) {
    std::snprintf(out, sizeof out, "%.*s", static_cast<int>(pick.bitmap.size()),
                  pick.bitmap.data());
    return true;
  }
  if (pick.scalable.empty()) {
    return false;
  }
  // The name with the target's pixel size; its point size and average width
  // 0, for the server to work out.  At the large scales it is the scale-1
  // font's own name.
  const std::string_view name =
      pick.factor >= LARGE_SCALE && !pick.base.empty() ? pick.base : pick.scalable;
  const std::string_view pixels = xlfd_field(name, PIXELS_FIELD);
  const std::string_view points = xlfd_field(name, POINTS_FIELD);
  const std::string_view average = xlfd_field(name, AVERAGE_FIELD);
  const auto at = [&](std::string_view field) {
    return static_cast<std::size_t>(field.data() - name.data());
  };
  const std::size_t middle = at(points) + points.size();
  const std::size_t rest = at(average) + average.size();
  const int written =
      std::snprintf(out, sizeof out, "%.*s%d-0%.*s0%.*s", static_cast<int>(at(pixels)), name.data(),
                    pick.target_pixels, static_cast<int>(at(average) - middle),
                    name.data() + middle, static_cast<int>(name.size() - rest), name.data() + rest);
  return written > 0 && static_cast<std::size_t>(written) < sizeof out;
}

int picked_cell_width(const FontPick& pick) {
  if (!bitmap_chosen(pick)) {
    return 0;
  }
  const std::string_view spacing = xlfd_field(pick.bitmap, SPACING_FIELD);
  // Character-cell and monospaced fonts give every character the average
  // width.
  const bool one_width = spacing == "c" || spacing == "C" || spacing == "m" || spacing == "M";
  if (!one_width || pick.bitmap_width % 10 != 0) {
    return 0;
  }
  return pick.bitmap_width / 10;
}

int right_aligned_x(int x, int length, int char_width, int factor, int cell_width) {
  if (cell_width <= 0) {
    return x * factor;
  }
  return (x + length * char_width) * factor - length * cell_width;
}

}  // namespace abacor::xlayer
