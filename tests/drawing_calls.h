// Test support for the display tests: the recording layer's calls as values
// that GoogleTest can compare and print, and the places of the buttons.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/calc.h"
#include "tests/recording_window.h"

namespace abacor::testing {

// Every kept call, oldest first; with a kind, only the calls of that kind.
inline std::vector<recording::Call> recorded_calls() {
  std::vector<recording::Call> calls;
  for (std::size_t i = 0; i < recording::call_count(); ++i) {
    calls.push_back(recording::call(i));
  }
  return calls;
}

inline std::vector<recording::Call> recorded_calls(recording::CallKind kind) {
  std::vector<recording::Call> calls;
  for (const recording::Call& c : recorded_calls()) {
    if (c.kind == kind) {
      calls.push_back(c);
    }
  }
  return calls;
}

// A fill_rect call.
struct Fill {
  int x, y, width, height, colour;
  bool operator==(const Fill&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Fill& f) {
  return os << "fill(" << f.x << ", " << f.y << ", " << f.width << " x " << f.height << ", colour "
            << f.colour << ")";
}

inline Fill as_fill(const recording::Call& c) { return {c.x, c.y, c.width, c.height, c.colour}; }

inline std::vector<Fill> recorded_fills() {
  std::vector<Fill> fills;
  for (const recording::Call& c : recorded_calls(recording::CALL_FILL_RECT)) {
    fills.push_back(as_fill(c));
  }
  return fills;
}

// A draw_text or draw_display_text call.
struct Text {
  std::string text;
  int x, y, window, font, colour;
  bool operator==(const Text&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Text& t) {
  return os << "text(\"" << t.text << "\" at " << t.x << ", " << t.y << ", window " << t.window
            << ", font " << t.font << ", colour " << t.colour << ")";
}

inline Text as_text(const recording::Call& c) {
  return {c.text, c.x, c.y, c.window, c.font, c.colour};
}

inline bool is_text(const recording::Call& c) {
  return c.kind == recording::CALL_DRAW_TEXT || c.kind == recording::CALL_DRAW_DISPLAY_TEXT;
}

inline std::vector<Text> recorded_texts() {
  std::vector<Text> texts;
  for (const recording::Call& c : recorded_calls()) {
    if (is_text(c)) {
      texts.push_back(as_text(c));
    }
  }
  return texts;
}

// A draw_line call, its end points in a fixed order so that the four sides of
// an outline compare equal whichever way round they were drawn.
struct Segment {
  int x1, y1, x2, y2;
  auto operator<=>(const Segment&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Segment& s) {
  return os << "line(" << s.x1 << ", " << s.y1 << " to " << s.x2 << ", " << s.y2 << ")";
}

inline Segment as_segment(const recording::Call& c) {
  Segment s{c.x, c.y, c.width, c.height};
  if (std::tie(s.x2, s.y2) < std::tie(s.x1, s.y1)) {
    s = {s.x2, s.y2, s.x1, s.y1};
  }
  return s;
}

// The four sides of the rectangle with corners (x1, y1) and (x2, y2), sorted.
inline std::vector<Segment> rectangle_sides(int x1, int y1, int x2, int y2) {
  std::vector<Segment> sides = {
      {x1, y1, x2, y1}, {x1, y2, x2, y2}, {x1, y1, x1, y2}, {x2, y1, x2, y2}};
  std::sort(sides.begin(), sides.end());
  return sides;
}

// The sides drawn by the given draw_line calls, sorted.
inline std::vector<Segment> drawn_sides(const std::vector<recording::Call>& lines) {
  std::vector<Segment> sides;
  for (const recording::Call& c : lines) {
    sides.push_back(as_segment(c));
  }
  std::sort(sides.begin(), sides.end());
  return sides;
}

// A point well inside the on-screen button at index, for pressing it.
struct Point {
  int x, y;
};

inline Point inside_button(int index) {
  const int row = index / 12;
  const int column = (index % 12) / 2;
  const int half = index % 2;
  return {49 * column + 30, 57 * row + (half == 0 ? 50 : 80)};
}

inline int current_button() { return 12 * calc.cur_row + 2 * calc.cur_column + calc.cur_half; }

}  // namespace abacor::testing
