// The program at scale 2 on a real server: the scale set with xrdb as a user
// would, from "Scale" and from "Xft.dpi"; both windows and their hints twice
// as large, the picture the scale-1 picture with every pixel doubled outside
// the texts, clicks on the scaled buttons, the register window, the help
// screen, the KEYS faces, the icon, the cursors and the geometry; and the
// values that are refused.
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/subprocess.h"
#include "tests/x11/text_boxes.h"
#include "x11/images.h"

namespace abacor::xtest {
namespace {

// The fonts the program chooses at scale 2 on this server (misc, 75-dpi and
// outline fonts): no bitmap of 20 or 26 pixels has the proportions of 6x10
// or 6x13 (10x20 is too narrow), so the server enlarges the scale-1 fonts;
// the captions' Helvetica is an outline font at 28.
ExpectedFonts fonts_at_two() {
  return {"-misc-fixed-medium-r-semicondensed--26-0-75-75-c-120-iso8859-1", 12,
          "-misc-fixed-medium-r-normal--20-0-75-75-c-120-iso8859-1"};
}

class ScaleTest : public XServerTest {
 protected:
  // Starts the program expecting the given factor.
  void start_at(int factor, const StartOptions& options = {}) {
    scale = factor;
    fonts = factor == 1 ? ExpectedFonts{} : fonts_at_two();
    start(options);
  }

  // Ends the program, so that the next start is a new one.
  void quit() {
    type("q");
    ASSERT_EQ(wait_exit(), 0) << program_errors();
    main_window = 0;
    register_window = 0;
    main_mapped = regs_mapped = false;
  }
};

// Pixels of the scale-n picture that are not the scale-1 picture's pixel
// enlarged, outside the text boxes: in each text area, the box around its
// text at either scale.  A description of the first few; empty when none.
std::string differences_outside_texts(const RgbImage& one, const RgbImage& scaled, int n) {
  if (scaled.width != one.width * n || scaled.height != one.height * n) {
    return "the scaled picture is " + std::to_string(scaled.width) + " x " +
           std::to_string(scaled.height);
  }
  std::vector<Box> texts;
  for (const Box& area : text_areas()) {
    texts.push_back(scaled_box(black_box(one, area), n));
    texts.push_back(black_box(scaled, scaled_box(area, n)));
  }
  int differing = 0;
  std::ostringstream first;
  for (int y = 0; y < scaled.height; ++y) {
    for (int x = 0; x < scaled.width; ++x) {
      bool in_text = false;
      for (const Box& b : texts) in_text = in_text || b.contains(x, y);
      if (in_text || scaled.at(x, y) == one.at(x / n, y / n)) continue;
      if (differing++ < 5) {
        first << " (" << x << "," << y << ") " << std::hex << scaled.at(x, y) << " not "
              << one.at(x / n, y / n) << std::dec;
      }
    }
  }
  if (differing == 0) return "";
  return std::to_string(differing) + " pixels differ, first" + first.str();
}

TEST_F(ScaleTest, TheScaleResourceDoublesBothWindowsTheirHintsAndTheRegisterLines) {
  set_resources("abacor.Scale: 2\n");
  start_at(2, {.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  ASSERT_TRUE(wait_for_start_screen());
  Geometry g;
  ASSERT_TRUE(geometry_of(main_window, g));
  EXPECT_EQ(g.width, 618u);
  EXPECT_EQ(g.height, 774u);
  EXPECT_EQ(g.border, 4u);
  XSizeHints size = {};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(display, main_window, &size, &supplied), 0);
  // Its size at the factor; any size from scale 1's up, of its shape.
  EXPECT_EQ(size.flags, PPosition | PSize | PMinSize | PAspect | PBaseSize);
  EXPECT_EQ(size.width, 618);
  EXPECT_EQ(size.min_width, 309);
  EXPECT_EQ(size.height, 774);
  EXPECT_EQ(size.min_height, 387);
  EXPECT_EQ(size.min_aspect.x * 387, size.min_aspect.y * 309);
  EXPECT_EQ(size.max_aspect.x * 387, size.max_aspect.y * 309);

  // MEM: the register window, twice as large and twice as far to the right,
  // its lines at twice the places in the scaled font.
  type("255s3M");
  ASSERT_TRUE(wait_for_register_window(true));
  ASSERT_TRUE(geometry_of(register_window, g));
  EXPECT_EQ(g.x, 648);
  EXPECT_EQ(g.width, 618u);
  EXPECT_EQ(g.height, 400u);
  EXPECT_EQ(g.border, 4u);
  std::vector<std::string> values(10, "0.00");
  values[3] = "255.00";
  EXPECT_TRUE(wait_for_image(register_window, expected_registers(values)));
  EXPECT_EQ(program_errors(), "");
}

TEST_F(ScaleTest, OutsideTheTextsThePictureIsTheScaleOnePictureWithEveryPixelDoubled) {
  start_at(1);
  ASSERT_TRUE(wait_for_start_screen());
  const RgbImage start_one = settled_capture(main_window);
  type("K");
  ASSERT_TRUE(matches_golden("keys_faces"));
  const RgbImage keys_one = settled_capture(main_window);
  quit();

  set_resources("abacor.Scale: 2\n");
  start_at(2);
  ASSERT_TRUE(wait_for_start_screen());
  EXPECT_EQ(differences_outside_texts(start_one, settled_capture(main_window), 2), "");
  // The KEYS faces scale the same way.
  type("K");
  ASSERT_TRUE(wait_for_display("0.00"));
  EXPECT_EQ(differences_outside_texts(keys_one, settled_capture(main_window), 2), "");
}

// The goldens are refreshed with ABACOR_UPDATE_GOLDEN=1 ctest --test-dir build -R Golden
TEST_F(ScaleTest, StartScreenFromXftDpiMatchesTheGolden) {
  set_resources("Xft.dpi: 192\n");
  start_at(2, {.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  ASSERT_TRUE(wait_for_start_screen());
  EXPECT_TRUE(matches_golden("start_screen_scale2_text"));
  EXPECT_EQ(program_errors(), "");
}

// The bit window from the "Bits" resource at scale 2: twice the size and
// place, its golden picture, and a click at a scaled cell's centre.
TEST_F(ScaleTest, GoldenBitWindowAtScale2) {
  set_resources("abacor.Scale: 2\nabacor.Bits: on\n");
  start_at(2, {.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  ASSERT_TRUE(wait_for_start_screen());
  ASSERT_TRUE(wait_for_bit_window(true));
  Geometry g;
  ASSERT_TRUE(geometry_of(bit_window, g));
  EXPECT_EQ(g.width, 618u);
  EXPECT_EQ(g.height, 260u);
  EXPECT_EQ(g.border, 4u);
  EXPECT_EQ(g.x, 648);
  EXPECT_EQ(g.y, 460);
  type("12345678C");
  EXPECT_TRUE(window_matches_golden(bit_window, "bits_scale2_text"));
  // Bit 0 is the last cell of the lower row: 33 + 15 * 14 + 3 * 6 across,
  // 34 down, 13 x 18, all doubled.
  int x = 0;
  int y = 0;
  root_position(bit_window, x, y);
  move_to_root(x + 2 * (261 + 6), y + 2 * (34 + 9));
  press(1);
  release(1);
  EXPECT_TRUE(wait_for_display("4282621619.00"));
  EXPECT_EQ(program_errors(), "");
}

TEST_F(ScaleTest, ClicksAtTheCentresOfTheScaledButtonsActOnThem) {
  set_resources("abacor.Scale: 2\n");
  start_at(2);
  ASSERT_TRUE(wait_for_start_screen());
  // 1, +, 2, = in the lower halves of rows 4 and 5.
  click(2 * key_centre_x(2), 2 * lower_centre_y(4));
  ASSERT_TRUE(wait_for_display("1"));
  click(2 * key_centre_x(5), 2 * lower_centre_y(5));
  click(2 * key_centre_x(3), 2 * lower_centre_y(4));
  ASSERT_TRUE(wait_for_display("2"));
  click(2 * key_centre_x(4), 2 * lower_centre_y(5));
  EXPECT_TRUE(wait_for_display("3.00"));
  // The second window pixel of a scale-1 pixel belongs to it too: the
  // lower right corner of the 7's face enters a 7.
  click(2 * (lower_inside_x(2) + LOWER_INSIDE_WIDTH - 1) + 1,
        2 * (lower_inside_y(2) + LOWER_INSIDE_HEIGHT - 1) + 1);
  EXPECT_TRUE(wait_for_display("7"));
  // A pressed lower button shows its white face at the scaled place.
  move_to(2 * key_centre_x(3), 2 * lower_centre_y(2));
  press(1);
  EXPECT_TRUE(wait_for_pixel(main_window, 2 * lower_inside_x(3) + 1, 2 * lower_inside_y(2) + 1,
                             PALETTE[0]));
  release(1);
  EXPECT_TRUE(wait_for_display("78"));
}

// What one scale does for the keys "2+3i" (INV, drawn straight into the
// window) and then for a full repaint (Ctrl-L) and a key: the requests of
// each, the picture before the repaint and after it.
struct KeysAndRepaint {
  std::vector<RecordedRequest> keys;
  std::vector<RecordedRequest> repaint;
  RgbImage before;
  RgbImage after;
};

// Below the display line, which the last key changes, the repaint must show
// what the window showed before it; the face it copies from is N times the
// scale-1 size and its tiles N times as large.
TEST_F(ScaleTest, KeysAndAFullRepaintWaitForNoReplyAndSendNoMoreThanAtScaleOne) {
  auto run = [&](int factor) {
    KeysAndRepaint r;
    if (factor > 1) set_resources("abacor.Scale: " + std::to_string(factor) + "\n");
    start_at(factor);
    EXPECT_TRUE(wait_for_start_screen());
    type("1");  // past the keyboard map's fetch
    EXPECT_TRUE(wait_for_display("1"));
    RequestRecording keys;
    EXPECT_TRUE(keys.start(display, display_name, main_window));
    type("2+3i");
    EXPECT_TRUE(wait_for_display("3"));
    r.before = settled_capture(main_window);
    r.keys = keys.stop();
    RequestRecording repaint;
    EXPECT_TRUE(repaint.start(display, display_name, main_window));
    type(
        "\x0c"
        "5");
    EXPECT_TRUE(wait_for_display("35"));
    r.after = settled_capture(main_window);
    r.repaint = repaint.stop();
    quit();
    return r;
  };
  const KeysAndRepaint one = run(1);
  const KeysAndRepaint two = run(2);
  ASSERT_FALSE(one.keys.empty());
  ASSERT_FALSE(two.keys.empty());
  EXPECT_EQ(round_trips(two.keys), std::vector<int>{});
  EXPECT_EQ(round_trips(two.repaint), std::vector<int>{});
  EXPECT_LE(two.keys.size(), one.keys.size());
  EXPECT_LE(two.repaint.size(), one.repaint.size());
  const int copies = static_cast<int>(
      std::count_if(two.repaint.begin(), two.repaint.end(),
                    [](const RecordedRequest& q) { return q.major == X_CopyArea; }));
  EXPECT_EQ(copies, 1) << "the repaint is one copy of the face";
  constexpr int BELOW_DISPLAY = 2 * 18;
  EXPECT_EQ(compare_region(two.after, two.before, 0, BELOW_DISPLAY, two.before.width,
                           two.before.height - BELOW_DISPLAY),
            "");
  EXPECT_EQ(differences_outside_texts(one.after, two.after, 2), "");
}

TEST_F(ScaleTest, TheHelpScreenIsDrawnAtTheScale) {
  const std::string help = program_home() + "/scaled.help";
  std::ofstream(help) << "_abacor.help_\n_?   _\nTwo lines\nof help.\n";
  set_resources("abacor.Scale: 2\n");
  start_at(2, {.args = {"-h", help}});
  ASSERT_TRUE(wait_for_start_screen());
  type("?");
  const std::vector<TextSpec> texts = {
      {10, 30, fonts.normal, PALETTE[13], "Two lines"},
      {10, 60, fonts.normal, PALETTE[13], "of help."},
      {10, 140, fonts.normal, PALETTE[13], "Click LEFT or press any valid key."}};
  EXPECT_TRUE(wait_for_image(main_window, draw_expected(618, 774, texts, PALETTE[5])));
}

TEST_F(ScaleTest, TheIconIsTheColourIconWithEveryPixelATwoByTwoBlock) {
  set_resources("abacor.Scale: 2\n");
  start_at(2);
  ASSERT_TRUE(wait_for_icons());
  XWMHints* hints = XGetWMHints(display, main_window);
  ASSERT_NE(hints, nullptr);
  const Pixmap icon = hints->icon_pixmap;
  XFree(hints);
  const RgbImage shown = capture(icon);
  ASSERT_EQ(shown.width, 84);
  ASSERT_EQ(shown.height, 128);
  int wrong = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 84; ++x) {
      const int index = xlayer::hex_value(
          xlayer::picture_at(xlayer::CALCULATOR_ICON_TEXT, xlayer::ICON_SIZE, x / 2, y / 2));
      if (shown.at(x, y) != PALETTE[index] && wrong++ < 5) {
        ADD_FAILURE() << "icon pixel " << x << "," << y << " is not colour " << index;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

PointerPicture doubled(const PointerPicture& p) {
  PointerPicture d = {2 * p.width, 2 * p.height, 2 * p.xhot, 2 * p.yhot, {}};
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      d.argb.push_back(p.argb[static_cast<std::size_t>(y / 2) * static_cast<std::size_t>(p.width) +
                              static_cast<std::size_t>(x / 2)]);
    }
  }
  return d;
}

TEST_F(ScaleTest, BothPointersAreTheirScaleOnePicturesDoubled) {
  // The arrow at scale 1: the core cursor font's, as the program shows it.
  start_at(1, {.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  ASSERT_TRUE(wait_for_start_screen());
  move_to_root(1200, 900);
  const PointerPicture root_pointer = pointer_picture(display);
  move_to(150, 200);
  PointerPicture arrow_one;
  ASSERT_TRUE(wait_for([&] {
    arrow_one = pointer_picture(display);
    return !arrow_one.argb.empty() && !(arrow_one == root_pointer);
  }));
  quit();

  set_resources("abacor.Scale: 2\n");
  start_at(2, {.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  ASSERT_TRUE(wait_for_start_screen());
  move_to(300, 400);
  const PointerPicture arrow_two = doubled(arrow_one);
  EXPECT_TRUE(wait_for([&] { return pointer_picture(display) == arrow_two; }))
      << "the arrow is " << pointer_picture(display).width << " wide, not the doubled "
      << arrow_two.width;

  // The help pointer: the question mark of x11/help_cursor.txt, each pixel
  // two by two, opaque black on transparent, its hot spot at the top left.
  PointerPicture question = {32, 32, 0, 0, {}};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool set =
          (xlayer::HELP_CURSOR[static_cast<std::size_t>(y / 2)] >> (15 - x / 2) & 1) != 0;
      question.argb.push_back(set ? 0xff000000u : 0u);
    }
  }
  type("?");
  EXPECT_TRUE(wait_for([&] { return pointer_picture(display) == question; }))
      << "the help pointer is not the doubled question mark";
  type("?");
  ASSERT_TRUE(wait_for_start_screen());
  EXPECT_TRUE(wait_for([&] { return pointer_picture(display) == arrow_two; }));
}

TEST_F(ScaleTest, AMenuAtTheScaleChoosesTheLineUnderThePointer) {
  const std::string home = program_home() + "/scaled-menus";
  mkdir(home.c_str(), 0755);
  std::ofstream(home + "/.abacorrc") << "r3 42\n";
  set_resources("abacor.Menus: on\nabacor.Scale: 2\n");
  start_at(2, {.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}, .environment = {"HOME=" + home}});
  ASSERT_TRUE(wait_for_start_screen());
  // A right press on RCL opens its menu with the pointer on the title; the
  // lines are the scaled font's height and a scaled pixel above and below.
  XFontStruct* font = XLoadQueryFont(display, fonts.normal.c_str());
  ASSERT_NE(font, nullptr);
  const int line_height = font->ascent + font->descent + 4;
  XFreeFont(display, font);
  move_to(2 * key_centre_x(1), 2 * lower_centre_y(1));
  press(3);
  ASSERT_TRUE(wait_for([&] {
    const int grabbed = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync,
                                     GrabModeAsync, 0, 0, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return grabbed != GrabSuccess;
  })) << "the menu did not take the pointer";
  // Line 3, register 3: four lines below the title's middle.
  move_to(2 * key_centre_x(1), 2 * lower_centre_y(1) + 4 * line_height);
  release(3);
  EXPECT_TRUE(wait_for_display("42.00"));
}

struct PlaceCase {
  const char* name;
  const char* geometry;
  int x;
  int y;
  int registers_x;  // where the register window goes
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class ScaledPlacementTest : public ScaleTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ScaledPlacementTest, TheGeometryIsInScreenPixelsAndCountsTheScaledSize) {
  set_resources("abacor.Scale: 2\n");
  start_at(2, {.args = {"-g", GetParam().geometry}});
  Geometry g;
  ASSERT_TRUE(geometry_of(main_window, g));
  EXPECT_EQ(g.x, GetParam().x);
  EXPECT_EQ(g.y, GetParam().y);
  type("M");
  ASSERT_TRUE(wait_for_register_window(true));
  ASSERT_TRUE(geometry_of(register_window, g));
  EXPECT_EQ(g.x, GetParam().registers_x);
  EXPECT_EQ(g.y, GetParam().y);
}

// The register window beside the main window: on the right, 22 pixels from
// its border, where the screen has room; else on the left where it has room
// there.
INSTANTIATE_TEST_SUITE_P(Geometry, ScaledPlacementTest,
                         ::testing::Values(PlaceCase{"PlusOffsets", "+10+20", 10, 20, 10 + 648},
                                           PlaceCase{"MinusZero", "-0-0", 1280 - 618 - 8,
                                                     1024 - 774 - 8, 1280 - 618 - 8 - 648},
                                           // Room on neither side: on the right.
                                           PlaceCase{"Minus", "-10-20", 1280 - 618 - 8 - 10,
                                                     1024 - 774 - 8 - 20,
                                                     1280 - 618 - 8 - 10 + 648}),
                         [](const auto& test) { return std::string(test.param.name); });

struct RefusedCase {
  const char* name;
  const char* resources;
  int factor;           // the factor the program starts at
  const char* message;  // on standard error once, after the program's name; empty: none
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class ScaleValueTest : public ScaleTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ScaleValueTest, StartsAtTheFactorReportingARefusedValueOnce) {
  const RefusedCase& c = GetParam();
  set_resources(c.resources);
  start_at(c.factor, {.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  ASSERT_TRUE(wait_for_start_screen());
  const std::string expected =
      c.message[0] == '\0' ? "" : std::string(ABACOR_PROGRAM_PATH) + ": " + c.message + "\n";
  EXPECT_EQ(program_errors(), expected);
}

constexpr const char* BAD_SCALE = "Scale should be in the range 1-8";
constexpr const char* BAD_DPI = "Xft.dpi should be a positive number";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, ScaleValueTest, ::testing::Values(
  RefusedCase{"ScaleZero",      "abacor.Scale: 0\n",    1, BAD_SCALE},
  RefusedCase{"ScaleNine",      "abacor.Scale: 9\n",    1, BAD_SCALE},
  RefusedCase{"ScaleMinusOne",  "abacor.Scale: -1\n",   1, BAD_SCALE},
  RefusedCase{"ScaleLetter",    "abacor.Scale: x\n",    1, BAD_SCALE},
  RefusedCase{"ScaleBelowOne",  "abacor.Scale: 0.5\n",  1, BAD_SCALE},
  RefusedCase{"ScaleExponent",  "abacor.Scale: 2e0\n",  1, BAD_SCALE},
  RefusedCase{"ScaleEmpty",     "abacor.Scale:\n",      1, BAD_SCALE},
  RefusedCase{"ScaleRefusedDpiGood", "abacor.Scale: 0\nXft.dpi: 192\n", 2, BAD_SCALE},
  RefusedCase{"DpiZero",        "Xft.dpi: 0\n",         1, BAD_DPI},
  RefusedCase{"DpiNegative",    "Xft.dpi: -192\n",      1, BAD_DPI},
  RefusedCase{"DpiHuge",        "Xft.dpi: 1e999\n",     1, BAD_DPI},
  RefusedCase{"DpiNotANumber",  "Xft.dpi: high\n",      1, BAD_DPI},
  RefusedCase{"Dpi192",         "Xft.dpi: 192\n",       2, ""},
  RefusedCase{"Dpi100",         "Xft.dpi: 100\n",       1, ""},
  RefusedCase{"ScaleOneBeatsDpi", "abacor.Scale: 1\nXft.dpi: 192\n", 1, ""},
  // Every form of the resource, by instance and by the class Abacor; the
  // instance's wins over the class's.
  RefusedCase{"ClassScale",     "Abacor.Scale: 2\n",    2, ""},
  RefusedCase{"ClassStarScale", "Abacor*Scale: 2\n",    2, ""},
  RefusedCase{"StarScale",      "*Scale: 2\n",          2, ""},
  RefusedCase{"InstanceBeatsClass", "abacor.Scale: 1\nAbacor.Scale: 2\n", 1, ""},
  RefusedCase{"InstanceBeatsClassStar", "Abacor*Scale: 1\nabacor.Scale: 2\n", 2, ""},
  RefusedCase{"ClassScaleRefused", "Abacor*Scale: 9\n", 1, BAD_SCALE},
  RefusedCase{"StarDpi",        "*dpi: 192\n",          2, ""}),
  [](const auto& test) { return std::string(test.param.name); });
// clang-format on

// Without the server's resources the user's files count, as in every Xlib
// program: the one XENVIRONMENT names; the instance is RESOURCE_NAME when it
// is set.
TEST_F(ScaleTest, TheUsersResourceFileAndResourceNameAreHeeded) {
  const std::string file = program_home() + "/resources-" + std::to_string(getpid());
  std::ofstream(file) << "Abacor*Scale: 2\n";
  start_at(2, {.environment = {"XENVIRONMENT=" + file}});
  ASSERT_TRUE(wait_for_start_screen());
  quit();
  std::remove(file.c_str());

  set_resources("abacor.Scale: 1\nsums.Scale: 2\n");
  start_at(2, {.environment = {"RESOURCE_NAME=sums"}});
  ASSERT_TRUE(wait_for_start_screen());
  char* instance = nullptr;
  XClassHint hint = {};
  ASSERT_NE(XGetClassHint(display, main_window, &hint), 0);
  instance = hint.res_name;
  EXPECT_STREQ(instance, "sums");
  EXPECT_STREQ(hint.res_class, "Abacor");
  XFree(hint.res_name);
  XFree(hint.res_class);
}

}  // namespace
}  // namespace abacor::xtest
