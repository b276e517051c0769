// The bit window on a real server: Ctrl+B and the "Bits" resource, its
// cells and readings for a table of values in DEC and HEX, clicks that flip
// bits and the operations that use the result, the clicks it refuses, keys
// typed in it, its properties and close request, the requests it costs, and
// its picture against the golden screenshot.
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace abacor::xtest {
namespace {

// The bit window's layout, as the program draws it at scale 1.
constexpr int cell_left(int bit) {
  const int column = 15 - bit % 16;
  return 33 + column * 14 + column / 4 * 6;
}
constexpr int cell_top(int bit) { return bit < 16 ? 34 : 10; }
constexpr int CELL_WIDTH = 13;
constexpr int CELL_HEIGHT = 18;
constexpr int reading_baseline(int line) { return 72 + 15 * line; }

// A value as the bit window must show it.
struct BitCase {
  const char* name;
  const char* keys;  // typed after clr in DEC
  bool blank;        // the cells blank, the readings empty
  unsigned word;
  bool reduced;
  const char* unsigned_text;
  const char* signed_text;
  const char* narrow_text;  // signed 16-bit / signed 8-bit
  const char* hex_text;
};

class BitsTest : public XServerTest {
 protected:
  void TearDown() override {
    XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
    XSync(display, False);
    XServerTest::TearDown();
  }

  // Starts the program and shows the bit window with Ctrl+B.
  void start_shown(const StartOptions& options = {}) {
    start(options);
    ASSERT_TRUE(wait_for_start_screen());
    type("\x02");
    ASSERT_TRUE(wait_for_bit_window(true));
  }

  // A left click in the middle of the cell of bit.
  void click_bit(int bit) {
    int x = 0;
    int y = 0;
    root_position(bit_window, x, y);
    move_to_root(x + cell_left(bit) + CELL_WIDTH / 2, y + cell_top(bit) + CELL_HEIGHT / 2);
    press(1);
    release(1);
  }

  // The bit window as the test draws it.
  RgbImage expected_bits(const BitCase& c) {
    std::vector<FillSpec> fills;
    std::vector<TextSpec> texts = {{15, 23, "fixed", PALETTE[13], "31"},
                                   {15, 47, "fixed", PALETTE[13], "15"},
                                   {280, 23, "fixed", PALETTE[13], "16"},
                                   {280, 47, "fixed", PALETTE[13], "0"}};
    for (int bit = 0; bit < 32; ++bit) {
      const bool set = !c.blank && (c.word >> bit & 1u) != 0;
      fills.push_back({cell_left(bit), cell_top(bit), CELL_WIDTH, CELL_HEIGHT, PALETTE[13]});
      fills.push_back({cell_left(bit) + 1, cell_top(bit) + 1, CELL_WIDTH - 2, CELL_HEIGHT - 2,
                       set ? PALETTE[9] : PALETTE[0]});
      if (!c.blank) {
        texts.push_back(
            {cell_left(bit) + 4, cell_top(bit) + 13, "fixed", PALETTE[13], set ? "1" : "0"});
      }
    }
    const char* labels[] = {"unsigned", "signed 32", "signed 16/8", "hex"};
    const char* values[] = {c.unsigned_text, c.signed_text, c.narrow_text, c.hex_text};
    for (int line = 0; line < 4; ++line) {
      texts.push_back({15, reading_baseline(line), "fixed", PALETTE[13], labels[line]});
      if (!c.blank) {
        texts.push_back({99, reading_baseline(line), "fixed", PALETTE[13], values[line]});
      }
    }
    if (c.reduced) {
      texts.push_back({252, reading_baseline(3), "fixed", PALETTE[13], "reduced"});
    }
    return draw_expected(309, 130, fills, texts);
  }

  ::testing::AssertionResult shows(const BitCase& c) {
    return wait_for_image(bit_window, expected_bits(c));
  }
};

// clang-format off
const BitCase BIT_CASES[] = {
  // name              keys           blank  word         reduced unsigned      signed         16 / 8       hex
  {"Zero",             "0",           false, 0,           false, "0",          "0",           "0 / 0",     "00000000"},
  {"One",              "1",           false, 1,           false, "1",          "1",           "1 / 1",     "00000001"},
  {"Five",             "5",           false, 5,           false, "5",          "5",           "5 / 5",     "00000005"},
  {"Byte",             "255",         false, 255,         false, "255",        "255",         "255 / -1",  "000000ff"},
  {"Half",             "65535",       false, 65535,       false, "65535",      "65535",       "-1 / -1",   "0000ffff"},
  {"LargestSigned",    "2147483647",  false, 0x7fffffff,  false, "2147483647", "2147483647",  "-1 / -1",   "7fffffff"},
  {"TopBit",           "2147483648",  false, 0x80000000,  false, "2147483648", "-2147483648", "0 / 0",     "80000000"},
  {"AllOnes",          "4294967295",  false, 0xffffffff,  false, "4294967295", "-1",          "-1 / -1",   "ffffffff"},
  {"MinusOne",         "1C",          false, 0xffffffff,  true,  "4294967295", "-1",          "-1 / -1",   "ffffffff"},
  {"Fraction",         "2.5",         false, 2,           true,  "2",          "2",           "2 / 2",     "00000002"},
  {"BeyondTheWord",    "4294967299",  false, 3,           true,  "3",          "3",           "3 / 3",     "00000003"},
  {"NotANumber",       "1CS",         true,  0,           false, "",           "",            "",          ""},
  {"ErrorState",       "5/0=",        true,  0,           false, "",           "",            "",          ""},
};
// clang-format on

TEST_F(BitsTest, CellsAndReadingsOfATableOfValuesInDecAndHex) {
  start_shown();
  for (const BitCase& c : BIT_CASES) {
    SCOPED_TRACE(c.name);
    type(std::string("\x7f"
                     "D") +
         c.keys);
    EXPECT_TRUE(shows(c));
    // The readings are of the word, whatever the base.  The error state
    // takes no base key: there the keys are typed in HEX.
    type(c.blank ? "\x7f"
                   "H"
                 : "H");
    ASSERT_TRUE(wait_for_indicators("HEX", "DEG", "FIX"));
    if (c.blank) type(c.keys);
    EXPECT_TRUE(shows(c));
  }
}

TEST_F(BitsTest, ValuesTypedInHexShowTheirWord) {
  start_shown();
  type("H");
  ASSERT_TRUE(wait_for_indicators("HEX", "DEG", "FIX"));
  const BitCase top = {"",      "",        false, 0x80000000, false, "2147483648", "-2147483648",
                       "0 / 0", "80000000"};
  type("80000000");
  EXPECT_TRUE(shows(top));
  // Each digit typed is followed: the entry 8000 on its way there.
  type(
      "\x7f"
      "8000");
  EXPECT_TRUE(shows({"", "", false, 0x8000, false, "32768", "32768", "-32768 / 0", "00008000"}));
  type(
      "\x7f"
      "ff");
  EXPECT_TRUE(shows({"", "", false, 255, false, "255", "255", "255 / -1", "000000ff"}));
}

TEST_F(BitsTest, FollowsResultsRecallAndTheErrorsEnd) {
  start_shown();
  const BitCase byte = {"", "", false, 255, false, "255", "255", "255 / -1", "000000ff"};
  const BitCase zero = {"", "", false, 0, false, "0", "0", "0 / 0", "00000000"};
  type("255s3\x7f");
  EXPECT_TRUE(shows(zero));
  type("r3");
  EXPECT_TRUE(shows(byte));
  type("+1=");
  EXPECT_TRUE(shows({"", "", false, 256, false, "256", "256", "256 / 0", "00000100"}));
  type("~");  // NOT
  EXPECT_TRUE(
      shows({"", "", false, 0xfffffeff, false, "4294967039", "-257", "-257 / -1", "fffffeff"}));
  type("/0=");
  EXPECT_TRUE(shows({"", "", true, 0, false, "", "", "", ""}));
  type("\x7f");
  EXPECT_TRUE(shows(zero));
}

// A click and then the operation that uses its result, with what the
// display shows after each.
struct ClickCase {
  const char* name;
  const char* before;  // typed after clr
  int bit;
  const char* flipped;  // the display after the click
  const char* after;    // typed next
  const char* result;   // the display then
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class BitClickTest : public BitsTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(BitClickTest, FlipsTheBitAndTheResultIsAnOperand) {
  const ClickCase& c = GetParam();
  start_shown();
  type(std::string("\x7f") + c.before);
  click_bit(c.bit);
  EXPECT_TRUE(wait_for_display(c.flipped));
  type(c.after);
  EXPECT_TRUE(wait_for_display(c.result));
}

INSTANTIATE_TEST_SUITE_P(
    Bits, BitClickTest,
    ::testing::Values(ClickCase{"Bit1AsTheRightOperand", "5+", 1, "7.00", "=", "12.00"},
                      ClickCase{"Bit31Of7", "7", 31, "2147483655.00", "-7=", "2147483648.00"},
                      ClickCase{"Bit0OfZero", "0", 0, "1.00", "+1=", "2.00"},
                      ClickCase{"Bit15Cleared", "65535", 15, "32767.00", "&255=", "255.00"},
                      ClickCase{"Bit16Set", "1", 16, "65537.00", "x2=", "131074.00"},
                      ClickCase{"Bit31ClearedOfAllOnes", "4294967295", 31, "2147483647.00",
                                "+1=", "2147483648.00"},
                      // A click ends the entry being typed: the next digit starts a number.
                      ClickCase{"EndsTheEntry", "12", 0, "13.00", "4+1=", "5.00"},
                      // A reduced value: the word the bitwise operations use.
                      ClickCase{"OfAFraction", "2.5", 0, "3.00", "x2=", "6.00"},
                      ClickCase{"OfMinusOne", "1C", 0, "4294967294.00", "+1=", "4294967295.00"},
                      ClickCase{"InHex", "Hff", 0, "fe.00", "|1=", "ff.00"},
                      // After '=' the clicked number is the next operation's operand.
                      ClickCase{"AfterEquals", "2+3=", 16, "65541.00", "-5=", "65536.00"}),
    [](const auto& test) { return std::string(test.param.name); });

// A state in which a click does nothing: keys that lead into it, the keys
// that end it, and the display then, as without the click.
struct RefusedCase {
  const char* name;
  const char* into;
  const char* out;
  const char* display;
  int bit = 0;  // the cell clicked
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedClickTest : public BitsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedClickTest, ChangesNothingAndRingsNoBell) {
  const RefusedCase& c = GetParam();
  start_shown();
  watch_bells();
  type(std::string("\x7f") + c.into);
  click_bit(c.bit);
  type(c.out);
  EXPECT_TRUE(wait_for_display(c.display));
  EXPECT_EQ(bells, 0);
}

INSTANTIATE_TEST_SUITE_P(Pending, RefusedClickTest,
                         ::testing::Values(RefusedCase{"Store", "5s", "3\x7fr3", "5.00"},
                                           RefusedCase{"Recall", "5r", "0", "0.00"},
                                           RefusedCase{"Constant", "5#", "3", "3.14"},
                                           RefusedCase{"Function", "5\x06", "0", "5.00"},
                                           RefusedCase{"Accuracy", "5A", "3", "5.000"},
                                           RefusedCase{"ShiftLeft", "5<", "1", "10.00"},
                                           RefusedCase{"ShiftRight", "5>", "1", "2.00", 1},
                                           RefusedCase{"Exchange", "5\x05", "0\x7fr0", "5.00"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(BitsTest, AClickInTheErrorStateRingsTheBellOnceAndChangesNothing) {
  start_shown();
  watch_bells();
  type("5/0=");
  ASSERT_TRUE(wait_for_display("div: OVERFLOW error"));
  click_bit(0);
  EXPECT_TRUE(wait_for([&] { return bells == 1; }));
  EXPECT_TRUE(wait_for_display("div: OVERFLOW error"));
  EXPECT_TRUE(shows({"", "", true, 0, false, "", "", "", ""}));
  // The keys the error state takes still work, and then clicks do again.
  type("\x7f");
  click_bit(2);
  EXPECT_TRUE(wait_for_display("4.00"));
  EXPECT_EQ(bells, 1);
}

TEST_F(BitsTest, AClickWhileHelpWaitsOrIsShownDoesNothing) {
  start_shown({.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  type("5");
  // The first ? shows its own help at once: a help text is on the screen.
  type("?");
  ASSERT_TRUE(wait_for([&] { return !static_cast<bool>(wait_for_display("5", 50)); }));
  click_bit(0);
  type("?");
  ASSERT_TRUE(wait_for_display("5.00"));
  // Now ? waits for the button to explain.
  type("?");
  click_bit(0);
  type("1");  // its help
  click_bit(1);
  type("1");  // closes it
  EXPECT_TRUE(wait_for_display("5.00"));
  EXPECT_TRUE(shows({"", "", false, 5, false, "5", "5", "5 / 5", "00000005"}));
}

TEST_F(BitsTest, AReleaseOnAnotherCellFlipsNothing) {
  start_shown();
  type("5");
  int x = 0;
  int y = 0;
  root_position(bit_window, x, y);
  move_to_root(x + cell_left(0) + 6, y + cell_top(0) + 9);
  press(1);
  move_to_root(x + cell_left(1) + 6, y + cell_top(1) + 9);
  release(1);
  type("+");
  EXPECT_TRUE(wait_for_display("5.00"));
  // Between the cells nothing is hit.
  move_to_root(x + cell_left(0) - 1, y + cell_top(0) + 9);
  press(1);
  release(1);
  type("=");
  EXPECT_TRUE(wait_for_display("10.00"));
}

TEST_F(BitsTest, KeysTypedInTheBitWindowActAsInTheMainWindow) {
  start_shown();
  typing_window = bit_window;
  type("12+3=");
  EXPECT_TRUE(wait_for_display("15.00"));
  type("H");
  EXPECT_TRUE(wait_for_indicators("HEX", "DEG", "FIX"));
  // Ctrl+B there hides it too.
  type("\x02");
  EXPECT_TRUE(wait_for_bit_window(false));
}

// Another program destroys the shown bit window: the program goes on, and
// the next Ctrl+B shows a new window with the display's word.
TEST_F(BitsTest, DestroyedByAnotherProgramTheNextCtrlBMakesANewOne) {
  start_shown();
  type("255");
  const Window old = bit_window;
  XDestroyWindow(display, old);
  XSync(display, False);
  ASSERT_TRUE(wait_for([&] { return bits_destroyed; }));
  type("+1=");
  EXPECT_TRUE(wait_for_display("256.00")) << "the program does not take keys: " << program_errors();
  type("\x02");
  ASSERT_TRUE(wait_for_bit_window(true));
  EXPECT_NE(bit_window, old);
  EXPECT_TRUE(shows({"", "", false, 256, false, "256", "256", "256 / 0", "00000100"}));
  EXPECT_EQ(program_errors().find("X Error"), std::string::npos) << program_errors();
}

TEST_F(BitsTest, CtrlBShowsAndHidesTheWindowAndItIsRepaintedWhenShown) {
  start();
  ASSERT_TRUE(wait_for_start_screen());
  ASSERT_NE(bit_window, 0u);
  EXPECT_FALSE(bits_mapped);
  type("\x02");
  ASSERT_TRUE(wait_for_bit_window(true));
  const BitCase zero = {"", "", false, 0, false, "0", "0", "0 / 0", "00000000"};
  EXPECT_TRUE(shows(zero));
  type("\x02");
  EXPECT_TRUE(wait_for_bit_window(false));
  // What changed while it was hidden is there when it comes back.
  type("255");
  type("\x02");
  ASSERT_TRUE(wait_for_bit_window(true));
  EXPECT_TRUE(shows({"", "", false, 255, false, "255", "255", "255 / -1", "000000ff"}));
  // Ctrl+B is no button's key: the display is untouched, in the error state
  // as well.
  type("/0=\x02\x02");
  EXPECT_TRUE(wait_for_bit_window(true));
  EXPECT_TRUE(wait_for_display("div: OVERFLOW error"));
}

struct ResourceCase {
  const char* value;
  bool shown;
};

class BitsResourceTest : public BitsTest, public ::testing::WithParamInterface<ResourceCase> {};

TEST_P(BitsResourceTest, ShowsTheWindowAtStartUp) {
  const std::string db = std::string("abacor.Bits: ") + GetParam().value + "\n";
  XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(db.c_str()), static_cast<int>(db.size()));
  XSync(display, False);
  start();
  ASSERT_TRUE(wait_for_start_screen());
  if (GetParam().shown) {
    ASSERT_TRUE(wait_for_bit_window(true));
    EXPECT_TRUE(shows({"", "", false, 0, false, "0", "0", "0 / 0", "00000000"}));
  }
  // Ctrl+B turns it the other way, so it was as the resource says.
  type("\x02");
  EXPECT_TRUE(wait_for_bit_window(!GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Values, BitsResourceTest,
                         ::testing::Values(ResourceCase{"on", true}, ResourceCase{"TRUE", true},
                                           ResourceCase{"Yes", true}, ResourceCase{"off", false},
                                           ResourceCase{"1", true}, ResourceCase{"0", false},
                                           ResourceCase{"FALSE", false}, ResourceCase{"No", false}),
                         [](const auto& test) {
                           return std::string(test.param.value) +
                                  (test.param.shown ? "Shows" : "Hides");
                         });

// The tape writes a flipped bit as a line of its own with the value it
// gave, and STO with the value stored, the numbers on one column of points.
TEST_F(BitsTest, AFlippedBitAndAStoreWriteTheirValuesOnTheTape) {
  load_resources("abacor.Tape: on\n");
  start_shown();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(wait_for_tape_window(true));
  type(
      "42.5s3"
      "1");
  click_bit(31);
  ASSERT_TRUE(wait_for_display("2147483649.00"));
  type("+1=");
  EXPECT_TRUE(
      wait_for_image(tape_window, expected_tape({"STO 3  42.50", "bit 31  2147483649.00",
                                                 "2147483649.00 +", "1.00 =", "2147483650.00"})));
}

TEST_F(BitsTest, TheWindowCarriesTheClassNameProtocolsAndSize) {
  start_shown();
  const std::string expected =
      "WM_CLASS(STRING) = \"abacor\", \"Abacor\"\n"
      "_NET_WM_NAME(UTF8_STRING) = \"abacor bits\"\n"
      "_NET_WM_PID(CARDINAL) = " +
      std::to_string(pid) + "\nWM_CLIENT_MACHINE(STRING) = \"" + host_name() + "\"\n";
  EXPECT_EQ(xprop(display_name, bit_window,
                  {"WM_CLASS", "_NET_WM_NAME", "_NET_WM_PID", "WM_CLIENT_MACHINE"}),
            expected);
  Atom* protocols = nullptr;
  int count = 0;
  ASSERT_NE(XGetWMProtocols(display, bit_window, &protocols, &count), 0);
  EXPECT_EQ(std::vector<Atom>(protocols, protocols + count),
            std::vector<Atom>{XInternAtom(display, "WM_DELETE_WINDOW", False)});
  XFree(protocols);
  Geometry g;
  ASSERT_TRUE(geometry_of(bit_window, g));
  EXPECT_EQ(g.width, 309u);
  EXPECT_EQ(g.height, 130u);
  EXPECT_EQ(g.border, 2u);
  // Below the register window, beside the main window.
  EXPECT_EQ(g.x, 324);
  EXPECT_EQ(g.y, 230);
}

TEST_F(BitsTest, TheCloseRequestHidesTheWindowAndQuitDestroysIt) {
  start_shown();
  type("12+");
  XEvent close = delete_window_message(display, bit_window);
  XSendEvent(display, bit_window, False, NoEventMask, &close);
  XSync(display, False);
  EXPECT_TRUE(wait_for_bit_window(false));
  // A second request for the hidden window changes nothing; the calculation
  // goes on, and Ctrl+B shows the window again at once.
  XSendEvent(display, bit_window, False, NoEventMask, &close);
  type("3=");
  EXPECT_TRUE(wait_for_display("15.00"));
  EXPECT_FALSE(bits_mapped);
  type("\x02");
  EXPECT_TRUE(wait_for_bit_window(true));
  EXPECT_TRUE(shows({"", "", false, 15, false, "15", "15", "15 / 15", "0000000f"}));
  type("q");
  EXPECT_EQ(wait_exit(), 0) << program_errors();
  EXPECT_TRUE(wait_for([&] { return main_destroyed && regs_destroyed && bits_destroyed; }));
}

TEST_F(BitsTest, AKeySendsNothingForTheHiddenWindowAndOnlyTheChangedCellsForTheShownOne) {
  start_shown();
  type("1");
  ASSERT_TRUE(wait_for_display("1"));
  // Shown: the digit 3 after 1 makes 13, two more cells set and three
  // readings changed: a few fills and texts, no round trip.
  RequestRecording recording;
  ASSERT_TRUE(recording.start(display, display_name, main_window));
  type("3");
  ASSERT_TRUE(wait_for_display("13"));
  ASSERT_TRUE(shows({"", "", false, 13, false, "13", "13", "13 / 13", "0000000d"}));
  const std::vector<RecordedRequest> shown = recording.stop();
  int on_bits = 0;
  for (const RecordedRequest& r : shown) {
    if (r.resource == bit_window) ++on_bits;
  }
  EXPECT_GT(on_bits, 0);
  EXPECT_LE(on_bits, 12);
  EXPECT_TRUE(round_trips(shown).empty());

  // Hidden: not one request names it, whatever the keys change.
  type("\x02");
  ASSERT_TRUE(wait_for_bit_window(false));
  RequestRecording hidden;
  ASSERT_TRUE(hidden.start(display, display_name, main_window));
  type("+255=H~");
  ASSERT_TRUE(wait_for_indicators("HEX", "DEG", "FIX"));
  for (const RecordedRequest& r : hidden.stop()) {
    EXPECT_NE(r.resource, bit_window) << "request " << r.major;
  }
}

// The goldens are refreshed with ABACOR_UPDATE_GOLDEN=1 ctest --test-dir build -R Golden
TEST_F(BitsTest, GoldenBitWindow) {
  start_shown();
  // A reduced negative value: both rows, both colours and the mark.
  type("12345678C");
  EXPECT_TRUE(window_matches_golden(bit_window, "bits"));
}

}  // namespace
}  // namespace abacor::xtest
