// Undo, redo and the paper tape on a real server: real key events through
// XTEST, the register window and the tape's window as pictures, and xclip
// as the other program for the tape's copy.
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/subprocess.h"

namespace abacor::xtest {
namespace {

constexpr int PANEL_X = 150;  // a point of the display panel
constexpr int PANEL_Y = 10;

// The tape's rows: baselines 17, 32, ... and the newest line on the last.
constexpr int TAPE_ROWS = 25;
constexpr int tape_baseline(int row) { return 17 + 15 * row; }

class HistoryTest : public XServerTest {
 protected:
  void SetUp() override {
    XServerTest::SetUp();
    if (HasFatalFailure()) return;
    home_ = program_home() + "/history" + display_name.substr(1);
    mkdir(home_.c_str(), 0755);
  }

  void TearDown() override {
    XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
    XSync(display, False);
    XServerTest::TearDown();
  }

  // Loads the resources with xrdb, writes the start-up file and starts the
  // program with the focus in its main window.
  void start_with(const std::string& resources, const std::string& startup = "") {
    std::ofstream(home_ + "/.abacorrc") << startup;
    load_resources(resources);
    if (HasFatalFailure()) return;
    start({.environment = {"HOME=" + home_}});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_for_start_screen());
    XSetInputFocus(display, main_window, RevertToPointerRoot, CurrentTime);
  }

  // Starts the program with its tape shown, types keys and waits for the
  // tape to hold lines.
  void start_with_tape(const std::string& keys, const std::vector<std::string>& lines) {
    start_with("abacor.Tape: on\n");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_for_tape_window(true));
    type(keys);
    ASSERT_TRUE(wait_for_image(tape_window, expected_tape(lines)));
  }

  // u is Ctrl+Z, r Ctrl+Y and R Ctrl+Shift+Z.
  void undo_and_redo(const std::string& keys) {
    const unsigned z = XKeysymToKeycode(display, XK_z);
    const unsigned y = XKeysymToKeycode(display, XK_y);
    for (const char k : keys) {
      if (k == 'u') tap_keycode(z, false, true);
      if (k == 'r') tap_keycode(y, false, true);
      if (k == 'R') tap_keycode(z, true, true);
    }
  }

  // A press of button on the tape window at x, y of that window.
  void click_tape(int x, int y, unsigned button) {
    int root_x = 0;
    int root_y = 0;
    root_position(tape_window, root_x, root_y);
    move_to_root(root_x + x, root_y + y);
    press(button);
    release(button);
  }

  // The tape as the program draws it: lines on the rows from first_row on
  // (the newest at the bottom when they end on the last), the line at
  // inverted white on black across the window, and the mark of newer lines
  // below when marked.
  RgbImage tape_picture(const std::vector<std::string>& lines, int first_row, int inverted,
                        bool marked) {
    std::vector<FillSpec> fills;
    std::vector<TextSpec> texts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int row = first_row + static_cast<int>(i);
      Rgb colour = PALETTE[13];
      if (static_cast<int>(i) == inverted) {
        fills.push_back({0, tape_baseline(row) - 12, 309, 15, PALETTE[13]});
        colour = PALETTE[0];
      }
      texts.push_back(
          {tape_line_left(lines[i]), tape_baseline(row), fonts.normal, colour, lines[i]});
    }
    if (marked) {
      // A triangle pointing down in the corner, under the last row.
      for (int row = 0; row < 5; ++row) {
        fills.push_back({297 - (4 - row), 380 + row, 2 * (4 - row) + 1, 1, PALETTE[13]});
      }
    }
    return draw_expected(309, 387, fills, texts);
  }

  std::string home_;
};

struct UndoCase {
  const char* name;
  const char* keys;     // typed first
  const char* history;  // u undo, r and R redo
  const char* display;  // the display afterwards
  const char* reg5;     // register 5 in the register window, or null
};

// clang-format off
const UndoCase UNDO_CASES[] = {
  {"a finished sum",           "12+3=",    "u",   "3",                   nullptr},
  {"a finished sum redone",    "12+3=",    "ur",  "15.00",               nullptr},
  {"redone with Shift",        "12+3=",    "uR",  "15.00",               nullptr},
  {"an entry being typed",     "12+34",    "u",   "3",                   nullptr},
  {"a pending operation",      "12+",      "u",   "12",                  nullptr},
  {"STO into a register",      "M42s5",    "u",   "42",                  "0.00"},
  {"STO redone twice",         "M42s5",    "uurr", "42.00",              "42.00"},
  {"a base change",            "255H",     "u",   "255",                 nullptr},
  {"an error",                 "5/0=",     "u",   "0",                   nullptr},
  {"an error redone",          "5/0=",     "ur",  "div: OVERFLOW error", nullptr},
  {"a new step ends the redo", "12+3",     "u4r", "4",                   nullptr},
};
// clang-format on

TEST_F(HistoryTest, CtrlZUndoesAndCtrlYRedo) {
  start_with("");
  if (HasFatalFailure()) return;
  for (const UndoCase& c : UNDO_CASES) {
    SCOPED_TRACE(c.name);
    // Each case from a clear calculator, its steps after those of the last.
    type("\x7f");
    ASSERT_TRUE(wait_for_display("0.00")) << "the last case's clr";
    type(c.keys);
    for (const char* h = c.history; *h != '\0'; ++h) {
      if (*h >= '0' && *h <= '9') {
        type(std::string(1, *h));
      } else {
        undo_and_redo(std::string(1, *h));
      }
    }
    EXPECT_TRUE(wait_for_display(c.display));
    if (c.reg5 != nullptr) {
      ASSERT_TRUE(wait_for_register_window(true));
      std::vector<std::string> regs(10, "0.00");
      regs[5] = c.reg5;
      EXPECT_TRUE(wait_for_image(register_window, expected_registers(regs)));
      // A clr first: an undone digit leaves STO waiting for one.
      type(
          "\x7f"
          "M");
      ASSERT_TRUE(wait_for_register_window(false));
    }
  }
}

TEST_F(HistoryTest, AFunctionReplayAPasteAndAMenuChoiceAreOneStepEach) {
  start_with("abacor.Menus: on\n", "f2 3+4=\n");
  if (HasFatalFailure()) return;
  // FUN 2 replays four keys; one undo takes them all back.
  type(
      "5+\x06"
      "2");
  ASSERT_TRUE(wait_for_display("12.00"));
  undo_and_redo("u");
  EXPECT_TRUE(wait_for_display("5.00"));
  undo_and_redo("r");
  EXPECT_TRUE(wait_for_display("12.00"));

  // The display copied by a click, and pasted back by the middle button.
  type(
      "\x7f"
      "12");
  click(PANEL_X, PANEL_Y);
  ASSERT_TRUE(wait_for([&] { return XGetSelectionOwner(display, XA_PRIMARY) == main_window; }));
  type("+");
  ASSERT_TRUE(wait_for_display("12.00"));
  click(PANEL_X, PANEL_Y, 2);
  ASSERT_TRUE(wait_for_display("12"));
  undo_and_redo("u");
  EXPECT_TRUE(wait_for_display("12.00"));
  undo_and_redo("r");
  type("=");
  EXPECT_TRUE(wait_for_display("24.00"));

  // STO's menu: a right press on STO and the digit 3 chooses register 3.
  type("M");
  ASSERT_TRUE(wait_for_register_window(true));
  move_to(key_centre_x(0), lower_centre_y(1));
  press(3);
  type("3");
  release(3);
  std::vector<std::string> regs(10, "0.00");
  regs[3] = "24.00";
  ASSERT_TRUE(wait_for_image(register_window, expected_registers(regs)));
  undo_and_redo("u");
  regs[3] = "0.00";
  EXPECT_TRUE(wait_for_image(register_window, expected_registers(regs)));
}

TEST_F(HistoryTest, NothingToUndoRingsTheBellOnce) {
  start_with("");
  if (HasFatalFailure()) return;
  watch_bells();
  undo_and_redo("u");
  EXPECT_TRUE(wait_for([&] { return bells == 1; })) << bells << " bells";
  type("7");
  ASSERT_TRUE(wait_for_display("7"));
  undo_and_redo("r");
  EXPECT_TRUE(wait_for([&] { return bells == 2; })) << bells << " bells";
  undo_and_redo("uu");
  EXPECT_TRUE(wait_for_display("0.00"));
  EXPECT_TRUE(wait_for([&] { return bells == 3; })) << bells << " bells";
  EXPECT_EQ(bells, 3);
}

TEST_F(HistoryTest, TheRingOf64DropsTheOldestStep) {
  start_with("");
  if (HasFatalFailure()) return;
  // 1, + and 63 repeated = are 65 steps: 64 undos reach the first 1.
  type("1+" + std::string(63, '='), true);
  ASSERT_TRUE(wait_for_display("64.00"));
  watch_bells();
  undo_and_redo(std::string(64, 'u'));
  EXPECT_TRUE(wait_for_display("1"));
  EXPECT_EQ(bells, 0);
  undo_and_redo("u");
  EXPECT_TRUE(wait_for([&] { return bells == 1; })) << bells << " bells";
  EXPECT_TRUE(wait_for_display("1"));
}

bool calc_is_hex(const char* keys) { return std::string(keys).find('H') != std::string::npos; }

struct TapeCase {
  const char* keys;
  std::vector<std::string> lines;
};

TEST_F(HistoryTest, CtrlPShowsTheTapesLinesInEachBaseAndNotation) {
  start_with("");
  if (HasFatalFailure()) return;
  EXPECT_FALSE(tape_mapped);
  type("\x10");
  ASSERT_TRUE(wait_for_tape_window(true));
  // clang-format off
  const TapeCase cases[] = {
    {"12+3=",          {"12.00 +", "3.00 =", "15.00"}},
    {"2S",             {"SQRT 2.00 = 1.41"}},
    {"42s5r5",         {"STO 5  42.00", "RCL 5  42.00"}},
    {"255H+1=",        {"ff.00 +", "1.00 =", "100.00"}},
    {"\x0e" "1500+1=", {"1.50e+03 +", "1.00e+00 =", "1.50e+03"}},
    {"5/0=",           {"5.00 /", "0.00 =", "div: OVERFLOW error"}},
  };
  // clang-format on
  std::vector<std::string> all;
  for (const TapeCase& c : cases) {
    SCOPED_TRACE(c.keys);
    type(c.keys);
    all.insert(all.end(), c.lines.begin(), c.lines.end());
    EXPECT_TRUE(wait_for_image(tape_window, expected_tape(all)));
    // Back to DEC and FIX from a clr, which rules a line.
    type("\x7f");
    all.emplace_back("----------------");
    if (calc_is_hex(c.keys)) type("D");
    if (std::string(c.keys).find('\x0e') != std::string::npos) type("\x0e");
  }
  // Undo takes a step's lines off; Ctrl+P hides the tape.
  type("7+");
  undo_and_redo("u");
  EXPECT_TRUE(wait_for_image(tape_window, expected_tape(all)));
  type("\x10");
  EXPECT_TRUE(wait_for_tape_window(false));
}

TEST_F(HistoryTest, TheTapeResourceShowsItAndItsClicksCopyAndEnterANumber) {
  const std::vector<std::string> lines = {"12.00 +", "3.00 =", "15.00", "SQRT 2.00 = 1.41"};
  start_with_tape("12+3=2S", lines);
  if (HasFatalFailure()) return;

  // A left click on the 15.00 line gives xclip its number.
  click_tape(40, tape_baseline(TAPE_ROWS - 2) - 4, 1);
  ASSERT_TRUE(wait_for([&] { return XGetSelectionOwner(display, XA_PRIMARY) == main_window; }));
  for (const char* selection : {"primary", "clipboard"}) {
    const auto out = abacor::testing::run_program(
        "/usr/bin/timeout", {"5", "xclip", "-o", "-selection", selection},
        {.input = "", .directory = "", .environment = {"DISPLAY=" + display_name}});
    EXPECT_EQ(out.out, "15.00") << selection << ": " << out.err;
  }

  // A middle click on the 12.00 line enters it; the sum goes on from it.
  // The "1.41 +" that came meanwhile moved nothing: the pointer is in the
  // tape.
  type("+");
  click_tape(40, tape_baseline(TAPE_ROWS - 4) - 4, 2);
  ASSERT_TRUE(wait_for_display("12.00"));
  type("=");
  EXPECT_TRUE(wait_for_display("13.41"));

  // Keys typed in the tape window act as in the main window.
  typing_window = tape_window;
  type(
      "\x7f"
      "9");
  typing_window = 0;
  EXPECT_TRUE(wait_for_display("9"));

  // The window manager's close request hides it.
  XEvent close = delete_window_message(display, tape_window);
  XSendEvent(display, tape_window, False, NoEventMask, &close);
  EXPECT_TRUE(wait_for_tape_window(false));
  EXPECT_EQ(wait_exit(300), -1) << "the program ended";
}

TEST_F(HistoryTest, AClickedLineIsShownInvertedUntilTheNextKey) {
  const std::vector<std::string> lines = {"12.00 +", "3.00 =", "15.00"};
  start_with_tape("12+3=", lines);
  if (HasFatalFailure()) return;
  click_tape(40, tape_baseline(TAPE_ROWS - 2) - 4, 1);
  EXPECT_TRUE(wait_for_image(tape_window, tape_picture(lines, TAPE_ROWS - 3, 1, false)));
  // A key ends it; the pointer is still in the tape, which holds its lines.
  type("4");
  ASSERT_TRUE(wait_for_display("4"));
  EXPECT_TRUE(wait_for_image(tape_window, expected_tape(lines)));
}

// What went wrong before: a line clicked while a new one comes in must be
// the line aimed at.
TEST_F(HistoryTest, NewLinesLeaveTheLinesUnderThePointerWhereTheyAre) {
  const std::vector<std::string> lines = {"7.25 +", "100.00 =", "107.25"};
  start_with_tape("7.25+100=", lines);
  if (HasFatalFailure()) return;
  // The pointer in the tape, then new lines: nothing moves, the mark tells
  // of newer lines.
  int x = 0;
  int y = 0;
  root_position(tape_window, x, y);
  move_to_root(x + 40, y + tape_baseline(TAPE_ROWS - 3) - 4);
  type("x2=");
  ASSERT_TRUE(wait_for_display("214.50"));
  EXPECT_TRUE(wait_for_image(tape_window, tape_picture(lines, TAPE_ROWS - 3, -1, true)));
  // The click takes the line under the pointer.
  type("+");
  click_tape(40, tape_baseline(TAPE_ROWS - 3) - 4, 2);
  ASSERT_TRUE(wait_for_display("7.25"));
  type("=");
  EXPECT_TRUE(wait_for_display("221.75"));
  // The wheel down to the end shows the newest lines, without the mark.
  const std::vector<std::string> all = {"7.25 +", "100.00 =", "107.25", "107.25 X", "2.00 =",
                                        "214.50", "214.50 +", "7.25 =", "221.75"};
  for (int i = 0; i < 6; ++i) click_tape(40, 100, 5);
  EXPECT_TRUE(wait_for_image(tape_window, expected_tape(all)));
  // Once the pointer has left, the view follows the newest line again.
  type("+1=");
  ASSERT_TRUE(wait_for_display("222.75"));
  move_to_root(x - 30, y + 100);
  std::vector<std::string> newest = all;
  newest.insert(newest.end(), {"221.75 +", "1.00 =", "222.75"});
  EXPECT_TRUE(wait_for_image(tape_window, expected_tape(newest)));
}

TEST_F(HistoryTest, ATapeDestroyedByAnotherProgramComesBackWithItsLinesOnCtrlP) {
  const std::vector<std::string> lines = {"12.00 +", "3.00 =", "15.00"};
  start_with_tape("12+3=", lines);
  if (HasFatalFailure()) return;
  const Window first = tape_window;
  XDestroyWindow(display, first);
  XSync(display, False);
  ASSERT_TRUE(wait_for([&] { return tape_destroyed; }));
  // The program goes on with its tape hidden; Ctrl+P makes a new window
  // that shows every line.
  type("4");
  ASSERT_TRUE(wait_for_display("4"));
  type("\x10");
  ASSERT_TRUE(wait_for_tape_window(true));
  EXPECT_NE(tape_window, first);
  EXPECT_TRUE(wait_for_image(tape_window, expected_tape(lines)));
  EXPECT_EQ(wait_exit(200), -1) << "the program ended";
}

}  // namespace
}  // namespace abacor::xtest
