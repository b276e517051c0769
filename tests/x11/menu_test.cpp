// The register-choice menus on a real server, with "Menus: on" set through
// xrdb: choosing by press, drag and release on each menu button, releases
// that choose nothing, the keys a menu takes and those it keeps, exposures
// while it is up, what its lines show, and a thousand opens that leave the
// program's resources and memory as they were.
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/extensions/XRes.h>
#include <X11/keysym.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/subprocess.h"

namespace abacor::xtest {
namespace {

struct Spot {
  int x;
  int y;
};

constexpr Spot upper(int row, int column) { return {key_centre_x(column), upper_centre_y(row)}; }
constexpr Spot lower(int row, int column) { return {key_centre_x(column), lower_centre_y(row)}; }

// The eight menu buttons.
constexpr Spot EXCH = upper(0, 0);
constexpr Spot CON = lower(0, 0);
constexpr Spot FUN = lower(0, 5);
constexpr Spot STO = lower(1, 0);
constexpr Spot RCL = lower(1, 1);
constexpr Spot SHIFT_LEFT = upper(1, 2);
constexpr Spot SHIFT_RIGHT = upper(1, 3);
constexpr Spot ACC = lower(4, 0);

// What the menu tests start with.
const std::string STARTUP_FILE =
    "r3 42\n"
    "r5 1500\n"
    "f2 x2= doubles the display\n";

// The menu's layout: a text starts this far in, the window's inside is at
// most this wide.
constexpr int TEXT_PAD = 4;
constexpr int MAX_WIDTH = 480;

class MenuTest : public XServerTest {
 protected:
  void SetUp() override {
    XServerTest::SetUp();
    if (HasFatalFailure()) return;
    // A home of its own on each server, since the servers' tests run side
    // by side and the others must find no start-up file.
    home_ = program_home() + "/menus" + display_name.substr(1);
    mkdir(home_.c_str(), 0755);
    font_ = XLoadQueryFont(display, "fixed");
    ASSERT_NE(font_, nullptr);
    line_height_ = font_->ascent + font_->descent + 2;
  }

  void TearDown() override {
    XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
    XSync(display, False);
    if (font_ != nullptr) XFreeFont(display, font_);
    XServerTest::TearDown();
  }

  // Loads the resources with xrdb, writes the start-up file and starts the
  // program; menu_ is then its menu window, or 0 when it has none.
  void start_with(const std::string& resources, const std::string& startup = STARTUP_FILE) {
    ASSERT_NO_FATAL_FAILURE(prepare(resources, startup));
    start({.environment = {"HOME=" + home_}});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_for_start_screen());
    menu_ = find_menu_window();
  }
  // Writes the start-up file and loads the resources with xrdb.
  void prepare(const std::string& resources, const std::string& startup = STARTUP_FILE) {
    std::ofstream(home_ + "/.abacorrc") << startup;
    ASSERT_NO_FATAL_FAILURE(load_resources(resources));
  }
  void start_with_menus(const std::string& startup = STARTUP_FILE) {
    start_with("abacor.Menus: on\n", startup);
    ASSERT_NE(menu_, 0u) << "no menu window";
  }

  // The program's one override-redirect window.
  Window find_menu_window() {
    const XID base = client_base();
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, root, &root_return, &parent, &children, &count);
    Window found = 0;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a = {};
      if ((children[i] & ~mask_) == base && XGetWindowAttributes(display, children[i], &a) != 0 &&
          a.override_redirect) {
        found = children[i];
      }
    }
    XFree(children);
    return found;
  }

  // The resource base of the program's connection, with mask_ set.
  XID client_base() {
    int count = 0;
    XResClient* clients = nullptr;
    XResQueryClients(display, &count, &clients);
    XID base = 0;
    for (int i = 0; i < count; ++i) {
      if ((main_window & ~clients[i].resource_mask) == clients[i].resource_base) {
        base = clients[i].resource_base;
        mask_ = clients[i].resource_mask;
      }
    }
    XFree(clients);
    return base;
  }

  // Whether the test could grab the pointer now: not while the program has it.
  bool pointer_free() {
    const int result = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync,
                                    GrabModeAsync, 0, 0, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return result == GrabSuccess;
  }

  bool menu_shown() {
    XWindowAttributes a = {};
    return XGetWindowAttributes(display, menu_, &a) != 0 && a.map_state == IsViewable;
  }
  ::testing::AssertionResult wait_for_menu(bool shown) {
    if (wait_for([&] { return menu_shown() == shown; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the menu is " << (shown ? "not " : "still ") << "up";
  }

  // A right press on the button, and the menu up.
  void open_menu(const Spot& button) {
    move_to(button.x, button.y);
    press(3);
    ASSERT_TRUE(wait_for_menu(true));
  }
  // The middle of a choice line (0..9) on the root.
  void move_to_line(int line) {
    int x = 0;
    int y = 0;
    root_position(menu_, x, y);
    move_to_root(x + 20, y + line_height_ * (line + 1) + line_height_ / 2);
  }
  void choose(const Spot& button, int line) {
    open_menu(button);
    move_to_line(line);
    release(3);
    ASSERT_TRUE(wait_for_menu(false));
  }

  // Choice line 0..9 as the menu shows it, when not highlighted.
  RgbImage line_image(int line) {
    const RgbImage menu = capture(menu_);
    return crop(menu, 0, line_height_ * (line + 1), menu.width, line_height_);
  }
  RgbImage expected_line(const std::string& text, int width) {
    return draw_expected(width, line_height_,
                         {{TEXT_PAD, 1 + font_->ascent, "fixed", PALETTE[13], text}});
  }
  // How choice line `line` differs from `text` once the menu has drawn it:
  // a mapped menu may not have painted yet, so the comparison is retried
  // until it matches or the wait runs out.
  std::string line_difference(int line, const std::string& text) {
    std::string difference;
    wait_for([&] {
      const RgbImage shown = line_image(line);
      difference =
          compare_region(shown, expected_line(text, shown.width), 0, 0, shown.width, shown.height);
      return difference.empty();
    });
    return difference;
  }

  std::string home_;
  XFontStruct* font_ = nullptr;
  int line_height_ = 0;
  Window menu_ = 0;
  XID mask_ = 0;
};

struct ChoiceCase {
  const char* name;
  const char* before;  // typed first
  Spot button;
  int line;
  const char* shown;    // the display after the choice
  const char* after;    // typed then
  const char* finally;  // the display after that
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class MenuChoiceTest : public MenuTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(MenuChoiceTest, APressDragAndReleaseOnALineChoosesItsDigit) {
  const ChoiceCase& c = GetParam();
  start_with_menus();
  if (HasFatalFailure()) return;
  type(c.before);
  choose(c.button, c.line);
  EXPECT_TRUE(wait_for_display(c.shown));
  type(c.after);
  EXPECT_TRUE(wait_for_display(c.finally));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Buttons, MenuChoiceTest, ::testing::Values(
  //         name     before button       line shown     after     finally
  ChoiceCase{"RCL",   "",    RCL,         3,   "42.00",  "+1=",    "43.00"},
  ChoiceCase{"STO",   "5",   STO,         3,   "5.00",   "\x7fr3", "5.00"},
  ChoiceCase{"EXCH",  "7",   EXCH,        3,   "42.00",  "r3",     "7.00"},
  ChoiceCase{"CON",   "",    CON,         3,   "3.14",   "",       "3.14"},
  ChoiceCase{"FUN",   "4",   FUN,         2,   "8.00",   "",       "8.00"},
  ChoiceCase{"ACC",   "",    ACC,         5,   "0.00000", "",      "0.00000"},
  ChoiceCase{"Left",  "1",   SHIFT_LEFT,  4,   "16.00",  "",       "16.00"},
  ChoiceCase{"Right", "255", SHIFT_RIGHT, 4,   "15.00",  "",       "15.00"}),
  [](const auto& test) { return std::string(test.param.name); });
// clang-format on

// A release on the title or outside the menu chooses nothing: the button
// returns to its normal look and nothing is carried out.
TEST_F(MenuTest, AReleaseOffTheLinesChoosesNothing) {
  start_with_menus();
  if (HasFatalFailure()) return;
  for (const bool on_title : {true, false}) {
    SCOPED_TRACE(on_title ? "on the title" : "outside");
    open_menu(RCL);
    EXPECT_FALSE(pointer_free()) << "the menu holds the pointer";
    if (!on_title) move_to_root(1000, 700);
    release(3);
    ASSERT_TRUE(wait_for_menu(false));
    EXPECT_TRUE(wait_for([&] { return pointer_free(); }));
    EXPECT_TRUE(
        wait_for_pixel(main_window, lower_inside_x(1) + 1, lower_inside_y(1) + 1, PALETTE[6]))
        << "RCL's normal look";
    type("3");
    EXPECT_TRUE(wait_for_display("3")) << "RCL did not wait for a register";
    type("\x7f");
  }
}

TEST_F(MenuTest, AnotherProgramsPasteIsAnsweredWhileTheMenuIsUp) {
  start_with_menus();
  if (HasFatalFailure()) return;
  type("7");
  ASSERT_TRUE(wait_for_display("7"));
  tap_keycode(XKeysymToKeycode(display, XK_Insert), false, true);  // Ctrl+Insert copies
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  ASSERT_TRUE(wait_for([&] { return XGetSelectionOwner(display, clipboard) == main_window; }));
  open_menu(RCL);
  const auto pasted = abacor::testing::run_program(
      "/usr/bin/timeout", {"5", "xclip", "-o", "-selection", "clipboard"},
      {.input = "", .directory = "", .environment = {"DISPLAY=" + display_name}});
  EXPECT_EQ(pasted.out, "7") << pasted.err;
  EXPECT_TRUE(menu_shown()) << "the menu is still up";
  release(3);
  EXPECT_TRUE(wait_for_menu(false));
}

TEST_F(MenuTest, KeysWhileTheMenuIsUp) {
  start_with_menus();
  if (HasFatalFailure()) return;

  // Escape closes it; the release that follows does nothing.
  open_menu(RCL);
  tap_keysym(XK_Escape);
  ASSERT_TRUE(wait_for_menu(false));
  EXPECT_TRUE(wait_for([&] { return pointer_free(); })) << "released with the button still down";
  release(3);
  type("3");
  EXPECT_TRUE(wait_for_display("3"));
  type("\x7f");

  // A digit chooses.
  open_menu(RCL);
  type("3");
  ASSERT_TRUE(wait_for_menu(false));
  EXPECT_TRUE(wait_for_display("42.00"));
  release(3);

  // Down and Up move the highlight, Return chooses it.
  type("\x7f");
  open_menu(RCL);
  for (int i = 0; i < 6; ++i) tap_keysym(XK_Down);
  tap_keysym(XK_Up);
  tap_keysym(XK_Up);
  tap_keysym(XK_Return);
  ASSERT_TRUE(wait_for_menu(false));
  EXPECT_TRUE(wait_for_display("42.00"));
  release(3);

  // Other keys are kept, in order, for after the menu: MEM shows the
  // register window, + waits for its operand.
  type("\x7f");
  open_menu(RCL);
  type("M+3");
  ASSERT_TRUE(wait_for_menu(false));
  EXPECT_TRUE(wait_for_display("42.00"));
  release(3);
  EXPECT_TRUE(wait_for_register_window(true));
  type("1=");
  EXPECT_TRUE(wait_for_display("43.00"));
}

TEST_F(MenuTest, WindowsExposedWhileTheMenuIsUpAreRepaintedWhenItCloses) {
  start_with_menus("");
  if (HasFatalFailure()) return;
  type("M");
  ASSERT_TRUE(wait_for_register_window(true));
  const RgbImage registers = expected_registers(std::vector<std::string>(10, "0.00"));
  ASSERT_TRUE(wait_for_image(register_window, registers));
  open_menu(RCL);
  // Covers over both windows where the menu is not, mapped and taken away
  // while the menu waits.
  int mx = 0;
  int my = 0;
  root_position(main_window, mx, my);
  const Window over_main = cover(mx + 160, my + 300, 120, 80);
  root_position(register_window, mx, my);
  const Window over_registers = cover(mx + 20, my + 20, 120, 80);
  XDestroyWindow(display, over_main);
  XDestroyWindow(display, over_registers);
  XSync(display, False);
  ASSERT_TRUE(menu_shown());
  tap_keysym(XK_Escape);
  ASSERT_TRUE(wait_for_menu(false));
  release(3);
  EXPECT_TRUE(matches_golden("start_screen"));
  EXPECT_TRUE(wait_for_image(register_window, registers));
}

TEST_F(MenuTest, AnOpenMenuMatchesTheGolden) {
  start_with_menus();
  if (HasFatalFailure()) return;
  open_menu(RCL);
  move_to_line(3);  // highlighted
  EXPECT_TRUE(window_matches_golden(menu_, "menu_rcl"));
  // Exposed while it is up, the menu paints itself again.
  int x = 0;
  int y = 0;
  root_position(menu_, x, y);
  XDestroyWindow(display, cover(x - 10, y + 20, 200, 100));
  XSync(display, False);
  EXPECT_TRUE(window_matches_golden(menu_, "menu_rcl"));
  release(3);
}

// The ways a menu's grab can end without its release, each made by the
// test as another program: the window manager unmapping the main window,
// or a frame around it (the server then ends the grab with a crossing of
// its own), or taking the keyboard focus.
enum GrabEnd : int { UNMAP_MAIN, UNMAP_FRAME, TAKE_FOCUS };

struct GrabEndCase {
  const char* name;
  GrabEnd end;
};

void PrintTo(const GrabEndCase& c, std::ostream* os) { *os << c.name; }

class MenuGrabEndTest : public MenuTest, public ::testing::WithParamInterface<GrabEndCase> {};

TEST_P(MenuGrabEndTest, TheMenuClosesAsIfDismissedAndKeysAreCarriedOut) {
  const GrabEnd end = GetParam().end;
  start_with_menus();
  if (HasFatalFailure()) return;
  Window frame = 0;
  if (end == UNMAP_FRAME) {
    frame = frame_main_window();
    ASSERT_TRUE(wait_for_start_screen());
  }
  // Where the focus follows the pointer, leaving the window loses nothing:
  // only the crossing can tell that the grab ended.
  XSetInputFocus(display, end == TAKE_FOCUS ? main_window : PointerRoot, RevertToPointerRoot,
                 CurrentTime);
  XSync(display, False);
  open_menu(RCL);
  if (end == UNMAP_MAIN) XUnmapWindow(display, main_window);
  if (end == UNMAP_FRAME) XUnmapWindow(display, frame);
  if (end == TAKE_FOCUS) XSetInputFocus(display, root, RevertToPointerRoot, CurrentTime);
  XSync(display, False);
  EXPECT_TRUE(wait_for_menu(false));
  EXPECT_TRUE(wait_for([&] { return pointer_free(); })) << "the grab is still held";
  if (end == UNMAP_MAIN) XMapWindow(display, main_window);
  if (end == UNMAP_FRAME) XMapWindow(display, frame);
  XSync(display, False);
  release(3);
  EXPECT_TRUE(wait_for_pixel(main_window, lower_inside_x(1) + 1, lower_inside_y(1) + 1, PALETTE[6]))
      << "RCL's normal look";
  // RCL was not carried out: the 3 is a digit, and the keys after it work.
  type("3+4=");
  EXPECT_TRUE(wait_for_display("7.00"));
  if (frame != 0) XDestroyWindow(display, frame);
}

INSTANTIATE_TEST_SUITE_P(Ends, MenuGrabEndTest,
                         ::testing::Values(GrabEndCase{"UnmapMain", UNMAP_MAIN},
                                           GrabEndCase{"UnmapFrame", UNMAP_FRAME},
                                           GrabEndCase{"TakeFocus", TAKE_FOCUS}),
                         [](const auto& test) { return std::string(test.param.name); });

// Another program's press and release on RCL, sent as events and obeyed
// with allowSendEvents: no menu and no grab, and the click acts as with
// menus off.  A real press still opens the menu afterwards.
TEST_F(MenuTest, APressSentByAnotherProgramOpensNoMenu) {
  start_with("abacor.Menus: on\nabacor.allowSendEvents: on\n");
  ASSERT_NE(menu_, 0u) << "no menu window";
  if (HasFatalFailure()) return;
  int x = 0;
  int y = 0;
  root_position(main_window, x, y);
  RequestRecording recording;
  ASSERT_TRUE(recording.start(display, display_name, main_window));
  for (const int type : {ButtonPress, ButtonRelease}) {
    XEvent e = {};
    e.xbutton.type = type;
    e.xbutton.window = main_window;
    e.xbutton.root = root;
    e.xbutton.x = RCL.x;
    e.xbutton.y = RCL.y;
    e.xbutton.x_root = x + RCL.x;
    e.xbutton.y_root = y + RCL.y;
    e.xbutton.button = Button3;
    e.xbutton.same_screen = True;
    XSendEvent(display, main_window, False,
               type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
  }
  XSync(display, False);
  type("3");
  EXPECT_TRUE(wait_for_display("42.00"));
  for (const RecordedRequest& r : recording.stop()) {
    EXPECT_FALSE(r.major == X_MapWindow && r.resource == menu_) << "the menu was shown";
    EXPECT_NE(r.major, X_GrabPointer);
  }
  EXPECT_TRUE(pointer_free());
  open_menu(RCL);
  tap_keysym(XK_Escape);
  EXPECT_TRUE(wait_for_menu(false));
  release(3);
}

// The menu window destroyed by another program, while hidden or while up:
// the next right press makes a new one, which chooses as before.
TEST_F(MenuTest, AMenuWindowDestroyedByAnotherProgramIsMadeAgain) {
  start_with_menus();
  if (HasFatalFailure()) return;
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "while up" : "while hidden");
    const Window old = menu_;
    if (shown) open_menu(RCL);
    XDestroyWindow(display, old);
    XSync(display, False);
    if (shown) {
      EXPECT_TRUE(wait_for([&] { return pointer_free(); })) << "the grab is still held";
      release(3);
    }
    type("\x7f");
    EXPECT_TRUE(wait_for_display("0.00")) << "the program does not take keys";
    move_to(RCL.x, RCL.y);
    press(3);
    ASSERT_TRUE(wait_for([&] {
      menu_ = find_menu_window();
      return menu_ != 0 && menu_ != old && menu_shown();
    })) << "no new menu";
    move_to_line(3);
    release(3);
    ASSERT_TRUE(wait_for_menu(false));
    EXPECT_TRUE(wait_for_display("42.00"));
  }
  EXPECT_EQ(program_errors().find("X Error"), std::string::npos) << program_errors();
}

struct LineCase {
  const char* name;
  const char* keys;
  int line;
  const char* text;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class MenuLineTest : public MenuTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(MenuLineTest, ARegisterLineInTheCurrentForm) {
  const LineCase& c = GetParam();
  start_with_menus("r3 255\nr5 1500\n");
  if (HasFatalFailure()) return;
  type(c.keys);
  open_menu(RCL);
  EXPECT_EQ(line_difference(c.line, c.text), "");
  tap_keysym(XK_Escape);
  release(3);
}

INSTANTIATE_TEST_SUITE_P(Forms, MenuLineTest,
                         ::testing::Values(LineCase{"Hex", "H", 3, "3   ff.00"},
                                           LineCase{"Sci", "\x0e", 5, "5   1.50e+03"},
                                           LineCase{"SciHex", "\x0eH", 3, "3   f.f0e+01"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(MenuTest, DescriptionsOf255CharactersAreCutAtTheMenusEdge) {
  const std::string text(255, 'd');
  start_with_menus("c3 3.14 " + text + "\nf2 x2= " + text + "\n");
  if (HasFatalFailure()) return;
  const int room = (MAX_WIDTH - 2 * TEXT_PAD) / XTextWidth(font_, "d", 1);
  for (const auto& [button, line, shown] :
       {std::tuple{CON, 3, "3   3.14        " + text}, std::tuple{FUN, 2, "2   " + text}}) {
    open_menu(button);
    Geometry g;
    ASSERT_TRUE(geometry_of(menu_, g));
    EXPECT_EQ(g.width, static_cast<unsigned>(MAX_WIDTH));
    EXPECT_EQ(line_difference(line, shown.substr(0, static_cast<std::size_t>(room))), "")
        << shown.substr(0, 12);
    tap_keysym(XK_Escape);
    ASSERT_TRUE(wait_for_menu(false));
    release(3);
  }
  choose(CON, 3);
  EXPECT_TRUE(wait_for_display("3.14"));
}

// The program's X resources, all types together, and its heap's size.
struct Footprint {
  long resources = 0;
  unsigned long pixmap_bytes = 0;
  std::string heap;

  bool operator==(const Footprint&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Footprint& f) {
  return os << f.resources << " resources, " << f.pixmap_bytes << " pixmap bytes, heap " << f.heap;
}

TEST_F(MenuTest, AThousandOpensLeaveResourcesAndMemoryAsTheyWere) {
  start_with_menus();
  if (HasFatalFailure()) return;
  const auto footprint = [&] {
    Footprint f;
    int types = 0;
    XResType* counts = nullptr;
    XResQueryClientResources(display, main_window, &types, &counts);
    for (int i = 0; i < types; ++i) f.resources += counts[i].count;
    XFree(counts);
    XResQueryClientPixmapBytes(display, main_window, &f.pixmap_bytes);
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmData:", 0) == 0) f.heap = line;
    }
    return f;
  };
  // Quick clicks: each opens the menu, whose release on the title closes it.
  // They go in bursts of ten, each followed by a new digit that shows once
  // the burst is done, so that the events waiting in the program's queue
  // stay few and the same from burst to burst.
  const auto open_and_close = [&](int bursts) {
    move_to(RCL.x, RCL.y);
    for (int b = 0; b < bursts; ++b) {
      for (int i = 0; i < 10; ++i) {
        press(3);
        release(3);
      }
      const std::string digit(1, static_cast<char>('0' + b % 10));
      type("\x7f" + digit);
      ASSERT_TRUE(wait_for_display(digit));
    }
  };
  open_and_close(3);
  const Footprint before = footprint();

  RequestRecording recording;
  ASSERT_TRUE(recording.start(display, display_name, main_window));
  open_and_close(100);
  const std::vector<RecordedRequest> requests = recording.stop();
  EXPECT_EQ(footprint(), before);

  int grabs = 0;
  int maps = 0;
  int other_round_trips = 0;
  for (const RecordedRequest& r : requests) {
    grabs += r.major == X_GrabPointer;
    maps += r.major == X_MapWindow && r.resource == menu_;
    // The repaint after each close asks for the main window's size.
    other_round_trips +=
        is_round_trip(r.major) && r.major != X_GrabPointer && r.major != X_GetGeometry;
  }
  EXPECT_EQ(grabs, 1000);
  EXPECT_EQ(maps, 1000);
  EXPECT_EQ(other_round_trips, 0) << "an open waits only for its grab";
}

// The menu window is made without asking the server anything: a start with
// the menus on asks the same questions as one with them off, in the same
// order, up to the moment the program is idle.  A menu's first open after
// it waits only for its grab.
TEST_F(MenuTest, MenusOnStartWithNoMoreRoundTripsThanOff) {
  std::vector<std::vector<int>> asked;
  for (const char* resources : {"abacor.Menus: off\n", "abacor.Menus: on\n"}) {
    SCOPED_TRACE(resources);
    ASSERT_NO_FATAL_FAILURE(prepare(resources));
    RequestRecording recording;
    ASSERT_TRUE(recording.start(display, display_name, 0));
    start({.environment = {"HOME=" + home_}});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_for_start_screen());
    // The icons are the last of the program's work once idle.
    ASSERT_TRUE(wait_for_icons());
    const std::vector<RecordedRequest> requests = recording.stop();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const RecordedRequest& r) {
      return r.major == X_MapWindow;
    })) << "the start was not recorded";
    asked.push_back(round_trips(requests));
    if (asked.size() == 1) {
      type("q");
      EXPECT_EQ(wait_exit(), 0);
      main_window = 0;
      main_mapped = false;
      register_window = 0;
    }
  }
  EXPECT_EQ(asked[1], asked[0]);
  menu_ = find_menu_window();
  ASSERT_NE(menu_, 0u) << "no menu window";

  RequestRecording recording;
  ASSERT_TRUE(recording.start(display, display_name, main_window));
  open_menu(RCL);
  release(3);  // on the title, which chooses nothing
  ASSERT_TRUE(wait_for_menu(false));
  EXPECT_EQ(round_trips(recording.stop()), std::vector<int>{X_GrabPointer});
}

TEST_F(MenuTest, InTheErrorStateARightPressShowsNoMenu) {
  start_with_menus();
  if (HasFatalFailure()) return;
  type("1/0=");
  RequestRecording recording;
  ASSERT_TRUE(recording.start(display, display_name, main_window));
  move_to(RCL.x, RCL.y);
  press(3);
  release(3);
  type("\x7f");
  EXPECT_TRUE(wait_for_display("0.00"));
  for (const RecordedRequest& r : recording.stop()) {
    EXPECT_FALSE(r.major == X_MapWindow && r.resource == menu_);
    EXPECT_NE(r.major, X_GrabPointer);
  }
}

struct ResourceCase {
  const char* resources;
  bool menus;
};

void PrintTo(const ResourceCase& c, std::ostream* os) { *os << '"' << c.resources << '"'; }

class MenusResourceTest : public MenuTest, public ::testing::WithParamInterface<ResourceCase> {};

// Only on, true and yes, in any case, turn the menus on; otherwise a right
// click on RCL is a click, and there is no menu window at all.
TEST_P(MenusResourceTest, TurnsTheMenusOn) {
  start_with(GetParam().resources);
  if (HasFatalFailure()) return;
  EXPECT_EQ(menu_ != 0, GetParam().menus);
  if (GetParam().menus) return;
  click(RCL.x, RCL.y, 3);
  type("3");
  EXPECT_TRUE(wait_for_display("42.00"));
}

INSTANTIATE_TEST_SUITE_P(
    Values, MenusResourceTest,
    ::testing::Values(
        ResourceCase{"abacor.Menus: on\n", true}, ResourceCase{"abacor.Menus: TRUE\n", true},
        ResourceCase{"abacor.Menus: Yes\n", true}, ResourceCase{"abacor.Menus: off\n", false},
        ResourceCase{"abacor.Menus: 1\n", true}, ResourceCase{"abacor.Menus: 0\n", false},
        ResourceCase{"abacor.Menus: NO\n", false}, ResourceCase{"abacor.Geometry: +0+0\n", false},
        ResourceCase{"Abacor.Menus: on\n", true}, ResourceCase{"Abacor*Menus: yes\n", true},
        ResourceCase{"*Menus: true\n", true},
        ResourceCase{"Abacor.Menus: on\nabacor.Menus: off\n", false}),
    [](const auto& test) { return "Case" + std::to_string(test.index); });

}  // namespace
}  // namespace abacor::xtest
