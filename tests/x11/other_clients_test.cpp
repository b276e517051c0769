// Other clients on a real server: events they forge with SendEvent (input,
// which only the resource allowSendEvents lets through, and destructions,
// never believed), windows they destroy while the program draws into them,
// companion windows they unmap, and resource files that are FIFOs, devices
// or huge.
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace abacor::xtest {
namespace {

// The bit window's cells at scale 1, as bits_test.cpp has them.
constexpr int bit_cell_x(int bit) {
  const int column = 15 - bit % 16;
  return 33 + column * 14 + column / 4 * 6 + 6;
}
constexpr int bit_cell_y(int bit) { return (bit < 16 ? 34 : 10) + 9; }
constexpr int tape_row_y(int row) { return 17 + 15 * row - 4; }

class OtherClientsTest : public XServerTest {
 protected:
  void SetUp() override {
    XServerTest::SetUp();
    if (HasFatalFailure()) return;
    home_ = program_home() + "/others" + display_name.substr(1);
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
  }

  void TearDown() override {
    XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
    XSync(display, False);
    XServerTest::TearDown();
    std::filesystem::remove_all(home_);
  }

  void start_with(const std::string& resources, std::vector<std::string> environment = {}) {
    main_window = register_window = bit_window = tape_window = 0;
    main_mapped = regs_mapped = bits_mapped = tape_mapped = false;
    if (!resources.empty()) load_resources(resources);
    if (HasFatalFailure()) return;
    environment.push_back("HOME=" + home_);
    start({.environment = environment});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_for_start_screen());
  }

  // A key press, as another client sends it to the main window.
  void forge_key(KeySym symbol, Time time = CurrentTime, unsigned state = 0) {
    XEvent e = {};
    e.xkey.type = KeyPress;
    e.xkey.state = state;
    e.xkey.window = main_window;
    e.xkey.root = root;
    e.xkey.time = time;
    e.xkey.x = 150;
    e.xkey.y = 10;
    e.xkey.keycode = XKeysymToKeycode(display, symbol);
    e.xkey.same_screen = True;
    XSendEvent(display, main_window, False, KeyPressMask, &e);
  }

  // A press and release of button at x, y of window, as another client
  // sends them.
  void forge_click(Window window, int x, int y, unsigned button) {
    int root_x = 0;
    int root_y = 0;
    root_position(window, root_x, root_y);
    for (const int type : {ButtonPress, ButtonRelease}) {
      XEvent e = {};
      e.xbutton.type = type;
      e.xbutton.window = window;
      e.xbutton.root = root;
      e.xbutton.x = x;
      e.xbutton.y = y;
      e.xbutton.x_root = root_x + x;
      e.xbutton.y_root = root_y + y;
      e.xbutton.button = button;
      e.xbutton.same_screen = True;
      XSendEvent(display, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                 &e);
    }
  }

  // A DestroyNotify naming window, as another client sends it.
  void forge_destroy(Window window, Window sent_to) {
    XEvent e = {};
    e.xdestroywindow.type = DestroyNotify;
    e.xdestroywindow.event = sent_to;
    e.xdestroywindow.window = window;
    XSendEvent(display, sent_to, False, StructureNotifyMask, &e);
  }

  std::string home_;
};

// Keys and clicks that another client sends are ignored in every window,
// unless allowSendEvents is on; then they act as the user's would.  Each
// case starts from 15.00 and ends with a real +1=, whose result tells what
// the forged event did.
TEST_F(OtherClientsTest, ForgedInputActsOnlyWithAllowSendEvents) {
  enum Forged { KEY_7, TAPE_MIDDLE_CLICK, BIT_CLICK, BUTTON_CLICK };
  struct Case {
    const char* name;
    Forged forged;
    const char* obeyed;  // the result when the event acts; 16.00 when ignored
  };
  const Case cases[] = {
      {"a key in the main window", KEY_7, "8.00"},
      {"a middle click on the tape's line 3.00 =", TAPE_MIDDLE_CLICK, "4.00"},
      {"a click on bit 1 of the bit window", BIT_CLICK, "14.00"},
      {"a left click on the 7 button", BUTTON_CLICK, "8.00"},
  };
  for (const bool allowed : {false, true}) {
    SCOPED_TRACE(allowed ? "allowSendEvents on" : "allowSendEvents off");
    start_with(std::string("abacor.Tape: on\nabacor.Bits: on\n") +
               (allowed ? "abacor.allowSendEvents: on\n" : ""));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_for_tape_window(true));
    ASSERT_TRUE(wait_for_bit_window(true));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      type(
          "\x7f"
          "12+3=");
      ASSERT_TRUE(wait_for_display("15.00"));
      switch (c.forged) {
        case KEY_7:
          forge_key(XK_7);
          break;
        case TAPE_MIDDLE_CLICK:
          forge_click(tape_window, 40, tape_row_y(23), Button2);
          break;
        case BIT_CLICK:
          forge_click(bit_window, bit_cell_x(1), bit_cell_y(1), Button1);
          break;
        case BUTTON_CLICK:
          forge_click(main_window, key_centre_x(2), lower_centre_y(2), Button1);
          break;
      }
      XSync(display, False);
      type("+1=");
      EXPECT_TRUE(wait_for_display(allowed ? c.obeyed : "16.00"));
    }
    // A forged q quits only when allowed.
    forge_key(XK_q);
    XSync(display, False);
    type(
        "\x7f"
        "5");
    if (allowed) {
      EXPECT_EQ(wait_exit(), 0) << program_errors();
    } else {
      EXPECT_TRUE(wait_for_display("5"));
      type("q");
      EXPECT_EQ(wait_exit(), 0) << program_errors();
    }
  }
}

// A forged key's time never becomes the program's: a copy made by a forged
// Ctrl+Insert from the far future owns the clipboard from the time of the
// last real key, so that pastes asked with a real time are still answered.
TEST_F(OtherClientsTest, AForgedTimeIsNeverTaken) {
  start_with("abacor.allowSendEvents: on\n");
  if (HasFatalFailure()) return;
  type("42");
  ASSERT_TRUE(wait_for_display("42"));
  constexpr Time FUTURE = 0x7fffffff;
  forge_key(XK_Insert, FUTURE, ControlMask);
  XSync(display, False);
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  ASSERT_TRUE(wait_for([&] { return XGetSelectionOwner(display, clipboard) == main_window; }));
  // The owner's time, through the TIMESTAMP target.
  const Atom property = XInternAtom(display, "ABACOR_TEST_TIME", False);
  const Window requestor = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  convert_selection(requestor, clipboard, XInternAtom(display, "TIMESTAMP", False), property);
  Atom actual = None;
  std::vector<long> items;
  take_property(requestor, property, actual, items);
  XDestroyWindow(display, requestor);
  ASSERT_EQ(items.size(), 1u);
  const auto owner_time = static_cast<unsigned long>(items[0]);
  EXPECT_NE(owner_time, FUTURE);
  EXPECT_NE(owner_time, 0UL);
  type("q");
  EXPECT_EQ(wait_exit(), 0) << program_errors();
}

// A forged DestroyNotify is never believed: naming the main window it ends
// nothing, naming the tape it makes the program forget no window, so that
// Ctrl+P still hides and shows the same one.
TEST_F(OtherClientsTest, AForgedDestructionIsNotBelieved) {
  start_with("abacor.Tape: on\n");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(wait_for_tape_window(true));
  const Window tape = tape_window;
  for (int i = 0; i < 50; ++i) forge_destroy(tape, tape);
  forge_destroy(main_window, main_window);
  XSync(display, False);
  type("6");
  ASSERT_TRUE(wait_for_display("6"));
  type("\x10");
  EXPECT_TRUE(wait_for_tape_window(false));
  type("\x10");
  EXPECT_TRUE(wait_for_tape_window(true));
  EXPECT_EQ(tape_window, tape) << "a new tape window was made";
  type("q");
  EXPECT_EQ(wait_exit(), 0) << program_errors();
}

// The tape destroyed for real while the program draws into it, over and
// over, each time followed by forged destructions: the errors of the
// drawing are dropped, and nothing else is lost.
TEST_F(OtherClientsTest, ATapeDestroyedWhileItIsDrawnIntoEndsNothing) {
  start_with("abacor.Tape: on\n");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(wait_for_tape_window(true));
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The keys reach the program before the destruction, so that it draws
    // the tape's new lines into a window already gone.
    type("1+2=1+2=1+2=", true);
    const Window gone = tape_window;
    XDestroyWindow(display, gone);
    for (int i = 0; i < 10; ++i)
      forge_destroy(main_window + 1000 + static_cast<Window>(i), main_window);
    XSync(display, False);
    ASSERT_TRUE(wait_for([&] { return tape_destroyed; }));
    type(
        "\x7f"
        "4");
    ASSERT_TRUE(wait_for_display("4")) << program_errors();
    type("\x10");
    ASSERT_TRUE(wait_for_tape_window(true)) << program_errors();
    EXPECT_NE(tape_window, gone);
  }
  type("q");
  EXPECT_EQ(wait_exit(), 0) << program_errors();
}

// A companion window that another client unmapped (as a window manager
// iconifies it) is shown again by the first press of its key, and hidden
// by the next.
TEST_F(OtherClientsTest, AWindowUnmappedByAnotherClientIsShownByItsKey) {
  enum Which { WIN_TAPE, WIN_BITS, WIN_REGS };
  struct Case {
    const char* name;
    const char* key;
    Which window;
  };
  const Case cases[] = {
      {"the tape", "\x10", WIN_TAPE},
      {"the bit window", "\x02", WIN_BITS},
      {"the register window", "M", WIN_REGS},
  };
  const auto wait_mapped = [&](int window, bool mapped) {
    return window == WIN_TAPE   ? wait_for_tape_window(mapped)
           : window == WIN_BITS ? wait_for_bit_window(mapped)
                                : wait_for_register_window(mapped);
  };
  const auto window_of = [&](int window) {
    return window == WIN_TAPE ? tape_window : window == WIN_BITS ? bit_window : register_window;
  };
  start_with("");
  if (HasFatalFailure()) return;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    type(c.key);
    ASSERT_TRUE(wait_mapped(c.window, true));
    XUnmapWindow(display, window_of(c.window));
    XSync(display, False);
    ASSERT_TRUE(wait_mapped(c.window, false));
    type(c.key);
    EXPECT_TRUE(wait_mapped(c.window, true)) << "the first press did not show it";
    type(c.key);
    EXPECT_TRUE(wait_mapped(c.window, false)) << "the next press did not hide it";
  }
  type("q");
  EXPECT_EQ(wait_exit(), 0) << program_errors();
}

// Resource files are read by the program's own opener: a FIFO, a device or
// a directory adds nothing and never holds up the start, and of a huge file
// only the first bytes, as much as any file the program reads, are read.
TEST_F(OtherClientsTest, ResourceFilesThatAreNoPlainFilesOrHugeDoNotHoldTheStart) {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  const std::string fifo = home_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string small = home_ + "/small";
  std::ofstream(small) << "abacor.Tape: on\n";
  // A sparse file of 1 GB whose resource stands at its end.
  const std::string huge = home_ + "/huge";
  {
    const int fd = open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string line = "\nabacor.Tape: on\n";
    ASSERT_EQ(pwrite(fd, line.data(), line.size(), (1LL << 30) - 64),
              static_cast<ssize_t>(line.size()));
    close(fd);
  }
  struct Case {
    const char* name;
    std::string file;         // where the case's file goes, or empty
    std::string from;         // a FIFO or file linked there
    std::string environment;  // XENVIRONMENT, or empty
    bool tape;                // the resource file shows the tape
  };
  const std::vector<Case> cases = {
      {"a plain file in XENVIRONMENT", "", "", "XENVIRONMENT=" + small, true},
      {"a FIFO in XENVIRONMENT", "", "", "XENVIRONMENT=" + fifo, false},
      {"a device in XENVIRONMENT", "", "", "XENVIRONMENT=/dev/zero", false},
      {"a directory in XENVIRONMENT", "", "", "XENVIRONMENT=" + home_, false},
      {"a huge file in XENVIRONMENT", "", "", "XENVIRONMENT=" + huge, false},
      {"a FIFO as ~/.Xdefaults-HOST", home_ + "/.Xdefaults-" + host, fifo, "", false},
      {"a FIFO as ~/.Xdefaults without server resources", home_ + "/.Xdefaults", fifo,
       "XENVIRONMENT=" + small, true},
  };
  XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
  XSync(display, False);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.file.empty()) std::filesystem::create_symlink(c.from, c.file);
    std::vector<std::string> environment;
    if (!c.environment.empty()) environment.push_back(c.environment);
    start_with("", environment);
    if (HasFatalFailure()) return;
    // Once a key is answered, the start's windows are all mapped.
    type("3");
    ASSERT_TRUE(wait_for_display("3"));
    XSync(display, False);
    wait_for([] { return true; });  // the events that have come
    EXPECT_EQ(tape_mapped, c.tape);
    type("q");
    EXPECT_EQ(wait_exit(), 0) << program_errors();
    if (!c.file.empty()) std::filesystem::remove(c.file);
  }
}

}  // namespace
}  // namespace abacor::xtest
