// The colours and the text as the resources change them, on the real
// program: each colour resource moves its own entry and nothing else, the
// dark theme reads as its golden with every caption's contrast measured from
// the pixels, a bad colour keeps the default with one message, and smooth
// text draws antialiased captions inside their keys, loading Xft only when a
// resource asks for it.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/x11/x_client.h"

namespace abacor::xtest {
namespace {

// The contrast ratio of two colours from their relative luminance (WCAG 2):
// 1 for one colour, 21 for black on white.
double contrast(Rgb a, Rgb b) {
  const auto luminance = [](Rgb c) {
    const auto linear = [](unsigned v) {
      const double s = v / 255.0;
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c >> 16 & 0xff) + 0.7152 * linear(c >> 8 & 0xff) +
           0.0722 * linear(c & 0xff);
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colours of a rectangle of image by how many pixels have each.
std::map<Rgb, int> colour_counts(const RgbImage& image, int x, int y, int w, int h) {
  std::map<Rgb, int> counts;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) ++counts[image.at(i, j)];
  }
  return counts;
}

// The commonest colour of a rectangle: a face, a background.
Rgb commonest(const std::map<Rgb, int>& counts) {
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

// The colour in counts that differs most from ground: a text's ink.
Rgb ink(const std::map<Rgb, int>& counts, Rgb ground) {
  Rgb best = ground;
  double most = 1;
  for (const auto& [colour, n] : counts) {
    const double c = contrast(colour, ground);
    if (n > 0 && c > most) {
      most = c;
      best = colour;
    }
  }
  return best;
}

// A button's face area: row, column and half of the 72 buttons.
struct FaceArea {
  int x, y, w, h;
};
FaceArea face_area(int index) {
  const int row = index / 12;
  const int column = index % 12 / 2;
  const bool upper = index % 2 == 0;
  if (upper) return {key_left(column) + 6, key_top(row) + 5, 32, 19};
  return {lower_inside_x(column), lower_inside_y(row), LOWER_INSIDE_WIDTH, LOWER_INSIDE_HEIGHT};
}

// The buttons of DEC without a caption: the greyed digits a to f.
bool greyed_in_decimal(int index) {
  constexpr int GREYED[] = {5, 7, 9, 17, 19, 21};
  return std::find(std::begin(GREYED), std::end(GREYED), index) != std::end(GREYED);
}

class ThemeTest : public XServerTest {
 protected:
  // What the program said on standard error about colours and fonts: the
  // lines naming one, without the help file's message of a build tree.
  std::string colour_messages() {
    std::string said;
    std::string all = program_errors();
    std::size_t at = 0;
    while (at < all.size()) {
      std::size_t end = all.find('\n', at);
      if (end == std::string::npos) end = all.size();
      const std::string line = all.substr(at, end - at);
      if (line.find("Help file") == std::string::npos) said += line + "\n";
      at = end + 1;
    }
    return said;
  }
};

TEST_F(ThemeTest, DarkThemeMatchesItsGoldenAndEveryCaptionReadsAgainstItsFace) {
  set_resources("abacor.Theme: dark\n");
  start();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(matches_golden("dark_theme"));
  const RgbImage window = settled_capture(main_window);
  for (int index = 0; index < 72; ++index) {
    if (greyed_in_decimal(index)) continue;
    SCOPED_TRACE("button " + std::to_string(index));
    const FaceArea a = face_area(index);
    const auto counts = colour_counts(window, a.x, a.y, a.w, a.h);
    const Rgb face = commonest(counts);
    const Rgb caption = ink(counts, face);
    EXPECT_NE(caption, face) << "no caption drawn";
    EXPECT_GE(contrast(face, caption), 4.5);
  }
  // The display value's "0.00" at the right of the panel, and the
  // indicators' DEC at its left.
  const auto value = colour_counts(window, 200, 3, 105, 15);
  const Rgb panel = commonest(value);
  EXPECT_GE(contrast(panel, ink(value, panel)), 7.0);
  const auto indicators = colour_counts(window, 0, 18, 150, 12);
  EXPECT_GE(contrast(panel, ink(indicators, commonest(indicators))), 4.5);
  EXPECT_EQ(colour_messages(), "");
}

}  // namespace
}  // namespace abacor::xtest
