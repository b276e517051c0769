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

Scale scale = {ONE};

namespace {

bool blank(char ch) { return ch == ' ' || ch == '\t'; }

// True when nothing but blanks follows end.
bool only_blanks(const char* end) {
  while (blank(*end)) {
    ++end;
  }
  return *end == '\0';
}

// A number of steps from a factor, rounded to the nearest step; 0 when the
// factor is outside 1 to MAX_SCALE.  Comparing first keeps a huge value out
// of the rounding.
int steps_of(double factor) {
  if (!std::isfinite(factor) || factor < 1 || factor > MAX_SCALE) {
    return 0;
  }
  return std::clamp(static_cast<int>(std::lround(factor * STEPS)), ONE, MAX_STEPS);
}

// The Scale resource's factor in steps, or 0 when the value is not a number
// from 1 to MAX_SCALE.
int factor_of(const char* value) {
  char* end = nullptr;
  errno = 0;
  const double n = std::strtod(value, &end);
  // Only plain decimals: no hexadecimal, exponent, infinity or nan forms.
  for (const char* c = value; c != end; ++c) {
    if ((*c < '0' || *c > '9') && *c != '.' && *c != '+' && !blank(*c)) {
      return 0;
    }
  }
  if (end == value || errno != 0 || !only_blanks(end)) {
    return 0;
  }
  return steps_of(n);
}

// The Xft.dpi resource's factor in steps, or 0 when the value is not a
// positive number.  A number too large for a double (1e999) is not one.
int dpi_factor_of(const char* value) {
  char* end = nullptr;
  errno = 0;
  const double dpi = std::strtod(value, &end);
  if (end == value || errno != 0 || !only_blanks(end) || !std::isfinite(dpi) || dpi <= 0) {
    return 0;
  }
  if (dpi >= BASE_DPI * MAX_SCALE) {
    return MAX_STEPS;
  }
  return std::max(ONE, steps_of(std::max(1.0, dpi / BASE_DPI)));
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

// Whether a bitmap of width is a better one of its size than current.
bool better_width(int target, std::string_view name, int width, std::string_view current,
                  int current_width) {
  if (current.empty()) {
    return true;
  }
  const int off = std::abs(width - target);
  const int current_off = std::abs(current_width - target);
  if (off != current_off) {
    return off < current_off;
  }
  if (width != current_width) {
    return width < current_width;
  }
  return name < current;
}

constexpr int RESX_FIELD = 9;
// How far an exact size's average width may be from the target's.
constexpr int WIDTH_PERCENT = 10;
constexpr int RESY_FIELD = 10;
constexpr int FAMILY_FIELD = 2;

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// An outline family like the captions' Helvetica is preferred.
int outline_rank(std::string_view name) {
  const std::string_view family = xlfd_field(name, FAMILY_FIELD);
  if (contains(family, "helvetica")) {
    return 0;
  }
  return contains(family, "sans") ? 1 : 2;
}

// Whether the name's spacing gives every character one width.
bool cell_spacing(std::string_view name) {
  const std::string_view spacing = xlfd_field(name, SPACING_FIELD);
  return spacing == "c" || spacing == "C" || spacing == "m" || spacing == "M";
}

// A character-cell font's width at the target, in whole pixels (tenths).
int cell_width_at(const FontPick& pick) { return (pick.target_width + 5) / 10 * 10; }

// The name with the pixel size pixels, its point size 0, and its average
// width width (0: for the server to work out).
bool sized_name(std::string_view name, int pixels_wanted, int width, char (&out)[FONT_NAME_SIZE]) {
  const std::string_view pixels = xlfd_field(name, PIXELS_FIELD);
  const std::string_view points = xlfd_field(name, POINTS_FIELD);
  const std::string_view average = xlfd_field(name, AVERAGE_FIELD);
  const auto at = [&](std::string_view field) {
    return static_cast<std::size_t>(field.data() - name.data());
  };
  const std::size_t middle = at(points) + points.size();
  const std::size_t rest = at(average) + average.size();
  const int written = std::snprintf(
      out, sizeof out, "%.*s%d-0%.*s%d%.*s", static_cast<int>(at(pixels)), name.data(),
      pixels_wanted, static_cast<int>(at(average) - middle), name.data() + middle, width,
      static_cast<int>(name.size() - rest), name.data() + rest);
  return written > 0 && static_cast<std::size_t>(written) < sizeof out;
}

// Whether a bitmap of the face's size is a better scale-1 font than the
// pick's: the width nearest the face's, then of the scale-1 font's names the
// lowest resolution's (the server enlarges a 75-dpi name from the scale-1
// glyphs themselves), then the narrower, then the name that sorts first.
bool better_base(const FontPick& pick, std::string_view name, int width) {
  if (pick.base.empty()) {
    return true;
  }
  const int off = std::abs(width - pick.face_width);
  const int base_off = std::abs(pick.base_width - pick.face_width);
  if (off != base_off) {
    return off < base_off;
  }
  const int resolution = number_field(name, RESX_FIELD);
  const int base_resolution = number_field(pick.base, RESX_FIELD);
  if (resolution != base_resolution) {
    return resolution < base_resolution;
  }
  return better_width(pick.face_width, name, width, pick.base, pick.base_width);
}

bool scalable_name(std::string_view name) {
  return number_field(name, PIXELS_FIELD) == 0 && number_field(name, AVERAGE_FIELD) == 0 &&
         number_field(name, POINTS_FIELD) == 0;
}

// The bitmap the pick settles on when it has one: the exact size, else (only
// when nothing scalable is listed) the largest smaller one.
std::string_view chosen_bitmap(const FontPick& pick, int& width) {
  if (!pick.bitmap.empty()) {
    width = pick.bitmap_width;
    return pick.bitmap;
  }
  if (pick.outline.empty() && pick.scalable.empty()) {
    width = pick.smaller_width;
    return pick.smaller;
  }
  return {};
}

}  // namespace

int fitting_steps(int calculator_width, int calculator_height, int room_width, int room_height) {
  int steps = ONE;
  while (steps < MAX_STEPS && edge(calculator_width, steps + 1) <= room_width &&
         edge(calculator_height, steps + 1) <= room_height) {
    ++steps;
  }
  return steps;
}

ScaleSource scale_from_resources(const char* scale_value, const char* dpi_value) {
  ScaleSource source = {ONE, false, false};
  if (scale_value != nullptr) {
    const int n = factor_of(scale_value);
    if (n != 0) {
      source.steps = n;
      return source;
    }
    source.scale_refused = true;
  }
  if (dpi_value != nullptr) {
    const int n = dpi_factor_of(dpi_value);
    if (n != 0) {
      source.steps = n;
    } else {
      source.dpi_refused = true;
    }
  }
  return source;
}

FontPick start_font_pick(const FontFace& face, int steps) {
  FontPick pick = {};
  pick.steps = steps;
  pick.face_pixels = face.pixel_size;
  pick.face_width = face.average_width;
  pick.target_pixels = edge(face.pixel_size, steps);
  pick.target_width = edge(face.average_width, steps);
  return pick;
}

void consider_font(FontPick& pick, std::string_view name) {
  if (!well_formed(name)) {
    return;
  }
  const int pixels = number_field(name, PIXELS_FIELD);
  const int width = number_field(name, AVERAGE_FIELD);
  if (scalable_name(name)) {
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
  if (pixels == pick.face_pixels && better_base(pick, name, width)) {
    pick.base = name;
    pick.base_width = width;
  }
  // A bitmap of the size but of another width has glyphs of other
  // proportions than the scale-1 font's: taller or shorter letters.
  const bool near_width =
      std::abs(width - pick.target_width) * 100 <= pick.target_width * WIDTH_PERCENT;
  if (pixels == pick.target_pixels && near_width) {
    if (better_width(pick.target_width, name, width, pick.bitmap, pick.bitmap_width)) {
      pick.bitmap = name;
      pick.bitmap_width = width;
    }
    return;
  }
  if (pick.smaller.empty() || pixels > pick.smaller_pixels ||
      (pixels == pick.smaller_pixels &&
       better_width(pick.target_width, name, width, pick.smaller, pick.smaller_width))) {
    pick.smaller = name;
    pick.smaller_pixels = pixels;
    pick.smaller_width = width;
  }
}

void consider_outline(FontPick& pick, std::string_view name) {
  // A bitmap family's scalable name has the resolution of its bitmaps.
  if (!well_formed(name) || !scalable_name(name) || number_field(name, RESX_FIELD) != 0 ||
      number_field(name, RESY_FIELD) != 0) {
    return;
  }
  const int rank = outline_rank(name);
  if (pick.outline.empty() || rank < pick.outline_rank ||
      (rank == pick.outline_rank && name < pick.outline)) {
    pick.outline = name;
    pick.outline_rank = rank;
  }
}

bool picked_font(const FontPick& pick, char (&out)[FONT_NAME_SIZE]) {
  int width = 0;
  const std::string_view bitmap = chosen_bitmap(pick, width);
  if (!bitmap.empty()) {
    std::snprintf(out, sizeof out, "%.*s", static_cast<int>(bitmap.size()), bitmap.data());
    return true;
  }
  if (!pick.outline.empty()) {
    return sized_name(pick.outline, pick.target_pixels, 0, out);
  }
  // The server enlarges the very glyphs scale 1 shows; a character cell
  // keeps its proportions only when its width is given too.
  const std::string_view name = !pick.base.empty() ? pick.base : pick.scalable;
  return !name.empty() &&
         sized_name(name, pick.target_pixels, cell_spacing(name) ? cell_width_at(pick) : 0, out);
}

int picked_cell_width(const FontPick& pick) {
  int width = 0;
  const std::string_view bitmap = chosen_bitmap(pick, width);
  if (bitmap.empty()) {
    // An enlarged character cell has the width its name asks for.
    const std::string_view name = !pick.base.empty() ? pick.base : pick.scalable;
    return pick.outline.empty() && !name.empty() && cell_spacing(name) ? cell_width_at(pick) / 10
                                                                       : 0;
  }
  // Character-cell and monospaced fonts give every character the average
  // width.
  if (!cell_spacing(bitmap) || width % 10 != 0) {
    return 0;
  }
  return width / 10;
}

int right_aligned_x(int x, int length, int char_width, int steps, int cell_width) {
  if (cell_width <= 0) {
    return edge(x, steps);
  }
  return edge(x + length * char_width, steps) - length * cell_width;
}

}  // namespace abacor::xlayer
