// The program at scales 3 and 4 on a screen of 3840 x 2160: every text as
// large as the window, within 15 % of N times its height at scale 1, in the
// main window and the register window; and the start screens as goldens.
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/Xatom.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/x11/text_boxes.h"

namespace abacor::xtest {
namespace {

// The register window's title and its ten lines, in scale-1 pixels: bands
// of 15 pixels around their baselines at 20 and 40, 55, ... 175.
std::vector<Box> register_areas() {
  std::vector<Box> areas = {{0, 6, 309, 18}};
  for (int r = 0; r < 10; ++r) areas.push_back({0, 28 + 15 * r, 309, 15});
  return areas;
}

// Texts lower than this at scale 1 are single marks (a minus, a point, an
// arrow head), whose proportions differ between the sizes of one family.
constexpr int LETTER_HEIGHT = 6;

// The areas whose text at scale n is not within 15 % of n times its height
// at scale 1, described; empty when every one is.
std::string heights_off(const RgbImage& one, const RgbImage& scaled, int n,
                        const std::vector<Box>& areas) {
  std::ostringstream off;
  int measured = 0;
  for (const Box& area : areas) {
    const Box small = black_box(one, area);
    if (small.height < LETTER_HEIGHT) continue;
    ++measured;
    const Box large = black_box(scaled, scaled_box(area, n));
    const double wanted = n * small.height;
    if (std::abs(large.height - wanted) > 0.15 * wanted) {
      off << " (" << area.x << "," << area.y << "): " << large.height << " pixels, not about "
          << wanted << ";";
    }
  }
  if (measured == 0) return "no text at scale 1";
  return off.str();
}

class HighScaleTest : public XServerTest, public ::testing::WithParamInterface<int> {
 protected:
  // The main window and, after 255 is stored in register 3, the register
  // window, each once it has settled with its texts drawn; then the
  // program ends.
  void capture_both(RgbImage& main, RgbImage& registers) {
    start({.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
    if (HasFatalFailure()) return;
    // The first frame is there once the display's value is drawn.
    const Box value = scaled_box({0, 0, 309, 18}, scale);
    ASSERT_TRUE(wait_for([&] { return black_box(capture(main_window), value).height > 0; }))
        << "no first frame; " << program_errors();
    main = settled_capture(main_window);
    type("255s3M");
    ASSERT_TRUE(wait_for_register_window(true));
    const Box line = scaled_box(register_areas()[4], scale);
    ASSERT_TRUE(wait_for([&] { return black_box(capture(register_window), line).width > 0; }));
    registers = settled_capture(register_window);
    type("q");
    ASSERT_EQ(wait_exit(), 0) << program_errors();
    main_window = register_window = 0;
    main_mapped = regs_mapped = false;
  }
};

// The goldens are refreshed with ABACOR_UPDATE_GOLDEN=1 ctest --test-dir build -R Golden
TEST_P(HighScaleTest, EveryTextIsNTimesItsHeightAndTheStartScreenMatchesTheGolden) {
  const int n = GetParam();
  RgbImage main_one;
  RgbImage registers_one;
  capture_both(main_one, registers_one);
  if (HasFatalFailure()) return;

  set_resources("abacor.Scale: " + std::to_string(n) + "\n");
  scale = n;
  RgbImage main_n;
  RgbImage registers_n;
  capture_both(main_n, registers_n);
  if (HasFatalFailure()) return;
  ASSERT_EQ(main_n.width, 309 * n);
  ASSERT_EQ(registers_n.width, 309 * n);
  EXPECT_EQ(heights_off(main_one, main_n, n, text_areas()), "");
  EXPECT_EQ(heights_off(registers_one, registers_n, n, register_areas()), "");

  start({.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  const Box value = scaled_box({0, 0, 309, 18}, n);
  ASSERT_TRUE(wait_for([&] { return black_box(capture(main_window), value).height > 0; }));
  EXPECT_TRUE(matches_golden("start_screen_scale" + std::to_string(n) + "_text"));
  EXPECT_EQ(program_errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Scales, HighScaleTest, ::testing::Values(3, 4),
                         [](const auto& test) { return "Scale" + std::to_string(test.param); });

}  // namespace
}  // namespace abacor::xtest
