// The program at factors that are not whole and in windows of any size, on a
// server with the outline fonts and no window manager: "Scale: 1.5" and
// "Xft.dpi: 144" give a window of 464 x 581 whose texts are 1.5 times their
// scale-1 heights; a golden at 1.5; "-g 700x900" draws the calculator at
// the largest factor that fits, centred on the background colour, and takes
// clicks there; a window resized (as a window manager does) is drawn again
// at the factor that fits, the same picture as a start at that factor; and
// back again, asking the server nothing new: the requests recorded show it.
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/x11/text_boxes.h"
#include "x11/scale.h"

namespace abacor::xtest {
namespace {

using xlayer::edge;

// A scale-1 box at a factor of steps eighths, from edge to edge.
Box box_at(const Box& b, int steps) {
  const int left = edge(b.x, steps);
  const int top = edge(b.y, steps);
  return {left, top, edge(b.x + b.width, steps) - left, edge(b.y + b.height, steps) - top};
}

// Texts lower than this at scale 1 are single marks (a minus, a point, a
// plus), whose proportions differ between the sizes of one family and
// between the bitmap and outline forms of a face.
constexpr int LETTER_HEIGHT = 8;

// The areas whose text at the factor is not within 10 % of the factor times
// its height at scale 1, described; empty when every one is.  The face is at
// origin_x, origin_y in scaled.
std::string heights_off(const RgbImage& one, const RgbImage& scaled, int steps, int origin_x = 0,
                        int origin_y = 0) {
  std::ostringstream off;
  int measured = 0;
  for (const Box& area : text_areas()) {
    const Box small = black_box(one, area);
    if (small.height < LETTER_HEIGHT) continue;
    ++measured;
    Box at = box_at(area, steps);
    at.x += origin_x;
    at.y += origin_y;
    const Box large = black_box(scaled, at);
    const double wanted = small.height * steps / 8.0;
    if (std::abs(large.height - wanted) > 0.1 * wanted) {
      off << " (" << area.x << "," << area.y << "): " << large.height << " pixels, not about "
          << wanted << ";";
    }
  }
  if (measured == 0) return "no text at scale 1";
  return off.str();
}

class ResizeTest : public XServerTest {
 protected:
  // The main window once its first frame is drawn: the display's "0.00" is
  // black somewhere in the value's line, whose place is given at scale 1.
  RgbImage first_frame(int steps, int origin_x = 0, int origin_y = 0) {
    Box value = box_at({200, 0, 109, 18}, steps);
    value.x += origin_x;
    value.y += origin_y;
    RgbImage image;
    EXPECT_TRUE(wait_for([&] {
      image = capture(main_window);
      return image.width >= value.x + value.width && image.height >= value.y + value.height &&
             black_box(image, value).height > 0;
    })) << "no first frame; "
        << program_errors();
    return settled_capture(main_window);
  }

  void quit() {
    type("q");
    ASSERT_EQ(wait_exit(), 0) << program_errors();
    main_window = register_window = 0;
    main_mapped = regs_mapped = false;
  }

  // Starts the program expecting the factor of steps eighths.
  void start_at(int steps, const StartOptions& options = {}) {
    scale_steps = steps;
    start(options);
  }

  RgbImage scale_one_start() {
    start_at(8, {.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
    RgbImage one = first_frame(8);
    quit();
    return one;
  }
};

struct FactorCase {
  const char* name;
  const char* resources;
  int steps;  // the factor the program starts at, in eighths
  unsigned width;
  unsigned height;
};

void PrintTo(const FactorCase& c, std::ostream* os) { *os << c.name; }

class FractionalFactorTest : public ResizeTest, public ::testing::WithParamInterface<FactorCase> {};

TEST_P(FractionalFactorTest, TheWindowHasTheFactorsSizeAndItsTextsGrowInProportion) {
  const FactorCase& c = GetParam();
  const RgbImage one = scale_one_start();
  if (HasFatalFailure()) return;

  set_resources(c.resources);
  start_at(c.steps, {.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  const RgbImage scaled = first_frame(c.steps);
  Geometry g;
  ASSERT_TRUE(geometry_of(main_window, g));
  EXPECT_EQ(g.width, c.width);
  EXPECT_EQ(g.height, c.height);
  EXPECT_EQ(heights_off(one, scaled, c.steps), "");
  // The register window follows the factor.
  type("M");
  ASSERT_TRUE(wait_for_register_window(true));
  ASSERT_TRUE(geometry_of(register_window, g));
  EXPECT_EQ(g.width, static_cast<unsigned>(edge(309, c.steps)));
  EXPECT_EQ(g.height, static_cast<unsigned>(edge(200, c.steps)));
  EXPECT_EQ(program_errors(), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Factors, FractionalFactorTest, ::testing::Values(
  FactorCase{"Scale1_5",  "abacor.Scale: 1.5\n", 12, 464, 581},
  FactorCase{"Dpi144",    "Xft.dpi: 144\n",      12, 464, 581},
  FactorCase{"Scale1_25", "abacor.Scale: 1.25\n", 10, 386, 484},
  FactorCase{"Dpi120",    "Xft.dpi: 120\n",      10, 386, 484},
  FactorCase{"Scale2_5",  "abacor.Scale: 2.5\n", 20, 773, 968}),
  [](const auto& test) { return std::string(test.param.name); });
// clang-format on

// The goldens are refreshed with ABACOR_UPDATE_GOLDEN=1 ctest --test-dir build -R Golden
TEST_F(ResizeTest, StartScreenAtOneAndAHalfMatchesTheGolden) {
  set_resources("abacor.Scale: 1.5\n");
  start_at(12, {.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  first_frame(12);
  EXPECT_TRUE(matches_golden("start_screen_scale1_5"));
  EXPECT_EQ(program_errors(), "");
}

// -g 700x900 is the window's size: the calculator at 2.25, the largest
// factor at which it fits (695 x 871), centred, the margins in the
// background colour, and a click at a button's centre acts on it.
TEST_F(ResizeTest, AGeometrysSizeIsTheWindowsAndTheCalculatorIsCentredInIt) {
  main_size = {700, 900};
  start({.args = {"-g", "700x900+10+10", "-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  constexpr int STEPS = 18;
  constexpr int ORIGIN_X = (700 - 695) / 2;
  constexpr int ORIGIN_Y = (900 - 871) / 2;
  const RgbImage image = first_frame(STEPS, ORIGIN_X, ORIGIN_Y);
  Geometry g;
  ASSERT_TRUE(geometry_of(main_window, g));
  EXPECT_EQ(g.width, 700u);
  EXPECT_EQ(g.height, 900u);
  EXPECT_EQ(g.x, 10);
  XSizeHints size = {};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(display, main_window, &size, &supplied), 0);
  EXPECT_NE(size.flags & USSize, 0);
  // Above, below, left and right of the calculator: the main window's grey.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {350, 0}, {350, ORIGIN_Y - 1}, {350, 899}, {0, 450}, {699, 450}}) {
    EXPECT_EQ(image.at(x, y), PALETTE[10]) << x << "," << y;
  }
  // The calculator's own top row is its white panel.
  EXPECT_EQ(image.at(350, ORIGIN_Y), PALETTE[0]);
  // 1 + 2 = by clicks at the scaled buttons' centres, through the origin.
  const auto at = [](int v, int origin) { return edge(v, STEPS) + origin; };
  click(at(key_centre_x(2), ORIGIN_X), at(lower_centre_y(4), ORIGIN_Y));
  click(at(key_centre_x(5), ORIGIN_X), at(lower_centre_y(5), ORIGIN_Y));
  click(at(key_centre_x(3), ORIGIN_X), at(lower_centre_y(4), ORIGIN_Y));
  click(at(key_centre_x(4), ORIGIN_X), at(lower_centre_y(5), ORIGIN_Y));
  const RgbImage clicked = settled_capture(main_window);
  EXPECT_NE(compare_region(clicked, image, 0, 0, 700, 900), "") << "the clicks changed nothing";
  // The same keys typed show the same picture: 2 + 1 = leaves 3.00 too.
  type("2+1=");
  EXPECT_TRUE(wait_for_image(main_window, clicked));
  EXPECT_EQ(program_errors(), "");
}

// A size below scale 1's is raised to it.
TEST_F(ResizeTest, AGeometrySmallerThanScaleOneGivesScaleOne) {
  set_resources("abacor.Geometry: 200x100\n");
  start();
  first_frame(8);
  Geometry g;
  ASSERT_TRUE(geometry_of(main_window, g));
  EXPECT_EQ(g.width, 309u);
  EXPECT_EQ(g.height, 387u);
}

// Resized as a window manager would, the window is drawn again at the
// factor that fits: at 2 it is the picture of a start with "Scale: 2", at
// 1.5 that of "Scale: 1.5"; back at 2 it is the same again, and the fonts
// of a factor seen before are not asked for again.
TEST_F(ResizeTest, AResizedWindowIsDrawnAtTheFactorThatFitsAsAStartThereWouldBe) {
  set_resources("abacor.Scale: 2\n");
  start_at(16, {.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  const RgbImage start_two = first_frame(16);
  quit();
  set_resources("abacor.Scale: 1.5\n");
  start_at(12, {.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  const RgbImage start_one_and_half = first_frame(12);
  quit();
  set_resources("abacor.Scale: 1\n");

  start_at(8, {.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  first_frame(8);
  const auto opened_fonts = [](const std::vector<RecordedRequest>& requests) {
    return std::count_if(requests.begin(), requests.end(),
                         [](const RecordedRequest& q) { return q.major == X_OpenFont; });
  };
  // The requests up to the frame's copy of the face into the window, and
  // those after it.
  const auto copy_at = [](const std::vector<RecordedRequest>& requests) {
    return std::find_if(requests.begin(), requests.end(),
                        [](const RecordedRequest& q) { return q.major == X_CopyArea; });
  };
  const auto before_copy = [&](const std::vector<RecordedRequest>& requests) {
    return std::vector<RecordedRequest>(requests.begin(), copy_at(requests));
  };
  const auto after_copy = [&](const std::vector<RecordedRequest>& requests) {
    return std::vector<RecordedRequest>(copy_at(requests), requests.end());
  };
  // Resizes the window as a window manager would; the requests until it
  // shows picture.
  const auto resize = [&](unsigned width, unsigned height, const RgbImage& picture,
                          const std::string& what, std::vector<RecordedRequest>& requests) {
    RequestRecording recording;
    ASSERT_TRUE(recording.start(display, display_name, main_window));
    XResizeWindow(display, main_window, width, height);
    XSync(display, False);
    EXPECT_TRUE(wait_for_image(main_window, picture)) << what;
    requests = recording.stop();
  };
  for (int round = 0; round < 2; ++round) {
    std::vector<RecordedRequest> two;
    resize(618, 774, start_two, "at 2, round " + std::to_string(round), two);
    if (HasFatalFailure()) return;
    std::vector<RecordedRequest> one_and_half;
    resize(464, 581, start_one_and_half, "at 1.5, round " + std::to_string(round), one_and_half);
    if (HasFatalFailure()) return;
    if (round == 0) {
      // The first factor other than 1 lists the server's fonts, asked
      // together: the one wait before the picture.  The new fonts' bounds
      // are asked only after the picture is sent, so nothing waits for
      // them; a second new factor waits for nothing.
      EXPECT_EQ(round_trips(before_copy(two)),
                (std::vector<int>{X_ListFonts, X_ListFonts, X_ListFonts}));
      EXPECT_EQ(round_trips(after_copy(two)),
                (std::vector<int>{X_QueryFont, X_QueryFont, X_QueryFont}));
      EXPECT_EQ(round_trips(before_copy(one_and_half)), std::vector<int>{});
      EXPECT_EQ(round_trips(after_copy(one_and_half)),
                (std::vector<int>{X_QueryFont, X_QueryFont, X_QueryFont}));
      EXPECT_EQ(opened_fonts(two), 3);
      EXPECT_EQ(opened_fonts(one_and_half), 3);
    } else {
      // A factor seen before asks the server nothing and opens no font.
      EXPECT_EQ(round_trips(two), std::vector<int>{});
      EXPECT_EQ(round_trips(one_and_half), std::vector<int>{});
      EXPECT_EQ(opened_fonts(two), 0);
      EXPECT_EQ(opened_fonts(one_and_half), 0);
    }
    // Each resize is one repaint: one copy of the face.
    EXPECT_EQ(std::count_if(two.begin(), two.end(),
                            [](const RecordedRequest& q) { return q.major == X_CopyArea; }),
              1);
  }
  EXPECT_EQ(program_errors(), "");
}

// The first frame at a new factor is drawn before its fonts' bounds are
// known; the frames after it must still redraw exactly the tiles that
// changed.  The window uncovered after the resize sends what it sends after
// a start at that factor (no tile drawn again, only the copy), and a key
// then shows what it shows there.
TEST_F(ResizeTest, AfterAResizeToANewFactorTheNextFramesDrawAsAfterAStartThere) {
  const auto majors = [](const std::vector<RecordedRequest>& requests) {
    std::vector<int> m;
    m.reserve(requests.size());
    for (const RecordedRequest& q : requests) m.push_back(q.major);
    return m;
  };
  // Covers and uncovers the calculator; the requests of its repaint.
  const auto uncovered = [&](const RgbImage& picture) {
    int x = 0;
    int y = 0;
    root_position(main_window, x, y);
    RequestRecording recording;
    EXPECT_TRUE(recording.start(display, display_name, main_window));
    const Window w = cover(x, y, 618, 774);
    XDestroyWindow(display, w);
    XSync(display, False);
    EXPECT_TRUE(wait_for_image(main_window, picture));
    settled_capture(main_window);
    return majors(recording.stop());
  };
  set_resources("abacor.Scale: 2\n");
  start_at(16, {.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  const RgbImage started = first_frame(16);
  const std::vector<int> repaint_after_start = uncovered(started);
  type("1/7=");
  const RgbImage typed = settled_capture(main_window);
  ASSERT_NE(compare_region(typed, started, 0, 0, 618, 774), "") << "the keys changed nothing";
  quit();

  set_resources("abacor.Scale: 1\n");
  start_at(8, {.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  first_frame(8);
  XResizeWindow(display, main_window, 618, 774);
  XSync(display, False);
  ASSERT_TRUE(wait_for_image(main_window, started));
  settled_capture(main_window);
  EXPECT_EQ(uncovered(started), repaint_after_start);
  EXPECT_EQ(std::count(repaint_after_start.begin(), repaint_after_start.end(), X_PolyText8), 0)
      << "the repaint drew texts again";
  type("1/7=");
  EXPECT_TRUE(wait_for_image(main_window, typed));
  EXPECT_EQ(program_errors(), "");
}

}  // namespace
}  // namespace abacor::xtest
