// The program under a real window manager: openbox, started by the test on
// a screen of a desktop's size and stopped by its process id.  The register
// window is shown without taking the focus and passes on the keys typed
// into it; a geometry at a screen corner keeps the whole frame on the
// screen.
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/Xatom.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace abacor::xtest {
namespace {

class WindowManagerTest : public XServerTest {
 protected:
  void SetUp() override {
    XServerTest::SetUp();
    if (HasFatalFailure()) return;
    const std::string home = program_home() + "/openbox" + display_name.substr(1);
    mkdir(home.c_str(), 0755);
    wm_pid = fork();
    if (wm_pid == 0) {
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 0);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      setenv("DISPLAY", display_name.c_str(), 1);
      setenv("HOME", home.c_str(), 1);
      execl(ABACOR_OPENBOX_PATH, "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(wm_pid, 0);
    // The window manager is ready once it names its check window on the root.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    ASSERT_TRUE(wait_for([&] {
      Atom type = None;
      int format = 0;
      unsigned long count = 0;
      unsigned long after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data);
      if (data != nullptr) XFree(data);
      return count == 1;
    })) << "openbox did not start";
    // It names that window before its start is over, and a map asked for
    // meanwhile may stay undone: it manages windows once it frames a probe
    // of the test's, asked again until it does.
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    EXPECT_TRUE(wait_for(
        [&] {
          XMapWindow(display, probe);
          XSync(display, False);
          return parent_of(probe) != root;
        },
        10000))
        << "openbox does not manage windows";
    XDestroyWindow(display, probe);
    XSync(display, False);
  }

  Window parent_of(Window window) {
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, window, &root_return, &parent, &children, &count);
    if (children != nullptr) XFree(children);
    return parent;
  }

  void TearDown() override {
    XServerTest::TearDown();
    if (wm_pid > 0) {
      kill(wm_pid, SIGTERM);
      waitpid(wm_pid, nullptr, 0);
    }
  }

  void start_managed(const std::vector<std::string>& args = {}) {
    start({.args = args, .under_window_manager = true});
  }

  Window focus() {
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    return focused;
  }

  // The window manager's frame around window: its ancestor that is a child
  // of the root, border included.
  Geometry frame_of(Window window) {
    Window w = window;
    for (Window parent = parent_of(w); parent != root && parent != 0; parent = parent_of(w)) {
      w = parent;
    }
    Geometry g;
    geometry_of(w, g);
    g.width += 2 * g.border;
    g.height += 2 * g.border;
    return g;
  }

  // Lets the window manager finish what a map asked of it.
  void settle() {
    XSync(display, False);
    wait_for([] { return false; }, 300);
  }

  pid_t wm_pid = -1;
};

TEST_F(WindowManagerTest, ShowingTheRegisterWindowLeavesTheFocusAndItsKeysAct) {
  start_managed();
  ASSERT_TRUE(wait_for_start_screen());
  // The focus is where a click would put it; the keys go where it is.
  XSetInputFocus(display, main_window, RevertToPointerRoot, CurrentTime);
  ASSERT_TRUE(wait_for([&] { return focus() == main_window; }));
  keep_focus = true;
  type("4M");
  ASSERT_TRUE(wait_for_register_window(true));
  settle();
  EXPECT_EQ(focus(), main_window) << "showing the register window took the focus";
  type("56+1=");
  EXPECT_TRUE(wait_for_display("457.00"));

  // With the focus in the register window, its keys act as the main window's.
  XSetInputFocus(display, register_window, RevertToPointerRoot, CurrentTime);
  ASSERT_TRUE(wait_for([&] { return focus() == register_window; }));
  type(
      "\x7f"
      "9*2=");
  EXPECT_TRUE(wait_for_display("18.00"));
  type("s3");  // 18 into register 3, shown in the register window
  std::vector<std::string> values(10, "0.00");
  values[3] = "18.00";
  EXPECT_TRUE(wait_for_image(register_window, expected_registers(values)));
  // MEM typed there hides it again.
  type("M");
  EXPECT_TRUE(wait_for_register_window(false));
}

// The bit window and the tape, shown by their keys, leave the focus in the
// main window as the register window does.
TEST_F(WindowManagerTest, ShowingTheBitWindowAndTheTapeLeavesTheFocus) {
  start_managed();
  ASSERT_TRUE(wait_for_start_screen());
  XSetInputFocus(display, main_window, RevertToPointerRoot, CurrentTime);
  ASSERT_TRUE(wait_for([&] { return focus() == main_window; }));
  keep_focus = true;
  type("4\x02");
  ASSERT_TRUE(wait_for_bit_window(true));
  settle();
  EXPECT_EQ(focus(), main_window) << "showing the bit window took the focus";
  type("\x10");
  ASSERT_TRUE(wait_for_tape_window(true));
  settle();
  EXPECT_EQ(focus(), main_window) << "showing the tape took the focus";
  type("56+1=");
  EXPECT_TRUE(wait_for_display("457.00"));
}

struct CornerCase {
  const char* geometry;
  bool right;   // the frame's right edge is at the screen's
  bool bottom;  // likewise its bottom edge
};

void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.geometry; }

class CornerTest : public WindowManagerTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(CornerTest, TheWholeFrameIsOnTheScreenAtTheCorner) {
  const CornerCase& c = GetParam();
  start_managed({"-g", c.geometry});
  ASSERT_TRUE(wait_for_start_screen());
  settle();
  const Geometry frame = frame_of(main_window);
  const int screen_width = DisplayWidth(display, DefaultScreen(display));
  const int screen_height = DisplayHeight(display, DefaultScreen(display));
  const int right = frame.x + static_cast<int>(frame.width);
  const int bottom = frame.y + static_cast<int>(frame.height);
  EXPECT_GE(frame.x, 0);
  EXPECT_GE(frame.y, 0);
  EXPECT_LE(right, screen_width);
  EXPECT_LE(bottom, screen_height);
  EXPECT_EQ(c.right ? right : frame.x, c.right ? screen_width : 0);
  EXPECT_EQ(c.bottom ? bottom : frame.y, c.bottom ? screen_height : 0);
}

INSTANTIATE_TEST_SUITE_P(Geometry, CornerTest,
                         ::testing::Values(CornerCase{"-0-0", true, true},
                                           CornerCase{"+0-0", false, true},
                                           CornerCase{"-0+0", true, false},
                                           CornerCase{"+0+0", false, false}),
                         [](const auto& test) { return "Case" + std::to_string(test.index); });

}  // namespace
}  // namespace abacor::xtest
