// What the calculator window shows: the display after typed keys and mouse
// clicks, the captions' fonts, the digit colours of each base, the press,
// leave and release rules of the mouse, one repaint for a batch of
// exposures, and screenshots of the start screen and the KEYS faces.
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>

#include <map>
#include <string>
#include <vector>

namespace abacor::xtest {
namespace {

struct Place {
  char key;
  int row;
  int column;
};

// The digit buttons, all lower halves.
constexpr Place DIGITS[] = {
    {'0', 5, 2}, {'1', 4, 2}, {'2', 4, 3}, {'3', 4, 4}, {'4', 3, 2}, {'5', 3, 3},
    {'6', 3, 4}, {'7', 2, 2}, {'8', 2, 3}, {'9', 2, 4}, {'a', 1, 2}, {'b', 1, 3},
    {'c', 1, 4}, {'d', 0, 2}, {'e', 0, 3}, {'f', 0, 4},
};
constexpr Place PLUS = {'+', 5, 5};
constexpr Place EQUALS = {'=', 5, 4};
constexpr Place SEVEN = DIGITS[7];
constexpr Place EIGHT = DIGITS[8];

class CalculatorWindowTest : public XServerTest {
 protected:
  void SetUp() override {
    XServerTest::SetUp();
    if (HasFatalFailure()) return;
    start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_for_start_screen());
  }

  void click_lower(const Place& p) { click(key_centre_x(p.column), lower_centre_y(p.row)); }
  void move_onto(const Place& p) { move_to(key_centre_x(p.column), lower_centre_y(p.row)); }

  // A point of the lower button's area that its caption leaves alone.
  ::testing::AssertionResult lower_face_is(const Place& p, Rgb colour) {
    return wait_for_pixel(main_window, lower_inside_x(p.column) + 1, lower_inside_y(p.row) + 1,
                          colour);
  }
};

struct TypedCase {
  const char* keys;
  const char* shown;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
  *os << "keys \"" << c.keys << "\" show \"" << c.shown << "\"";
}

class TypedKeysTest : public CalculatorWindowTest,
                      public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedKeysTest, ShowTheirResult) {
  type(GetParam().keys);
  EXPECT_TRUE(wait_for_display(GetParam().shown));
}

// Shift is held for X and *, Control for ^N; Return is the = alias.
INSTANTIATE_TEST_SUITE_P(Keys, TypedKeysTest,
                         ::testing::Values(TypedCase{"7", "7"}, TypedCase{"12+34=", "46.00"},
                                           TypedCase{"6X7=", "42.00"}, TypedCase{"6*7\r", "42.00"},
                                           TypedCase{"3.5\b", "3."}, TypedCase{"255H", "ff.00"}),
                         [](const auto& test) { return "Case" + std::to_string(test.index); });

TEST_F(CalculatorWindowTest, KeysWithoutTextDoNothing) {
  type("4");
  for (const KeySym keysym :
       {KeySym{XK_Left}, KeySym{XK_F1}, KeySym{XK_Control_L}, KeySym{XK_Shift_R}}) {
    tap_keysym(keysym);
  }
  type("2");
  EXPECT_TRUE(wait_for_display("42"));
}

TEST_F(CalculatorWindowTest, MouseClicksEnterAndCalculate) {
  click_lower(DIGITS[1]);
  ASSERT_TRUE(wait_for_display("1"));
  click_lower(PLUS);
  click_lower(DIGITS[2]);
  ASSERT_TRUE(wait_for_display("2"));
  click_lower(EQUALS);
  EXPECT_TRUE(wait_for_display("3.00"));
}

TEST_F(CalculatorWindowTest, OneCharacterCaptionsUseTheBigFont) {
  EXPECT_EQ(seven_caption_difference("helvetica-bold-14"), "");
}

struct BaseCase {
  const char* key;  // the base button's key
  int radix;
};

void PrintTo(const BaseCase& c, std::ostream* os) { *os << "base key " << c.key; }

class DigitColourTest : public CalculatorWindowTest,
                        public ::testing::WithParamInterface<BaseCase> {};

TEST_P(DigitColourTest, ValidDigitsAreColouredAndTheOthersGreyWithoutCaption) {
  type(GetParam().key);
  for (int d = 0; d < 16; ++d) {
    const Place& p = DIGITS[d];
    const Rgb want = d >= GetParam().radix ? PALETTE[10] : d <= 9 ? PALETTE[9] : PALETTE[8];
    EXPECT_TRUE(lower_face_is(p, want)) << "digit " << p.key;
    if (d >= GetParam().radix) {
      // A greyed button shows no caption: its whole face is grey.
      const RgbImage shown = capture(main_window);
      int other = 0;
      for (int y = 0; y < LOWER_INSIDE_HEIGHT; ++y) {
        for (int x = 0; x < LOWER_INSIDE_WIDTH; ++x) {
          other += shown.at(lower_inside_x(p.column) + x, lower_inside_y(p.row) + y) != PALETTE[10];
        }
      }
      EXPECT_EQ(other, 0) << "digit " << p.key << " still shows a caption";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bases, DigitColourTest,
                         ::testing::Values(BaseCase{"B", 2}, BaseCase{"O", 8}, BaseCase{"D", 10},
                                           BaseCase{"H", 16}),
                         [](const auto& test) { return std::string(1, test.param.key[0]); });

TEST_F(CalculatorWindowTest, APressShowsThePressedLookAndTheReleaseActsWhereverThePointerIs) {
  move_onto(SEVEN);
  press(1);
  // A pressed lower button: white face, black caption.
  EXPECT_TRUE(lower_face_is(SEVEN, PALETTE[0]));
  EXPECT_TRUE(wait_for_display("0.00"));
  move_to(150, 10);  // off the key, still in the window
  release(1);
  EXPECT_TRUE(wait_for_display("7"));
  EXPECT_TRUE(lower_face_is(SEVEN, PALETTE[9]));
}

TEST_F(CalculatorWindowTest, LeavingTheWindowCancelsThePress) {
  move_onto(SEVEN);
  press(1);
  ASSERT_TRUE(lower_face_is(SEVEN, PALETTE[0]));
  move_to_root(900, 700);  // outside the window
  EXPECT_TRUE(lower_face_is(SEVEN, PALETTE[9]));
  move_onto(SEVEN);
  release(1);
  type("5");
  EXPECT_TRUE(wait_for_display("5"));
}

TEST_F(CalculatorWindowTest, OnlyTheReleaseOfTheHeldButtonActs) {
  move_onto(SEVEN);
  press(1);
  move_onto(EIGHT);
  press(3);    // ignored: a press is held
  release(3);  // ignored: not the held button
  release(1);  // enters the 7 located by the first press
  click_lower(DIGITS[5]);
  EXPECT_TRUE(wait_for_display("75"));
}

TEST_F(CalculatorWindowTest, OtherMouseButtonsClickToo) {
  click(key_centre_x(SEVEN.column), lower_centre_y(SEVEN.row), 2);
  click(key_centre_x(EIGHT.column), lower_centre_y(EIGHT.row), 3);
  EXPECT_TRUE(wait_for_display("78"));
  // Buttons 4 and 5 do nothing.
  click(key_centre_x(EIGHT.column), lower_centre_y(EIGHT.row), 4);
  click(key_centre_x(EIGHT.column), lower_centre_y(EIGHT.row), 5);
  type("9");
  EXPECT_TRUE(wait_for_display("789"));
}

TEST_F(CalculatorWindowTest, ARepaintBetweenPressAndReleaseCancelsTheClick) {
  move_onto(SEVEN);
  press(1);
  ASSERT_TRUE(lower_face_is(SEVEN, PALETTE[0]));
  // Exposure from a window of the test's own that comes and goes.  The
  // pointer grab of the press keeps the pointer's events with the program.
  const Window w = cover(200, 200, 50, 50);
  XDestroyWindow(display, w);
  XSync(display, False);
  EXPECT_TRUE(lower_face_is(SEVEN, PALETTE[9]));
  release(1);
  type("5");
  EXPECT_TRUE(wait_for_display("5"));
}

TEST_F(CalculatorWindowTest, AKeyTypedDuringAPressEndsThePress) {
  move_onto(SEVEN);
  press(1);
  ASSERT_TRUE(lower_face_is(SEVEN, PALETTE[0]));
  type("8");
  EXPECT_TRUE(wait_for_display("8"));
  EXPECT_TRUE(lower_face_is(SEVEN, PALETTE[9]));
  // The release enters nothing.
  release(1);
  type("9");
  EXPECT_TRUE(wait_for_display("89"));
}

TEST_F(CalculatorWindowTest, AnExposureWhileHelpIsShownDrawsTheHelpAgain) {
  // Without a help file ? shows its message at once and waits for a key.
  const RgbImage message =
      draw_expected(309, 387,
                    {{5, 20, "fixed", PALETTE[13], "No help file found."},
                     {5, 45, "fixed", PALETTE[13], "Click LEFT or press any valid key."}});
  type("?");
  ASSERT_TRUE(wait_for_image(main_window, message));
  // A window of the test's own over the message comes and goes; the window's
  // white background is all the server restores.
  int mx = 0;
  int my = 0;
  root_position(main_window, mx, my);
  const Window w = cover(mx, my, 309, 200);
  XDestroyWindow(display, w);
  XSync(display, False);
  EXPECT_TRUE(wait_for_image(main_window, message));
  // The next key still closes it.
  type("1");
  EXPECT_TRUE(wait_for_start_screen());
}

// What the program sends for its full repaints: each repaint of the main
// window ends in one copy of its picture into the window, each repaint of the
// register window begins with a fill of that window.
struct Repaints {
  int of_main = 0;
  int of_registers = 0;
};

Repaints count_repaints(const std::vector<RecordedRequest>& requests, Window registers) {
  Repaints counts;
  for (const RecordedRequest& r : requests) {
    counts.of_main += r.major == X_CopyArea;
    counts.of_registers += r.major == X_PolyFillRectangle && r.resource == registers;
  }
  return counts;
}

// The index of the first repaint of the main window in requests, or their
// number when there is none.
std::size_t first_repaint(const std::vector<RecordedRequest>& requests) {
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (requests[i].major == X_CopyArea) return i;
  }
  return requests.size();
}

class ExposureTest : public CalculatorWindowTest {
 protected:
  // Returns once the server has written out to every client what the
  // requests so far made for it, the program's exposures included.  The
  // first reply may leave in the same round of writes as those events, ahead
  // of them; the second request is read only after that round has ended.
  void settle() {
    XSync(display, False);
    XSync(display, False);
  }

  void stop_program() {
    kill(pid, SIGSTOP);
    waitpid(pid, nullptr, WUNTRACED);
  }

  // Unmaps the covers all at once and counts the repaints the program makes
  // until it has shown the digit typed afterwards.  The program is stopped
  // meanwhile, so every exposure is waiting on its connection before it can
  // look at the first: a batch, as when a window manager uncovers several
  // places at once.
  Repaints repaints_after_uncovering(const std::vector<Window>& covers, char digit,
                                     const std::string& shown) {
    RequestRecording recording;
    EXPECT_TRUE(recording.start(display, display_name, main_window));
    stop_program();
    for (Window w : covers) XUnmapWindow(display, w);
    settle();
    kill(pid, SIGCONT);
    // Events are handled in order: once the digit shows, every repaint is done.
    type(std::string(1, digit));
    EXPECT_TRUE(wait_for_display(shown));
    const Repaints counts = count_repaints(recording.stop(), register_window);
    for (Window w : covers) XDestroyWindow(display, w);
    return counts;
  }
};

TEST_F(ExposureTest, ABatchOfExposuresGivesOneRepaintOfEachWindow) {
  type("M");
  ASSERT_TRUE(wait_for_register_window(true));
  const RgbImage registers = expected_registers(std::vector<std::string>(10, "0.00"));
  ASSERT_TRUE(wait_for_image(register_window, registers));
  const RgbImage before = capture(main_window);
  int mx = 0;
  int my = 0;
  int rx = 0;
  int ry = 0;
  root_position(main_window, mx, my);
  root_position(register_window, rx, ry);

  // Two series of the register window alone: the layer repaints it once and
  // hands on nothing.
  const Repaints only_registers = repaints_after_uncovering(
      {cover(rx + 20, ry + 20, 100, 100), cover(rx + 150, ry + 50, 100, 100)}, '5', "5");
  EXPECT_EQ(only_registers.of_main, 0);
  EXPECT_EQ(only_registers.of_registers, 1);

  // A ring of exposed rectangles (one series with counts 3 to 0), another
  // series where the inner window was, and one of the register window: one
  // repaint of the main window, whose full redraw includes the register
  // window once more.
  const Window outer = cover(mx + 40, my + 40, 200, 200);
  const Window inner = cover(mx + 90, my + 90, 60, 60);
  const Window over_registers = cover(rx + 20, ry + 20, 100, 100);
  const Repaints both = repaints_after_uncovering({outer, inner, over_registers}, '6', "56");
  EXPECT_EQ(both.of_main, 1);
  EXPECT_EQ(both.of_registers, 2);

  // The repaints left everything as it was, but for the display value.
  const RgbImage after = capture(main_window);
  EXPECT_EQ(compare_region(after, before, 0, 18, after.width, after.height - 18), "");
  EXPECT_TRUE(wait_for_image(register_window, registers));
}

struct QueuedCase {
  const char* name;
  std::string keys;   // queued ahead of the exposure
  const char* shown;  // the display once they are all handled
};

void PrintTo(const QueuedCase& c, std::ostream* os) { *os << c.name; }

class ExposureOrderTest : public ExposureTest, public ::testing::WithParamInterface<QueuedCase> {};

TEST_P(ExposureOrderTest, AnExposureIsRepaintedBeforeTheKeysQueuedAheadOfIt) {
  // The pointer away from the window and the cover: no crossing event, whose
  // redraw of the current button would come first, reaches the program.
  move_to_root(1000, 760);
  type("1");  // past the keyboard map's fetch
  ASSERT_TRUE(wait_for_display("1"));
  int mx = 0;
  int my = 0;
  root_position(main_window, mx, my);
  const Window w = cover(mx + 40, my + 100, 200, 200);

  RequestRecording recording;
  ASSERT_TRUE(recording.start(display, display_name, main_window));
  // While the program is stopped the keys and then the exposure wait on its
  // connection, in that order; the exposure must be repainted before any
  // of the keys draws its text into the window.
  stop_program();
  type(GetParam().keys, true);
  XUnmapWindow(display, w);
  settle();
  kill(pid, SIGCONT);
  EXPECT_TRUE(wait_for_display(GetParam().shown));
  const std::vector<RecordedRequest> requests = recording.stop();
  XDestroyWindow(display, w);

  const std::size_t repaint = first_repaint(requests);
  ASSERT_LT(repaint, requests.size()) << "the main window was not repainted";
  int texts_after = 0;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const bool key_text = requests[i].major == X_PolyText8 && requests[i].resource == main_window;
    EXPECT_FALSE(key_text && i < repaint) << "text drawn before the repaint, request " << i;
    texts_after += key_text && i > repaint;
  }
  // And then every key is still handled.
  EXPECT_GT(texts_after, 0);
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

INSTANTIATE_TEST_SUITE_P(Queues, ExposureOrderTest,
                         ::testing::Values(
                             // A key that no button has (drawing nothing), then a digit.
                             QueuedCase{"TwoKeys", "w2", "12"},
                             // A deep queue: the exposure is found behind 120 keys.  (The server
                             // writes each key event on its own, and the connection holds a few
                             // hundred such writes before the server has to keep the rest, and
                             // the exposure behind them, until the program reads.)
                             QueuedCase{"ManyKeys", repeated("7-3=", 30), "4.00"}),
                         [](const ::testing::TestParamInfo<QueuedCase>& c) {
                           return std::string(c.param.name);
                         });

// What both windows show.
struct Snapshot {
  RgbImage main;
  bool registers_shown = false;
  RgbImage registers;

  bool operator==(const Snapshot& o) const {
    return main.pixels == o.main.pixels && registers_shown == o.registers_shown &&
           registers.pixels == o.registers.pixels;
  }
};

class FloodTest : public ExposureTest {
 protected:
  Snapshot snapshot() {
    wait_for([] { return true; }, 0);  // take in the map and unmap notices
    Snapshot s;
    s.main = capture(main_window);
    s.registers_shown = regs_mapped;
    if (regs_mapped) s.registers = capture(register_window);
    return s;
  }

  // Ends the program and starts it again, fresh.
  void restart() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
    close(error_pipe);
    error_pipe = -1;
    main_window = 0;
    register_window = 0;
    main_mapped = false;
    regs_mapped = false;
    start();
  }
};

// Five rounds of keys, each of which changes what the windows show:
// arithmetic in two bases, the key captions, a register stored while the
// register window is shown, INV on and off, and a clear.  The register
// window is shown at the end.
std::string changing_keys() {
  std::string keys;
  for (char round = '0'; round < '5'; ++round) {
    keys += std::string(1, static_cast<char>(round + 1)) + "2+3" + round + "=Habx3=KDKMs" + round +
            "Mii\x7f";
  }
  return keys + "M";
}

TEST_F(FloodTest, AFloodOfKeysEndsAsTheSameKeysTypedOneAtATime) {
  move_to_root(1000, 760);
  type("1\x7f");  // past the keyboard map's fetch
  ASSERT_TRUE(wait_for_display("0.00"));
  const std::string keys = changing_keys();

  // One at a time: each key is sent once the windows show the last one's
  // effect.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Snapshot before = snapshot();
    type(keys.substr(i, 1));
    ASSERT_TRUE(wait_for([&] { return !(snapshot() == before); }))
        << "key " << i << " changed nothing";
  }
  const Snapshot one_at_a_time = snapshot();
  ASSERT_TRUE(one_at_a_time.registers_shown);

  // The same keys all queued while the program is stopped.
  restart();
  ASSERT_TRUE(wait_for_start_screen());
  type("1\x7f");
  ASSERT_TRUE(wait_for_display("0.00"));
  stop_program();
  type(keys, true);
  settle();
  kill(pid, SIGCONT);
  EXPECT_TRUE(wait_for([&] { return snapshot() == one_at_a_time; }))
      << compare_region(snapshot().main, one_at_a_time.main, 0, 0, one_at_a_time.main.width,
                        one_at_a_time.main.height);
}

TEST_F(CalculatorWindowTest, KeyPressesAfterTheFirstWaitForNoReply) {
  // The first key has Xlib fetch the keyboard map.
  type("1");
  ASSERT_TRUE(wait_for_display("1"));
  RequestRecording recording;
  ASSERT_TRUE(recording.start(display, display_name, main_window));
  type("2+3");
  ASSERT_TRUE(wait_for_display("3"));
  const std::vector<RecordedRequest> requests = recording.stop();
  EXPECT_FALSE(requests.empty()) << "nothing was recorded";
  EXPECT_EQ(round_trips(requests), std::vector<int>{});
}

TEST_F(CalculatorWindowTest, AFullRepaintWaitsForNoReply) {
  type("1");  // past the keyboard map's fetch
  ASSERT_TRUE(wait_for_display("1"));
  RequestRecording recording;
  ASSERT_TRUE(recording.start(display, display_name, main_window));
  type(
      "\x0c"
      "5");  // Ctrl-L redraws the whole calculator
  ASSERT_TRUE(wait_for_display("15"));
  const std::vector<RecordedRequest> requests = recording.stop();
  EXPECT_LT(first_repaint(requests), requests.size()) << "nothing was repainted";
  EXPECT_EQ(round_trips(requests), std::vector<int>{});
}

using ColourmapTest = XServerTest;

// The test takes every free cell of the default colormap and gives them the
// colours another program might hold (see below); false where the colormap
// has no writable cells.
bool fill_colormap(Display* display, std::vector<XColor>& stored);

TEST_F(ColourmapTest, ColoursThatCannotBeHadTakeTheNearestSoEveryCaptionStaysReadable) {
  const int s = DefaultScreen(display);
  std::vector<XColor> stored;
  if (!fill_colormap(display, stored)) {
    GTEST_SKIP() << "only a colormap with writable cells can be filled";
  }
  const Colormap colormap = DefaultColormap(display, s);
  XColor probe = {};
  probe.red = 50 * 256;
  probe.green = 178 * 256;
  probe.blue = 255 * 256;
  ASSERT_EQ(XAllocColor(display, colormap, &probe), 0)
      << "the digits' colour is meant to be missing";

  // The colour of every cell, for the nearest colour of each palette entry.
  const int entries = DefaultVisual(display, s)->map_entries;
  std::vector<XColor> cells(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i)
    cells[static_cast<std::size_t>(i)].pixel = static_cast<unsigned long>(i);
  XQueryColors(display, colormap, cells.data(), entries);
  const auto nearest = [&](Rgb c) {
    long best = -1;
    Rgb found = 0;
    for (const XColor& held : cells) {
      const long dr = (held.red >> 8) - static_cast<long>(c >> 16 & 0xff);
      const long dg = (held.green >> 8) - static_cast<long>(c >> 8 & 0xff);
      const long db = (held.blue >> 8) - static_cast<long>(c & 0xff);
      const long d = dr * dr + dg * dg + db * db;
      if (best < 0 || d < best) {
        best = d;
        found = rgb(held.red >> 8, held.green >> 8, held.blue >> 8);
      }
    }
    return found;
  };

  start();
  // The panel's white and the text's black are enough to go on in colour.
  ASSERT_TRUE(wait_for_start_screen()) << program_errors();
  EXPECT_EQ(program_errors().find("cannot allocate"), std::string::npos) << program_errors();
  EXPECT_TRUE(wait_for_pixel(main_window, 5, 200, nearest(PALETTE[10])));  // between the keys
  const RgbImage window = capture(main_window);
  ASSERT_EQ(window.width, 309);

  // The face of every button with a caption: the nearest colour of its
  // palette entry, with the black caption readable on it.  The grey digits
  // of DEC (a to f) have no caption.
  constexpr int FACE_COLOUR[72] = {
      6, 5, 3, 5, 3, 10, 3, 10, 3, 10, 5,  5,  11, 6, 11, 6, 11, 10, 11, 10, 12, 10, 5,  5,
      7, 7, 5, 4, 2, 9,  2, 9,  2, 9,  11, 12, 7,  7, 5,  4, 2,  9,  2,  9,  2,  9,  11, 12,
      7, 5, 5, 4, 2, 9,  2, 9,  2, 9,  11, 12, 5,  5, 5,  5, 1,  9,  1,  12, 1,  12, 11, 12};
  for (int index = 0; index < 72; ++index) {
    const int colour = FACE_COLOUR[index];
    if (colour == 10) continue;
    const FaceArea a = face_area(index);
    std::map<Rgb, int> counts = colour_counts(window, a.x, a.y, a.w, a.h);
    SCOPED_TRACE("button " + std::to_string(index));
    const Rgb face = nearest(PALETTE[colour]);
    EXPECT_GT(counts[face], a.w * a.h / 2) << "the face is not the nearest colour held";
    const int caption = counts[PALETTE[13]];
    EXPECT_GT(caption, 0) << "no caption drawn in black";
    EXPECT_GE(contrast(face, PALETTE[13]), 3.0);
  }
}

bool fill_colormap(Display* display, std::vector<XColor>& stored) {
  const int s = DefaultScreen(display);
  if (DefaultVisual(display, s)->c_class != PseudoColor) {
    return false;
  }
  // The test takes every free cell and gives them the colours another
  // program might hold, a colour cube of five levels a component and greys,
  // as its own writable cells.  Of the palette only the colours the server
  // keeps in shared cells (white, black) can then be allocated.
  const Colormap colormap = DefaultColormap(display, s);
  unsigned long cell = 0;
  while (XAllocColorCells(display, colormap, False, nullptr, 0, &cell, 1) != 0) {
    const std::size_t n = stored.size();
    XColor c = {};
    c.pixel = cell;
    const auto level = [](std::size_t v) { return static_cast<unsigned short>(v * 0x3fff); };
    if (n < 125) {
      c.red = level(n / 25);
      c.green = level(n / 5 % 5);
      c.blue = level(n % 5);
    } else {
      c.red = c.green = c.blue = static_cast<unsigned short>((n - 125) * 3 * 257 + 257);
    }
    c.flags = DoRed | DoGreen | DoBlue;
    stored.push_back(c);
  }
  EXPECT_GT(stored.size(), 125u);
  XStoreColors(display, colormap, stored.data(), static_cast<int>(stored.size()));
  return true;
}

// The dark theme on such a colormap: its colours too take the nearest held,
// and every caption still reads against its face.
TEST_F(ColourmapTest, DarkColoursThatCannotBeHadTakeTheNearestSoEveryCaptionStaysReadable) {
  std::vector<XColor> stored;
  if (!fill_colormap(display, stored)) {
    GTEST_SKIP() << "only a colormap with writable cells can be filled";
  }
  set_resources("abacor.Theme: dark\n");
  start();
  ASSERT_FALSE(HasFatalFailure());
  // The indicators are the last texts of the first frame.
  const auto indicators_drawn = [&] {
    const RgbImage now = capture(main_window);
    std::map<Rgb, int> panel;
    for (int x = 0; x < 150; ++x) ++panel[now.at(x, 22)];
    return panel.size() > 1;
  };
  ASSERT_TRUE(wait_for(indicators_drawn));
  EXPECT_EQ(program_errors().find("cannot allocate"), std::string::npos) << program_errors();
  const RgbImage window = settled_capture(main_window);
  // Between the keys the nearest of the dark grey, not the light look's.
  EXPECT_GT(contrast(window.at(5, 200), rgb(255, 255, 255)), 10.0);
  for (int index = 0; index < 72; ++index) {
    if (greyed_in_decimal(index)) continue;
    const FaceArea a = face_area(index);
    const std::map<Rgb, int> counts = colour_counts(window, a.x, a.y, a.w, a.h);
    SCOPED_TRACE("button " + std::to_string(index));
    ASSERT_EQ(counts.size(), 2U) << "a face and its caption";
    const Rgb face = counts.begin()->second > counts.rbegin()->second ? counts.begin()->first
                                                                      : counts.rbegin()->first;
    const Rgb caption =
        face == counts.begin()->first ? counts.rbegin()->first : counts.begin()->first;
    EXPECT_GE(contrast(face, caption), 3.0);
  }
}

// The goldens are refreshed with ABACOR_UPDATE_GOLDEN=1 ctest --test-dir build -R Golden
TEST_F(CalculatorWindowTest, StartScreenMatchesTheGolden) {
  EXPECT_TRUE(matches_golden("start_screen"));
}

TEST_F(CalculatorWindowTest, KeysFacesMatchTheGoldenAndKeysTurnsThemBack) {
  type("K");
  EXPECT_TRUE(matches_golden("keys_faces"));
  type("K");
  EXPECT_TRUE(matches_golden("start_screen"));
}

}  // namespace
}  // namespace abacor::xtest
