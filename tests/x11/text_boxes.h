// The places where the program draws its texts, and the boxes around what
// is drawn there, for the tests that compare a scaled picture with the
// scale-1 one.
#pragma once

#include <algorithm>
#include <vector>

#include "tests/x11/x_client.h"

namespace abacor::xtest {

struct Box {
  int x;
  int y;
  int width;
  int height;

  bool contains(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
};

// The places where the program draws text, each on a ground of one colour,
// in scale-1 pixels: the display value's line, the six indicators, and on
// every key the upper button's face above the lower button and the lower
// button's face.
inline std::vector<Box> text_areas() {
  std::vector<Box> areas = {{0, 0, 309, 18}};
  for (int i = 0; i < 6; ++i) areas.push_back({10 + 49 * i, 18, 49, 12});
  for (int row = 0; row < 6; ++row) {
    for (int column = 0; column < 6; ++column) {
      areas.push_back({key_left(column) + 2, key_top(row) + 2, 41, 24});
      areas.push_back(
          {lower_inside_x(column), lower_inside_y(row), LOWER_INSIDE_WIDTH, LOWER_INSIDE_HEIGHT});
    }
  }
  return areas;
}

// The smallest box around the black pixels (the texts' colour) of image
// inside area, in image's pixels; empty when there are none.
inline Box black_box(const RgbImage& image, const Box& area) {
  int left = area.x + area.width;
  int top = area.y + area.height;
  int right = area.x;
  int bottom = area.y;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      if (image.at(x, y) == PALETTE[13]) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
      }
    }
  }
  if (right <= left) return {0, 0, 0, 0};
  return {left, top, right - left, bottom - top};
}

inline Box scaled_box(const Box& b, int n) { return {b.x * n, b.y * n, b.width * n, b.height * n}; }

}  // namespace abacor::xtest
