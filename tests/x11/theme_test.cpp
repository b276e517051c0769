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

// One colour resource and where its entry shows: the rectangle of a window
// (opened by the keys) whose commonest colour it becomes (a ground), or in
// which it appears at all (an ink).
struct ColourCase {
  const char* resource;  // the line given to xrdb
  const char* keys;      // typed first: M the registers, Ctrl+B the bits, Ctrl+P the tape
  int which;             // 0 main, 1 registers, 2 bits, 3 tape
  int x, y, w, h;
  bool ground;
  Rgb colour;
};

constexpr Rgb PROBE = rgb(0xff, 0x00, 0xff);

// clang-format off
const ColourCase COLOUR_CASES[] = {
  // resource                                         keys    win  x    y    w    h   ground  colour
  {"abacor.background: #ff00ff",                      "",      0,   0,  100,   9,  40, true,  PROBE},
  {"Abacor*display.background: rgb:ff/00/ff",         "",      0,   0,    0, 309,  29, true,  PROBE},
  {"abacor.display.foreground: magenta",              "",      0, 200,    3, 105,  15, false, PROBE},
  {"Abacor.indicator.foreground: #ff00ff",            "",      0,   0,   18, 150,  12, false, PROBE},
  {"abacor.borderColor: #ff00ff",                     "",      0,  10,   45,   1,  40, true,  PROBE},
  {"Abacor*button.rimColor: #ff00ff",                 "",      0,  11,   42,   1,  40, true,  PROBE},
  // The 7 (a digit, lower) and EXCH (memory, upper): by class, by group, by instance.
  {"abacor.button.digit.background: #ff00ff",         "",      0, 115, 182,  30,  17, true,  PROBE},
  {"Abacor*button.background: #ff00ff",               "",      0, 16,   45,  32,  19, true,  PROBE},
  {"Abacor*button.foreground: #ff00ff",               "",      0, 115, 182,  30,  17, false, PROBE},
  {"abacor.button.memory.foreground: #ff00ff",        "",      0, 16,   45,  32,  19, false, PROBE},
  {"abacor.registers.background: #ff00ff",            "M",     1,   0,    0, 309, 200, true,  PROBE},
  {"Abacor*registers.foreground: #ff00ff",            "M",     1,   0,    0, 309, 200, false, PROBE},
  {"abacor.bits.background: #ff00ff",                 "\x02",  2,   0,    0, 309, 130, true,  PROBE},
  {"abacor.bits.foreground: #ff00ff",                 "\x02",  2,   0,    0, 309, 130, false, PROBE},
  {"abacor.tape.background: #ff00ff",                 "\x10",  3,   0,    0, 309, 387, true,  PROBE},
};
// clang-format on

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.resource; }

class ColourResourceTest : public ThemeTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourResourceTest, ChangesItsEntryByInstanceOrByClass) {
  {
    const ColourCase& c = GetParam();
    set_resources(std::string(c.resource) + "\n");
    start();
    ASSERT_FALSE(HasFatalFailure());
    Window w = main_window;
    if (c.which != 0) {
      ASSERT_TRUE(wait_for_indicators("DEC", "DEG", "FIX"));
      type(c.keys);
      const bool shown = c.which == 1   ? wait_for_register_window(true)
                         : c.which == 2 ? wait_for_bit_window(true)
                                        : wait_for_tape_window(true);
      ASSERT_TRUE(shown);
      w = c.which == 1 ? register_window : c.which == 2 ? bit_window : tape_window;
    }
    // The window's pictures until the entry shows, or for the wait's time.
    std::map<Rgb, int> counts;
    const auto shows = [&] {
      counts = colour_counts(capture(w), c.x, c.y, c.w, c.h);
      return c.ground ? commonest(counts) == c.colour : counts.count(c.colour) > 0;
    };
    EXPECT_TRUE(wait_for(shows)) << "commonest colour " << std::hex << commonest(counts);
    EXPECT_EQ(colour_messages(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Resources, ColourResourceTest, ::testing::ValuesIn(COLOUR_CASES));

// A theme's *background and *foreground name no program: they leave the
// calculator as it is, as does the light theme; a value that is no colour
// keeps the default and is named once.
struct KeptCase {
  const char* resources;
  const char* message;  // the one line on standard error, or ""
};
const KeptCase KEPT_CASES[] = {
    {"*background: #000000\n*foreground: #ffffff\n*Background: red\n", ""},
    {"abacor.Theme: light\n", ""},
    {"abacor.button.digit.background: nosuchcolour\n",
     "unknown colour \"nosuchcolour\" for button.digit.background"},
    {"abacor.display.foreground: #12345\n", "unknown colour \"#12345\" for display.foreground"},
    {"abacor.Theme: purple\n", "unknown theme \"purple\", using light"},
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.resources; }

class KeptLookTest : public ThemeTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptLookTest, SharedColoursAndBadValuesKeepTheDefaultLook) {
  {
    const KeptCase& c = GetParam();
    set_resources(c.resources);
    start();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(matches_golden("start_screen"));
    const std::string said = colour_messages();
    if (c.message[0] == '\0') {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(c.message), std::string::npos) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Resources, KeptLookTest, ::testing::ValuesIn(KEPT_CASES));

// The area of a button that a press repaints, where its caption must lie:
// an upper button's face, a lower one's inside its rim.
FaceArea caption_area(int index) {
  const int row = index / 12;
  const int column = index % 12 / 2;
  if (index % 2 == 0) return {key_left(column) + 6, key_top(row) + 5, 32, 19};
  return {lower_inside_x(column), lower_inside_y(row), LOWER_INSIDE_WIDTH, LOWER_INSIDE_HEIGHT};
}

// How a caption lies on its face: its ink's extent and how many colours it
// has, the face being the area's commonest colour.
struct CaptionInk {
  int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
  int colours = 0;
};
CaptionInk caption_ink(const RgbImage& image, const FaceArea& a) {
  const Rgb face = commonest(colour_counts(image, a.x, a.y, a.w, a.h));
  CaptionInk ink;
  std::map<Rgb, int> inks;
  for (int y = a.y; y < a.y + a.h; ++y) {
    for (int x = a.x; x < a.x + a.w; ++x) {
      if (image.at(x, y) == face) continue;
      ++inks[image.at(x, y)];
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  ink.colours = static_cast<int>(inks.size());
  return ink;
}

bool maps_smooth_text(const std::string& objects) {
  return objects.find("libXft") != std::string::npos ||
         objects.find("libfontconfig") != std::string::npos;
}

TEST_F(ThemeTest, WithoutFontResourcesNeitherXftNorFontconfigIsMapped) {
  set_resources("abacor.Theme: dark\nXTerm*renderFont: true\n*faceName: Mono\n");
  start();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(wait_for_icons());
  const std::string objects = mapped_objects();
  EXPECT_NE(objects.find("libX11"), std::string::npos) << objects;
  EXPECT_FALSE(maps_smooth_text(objects)) << objects;
}

// Smooth text as each resource asks for it; every caption is antialiased,
// centred on its key and inside its face, shrunk where it would not fit.
struct SmoothCase {
  const char* resources;
};
const SmoothCase SMOOTH_CASES[] = {
    {"abacor.renderFont: true\n"},
    {"Abacor.renderFont: 1\n"},  // the on-or-off words of every resource
    {"Abacor*faceName: DejaVu Sans\n"},
    {"abacor.faceName: DejaVu Sans Mono\nabacor.faceSize: 16\n"},
    {"abacor.renderFont: on\nabacor.Theme: dark\nabacor.displayFaceName: DejaVu Serif\n"
     "abacor.displayFaceSize: 30\n"},
};

void PrintTo(const SmoothCase& c, std::ostream* os) { *os << c.resources; }

class SmoothTextTest : public ThemeTest, public ::testing::WithParamInterface<SmoothCase> {};

TEST_P(SmoothTextTest, CaptionsAreAntialiasedCentredAndInsideTheirKeys) {
  set_resources(GetParam().resources);
  start();
  ASSERT_FALSE(HasFatalFailure());
  // The first frame is whole once the display's value is drawn: its ink is
  // the panel's last text to come.
  const auto value_drawn = [&] {
    const RgbImage now = capture(main_window);
    const auto counts = colour_counts(now, 150, 2, 155, 16);
    return counts.size() > 2;
  };
  ASSERT_TRUE(wait_for(value_drawn));
  const RgbImage window = settled_capture(main_window);
  for (int index = 0; index < 72; ++index) {
    if (greyed_in_decimal(index)) continue;
    SCOPED_TRACE("button " + std::to_string(index));
    const FaceArea a = caption_area(index);
    const CaptionInk ink = caption_ink(window, a);
    ASSERT_GE(ink.right, 0) << "no caption";
    EXPECT_GT(ink.colours, 2) << "the caption is not antialiased";
    EXPECT_GT(ink.left, a.x);
    EXPECT_LT(ink.right, a.x + a.w - 1);
    EXPECT_GT(ink.top, a.y);
    EXPECT_LT(ink.bottom, a.y + a.h - 1);
    const int key_middle = key_centre_x(index % 12 / 2);
    EXPECT_LE(std::abs((ink.left + ink.right + 1) / 2 - key_middle), 2) << "not centred";
  }
  // The display value "0.00" ends at the panel's right, antialiased.
  const auto value = colour_counts(window, 150, 2, 155, 16);
  EXPECT_GT(value.size(), 2U);
  EXPECT_TRUE(maps_smooth_text(mapped_objects()));
  EXPECT_EQ(colour_messages(), "");
}

INSTANTIATE_TEST_SUITE_P(Resources, SmoothTextTest, ::testing::ValuesIn(SMOOTH_CASES));

// Antialiased text drawn again in the ground's colour would leave its
// blended edges behind: after other values and indicators and back, the
// panel is the start's again, pixel for pixel, and so after the copy's
// feedback (a click on the display).
TEST_P(SmoothTextTest, ThePanelTakesBackItsStartAfterOtherTexts) {
  set_resources(GetParam().resources);
  start();
  ASSERT_FALSE(HasFatalFailure());
  const auto value_drawn = [&] {
    return colour_counts(capture(main_window), 150, 2, 155, 16).size() > 2;
  };
  ASSERT_TRUE(wait_for(value_drawn));
  const RgbImage started = crop(settled_capture(main_window), 0, 0, 309, 30);
  type("12345.678");
  type("H");
  type("\x7f");
  type("D");
  const auto panel_back = [&] {
    return compare_region(crop(capture(main_window), 0, 0, 309, 30), started, 0, 0, 309, 30)
        .empty();
  };
  EXPECT_TRUE(wait_for(panel_back))
      << compare_region(crop(capture(main_window), 0, 0, 309, 30), started, 0, 0, 309, 30);
}

}  // namespace
}  // namespace abacor::xtest
