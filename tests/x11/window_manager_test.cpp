// The program under a real window manager: openbox, started by the test on
// a screen of a desktop's size and stopped by its process id.  The register
// window is shown without taking the focus and passes on the keys typed
// into it; a geometry at a screen corner keeps the whole frame on the
// screen.  Resized by the window manager (xdotool), the window is drawn at
// the factor that fits, maximized too; the register window opens beside the
// main window where it has been moved.
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/Xatom.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "tests/subprocess.h"
#include "tests/x11/text_boxes.h"
#include "x11/scale.h"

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

  // Asks the window manager, as a user's tool does, to resize or move the
  // main window, and waits until the window has the size.
  void xdotool(const std::vector<std::string>& args) {
    const auto run = abacor::testing::run_program(
        ABACOR_XDOTOOL_PATH, args,
        {.input = "", .directory = "", .environment = {"DISPLAY=" + display_name}});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  bool wait_for_size(unsigned width, unsigned height) {
    return wait_for([&] {
      Geometry g;
      return geometry_of(main_window, g) && g.width == width && g.height == height;
    });
  }

  // The main window's picture once it has settled, started at the factor
  // by the Scale resource.
  RgbImage start_picture(const std::string& factor, int steps) {
    set_resources("abacor.Scale: " + factor + "\n");
    scale_steps = steps;
    start_managed({"-h", ABACOR_SOURCE_DIR "/abacor.help"});
    // The first frame is there once the display's value is drawn.
    const Box value = {xlayer::edge(200, steps), 0, xlayer::edge(109, steps),
                       xlayer::edge(18, steps)};
    EXPECT_TRUE(wait_for([&] { return black_box(capture(main_window), value).height > 0; }));
    RgbImage picture = settled_capture(main_window);
    type("q");
    EXPECT_EQ(wait_exit(), 0) << program_errors();
    main_window = 0;
    main_mapped = false;
    scale_steps = 0;
    return picture;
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

// Resized by the window manager to twice the scale-1 size, the window shows
// the picture of a start at scale 2; back at scale 1's size, scale 1's; and
// at twice again the same, from the fonts already had.
TEST_F(WindowManagerTest, ResizedByTheWindowManagerTheWindowIsDrawnAtTheFactorThatFits) {
  const RgbImage two = start_picture("2", 16);
  if (HasFatalFailure()) return;
  set_resources("abacor.Scale: 1\n");
  start_managed({"-h", ABACOR_SOURCE_DIR "/abacor.help"});
  ASSERT_TRUE(wait_for_start_screen());
  const RgbImage one = settled_capture(main_window);
  const std::string id = std::to_string(main_window);
  for (int round = 0; round < 2; ++round) {
    xdotool({"windowsize", id, "618", "774"});
    ASSERT_TRUE(wait_for_size(618, 774)) << "round " << round;
    EXPECT_TRUE(wait_for_image(main_window, two)) << "round " << round;
    xdotool({"windowsize", id, "309", "387"});
    ASSERT_TRUE(wait_for_size(309, 387)) << "round " << round;
    EXPECT_TRUE(wait_for_image(main_window, one)) << "round " << round;
  }
  // Smaller than scale 1's size the window manager does not make it.
  xdotool({"windowsize", id, "200", "250"});
  settle();
  Geometry g;
  ASSERT_TRUE(geometry_of(main_window, g));
  EXPECT_GE(g.width, 309u);
  EXPECT_GE(g.height, 387u);
  EXPECT_EQ(program_errors(), "");
}

// At one and a half times the scale-1 size, the picture of "Scale: 1.5".
TEST_F(WindowManagerTest, ResizedToOneAndAHalfTimesTheWindowShowsTheScaleOneAndAHalfPicture) {
  const RgbImage one_and_half = start_picture("1.5", 12);
  if (HasFatalFailure()) return;
  ASSERT_EQ(one_and_half.width, 464);
  ASSERT_EQ(one_and_half.height, 581);

  set_resources("abacor.Scale: 1\n");
  start_managed({"-h", ABACOR_SOURCE_DIR "/abacor.help"});
  ASSERT_TRUE(wait_for_start_screen());
  xdotool({"windowsize", std::to_string(main_window), "464", "581"});
  ASSERT_TRUE(wait_for_size(464, 581));
  EXPECT_TRUE(wait_for_image(main_window, one_and_half));
}

// Maximized, the window fills the screen's height; the calculator is drawn
// at the largest factor that fits, centred, the margins in its grey.
TEST_F(WindowManagerTest, MaximizedTheCalculatorFillsTheWindowAtTheFactorThatFits) {
  start_managed({"-h", ABACOR_SOURCE_DIR "/abacor.help"});
  ASSERT_TRUE(wait_for_start_screen());
  const RgbImage one = settled_capture(main_window);
  const Box value_one = black_box(one, {0, 0, 309, 18});
  ASSERT_GT(value_one.height, 0);
  // What a pager or a title bar's button sends.
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = main_window;
  e.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // add
  e.xclient.data.l[1] =
      static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  e.xclient.data.l[2] =
      static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  e.xclient.data.l[3] = 1;  // from an application
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XSync(display, False);
  Geometry g;
  ASSERT_TRUE(wait_for([&] { return geometry_of(main_window, g) && g.height > 1000; }))
      << "not maximized: " << g.width << " x " << g.height;
  const int width = static_cast<int>(g.width);
  const int height = static_cast<int>(g.height);
  const int steps = xlayer::fitting_steps(309, 387, width, height);
  EXPECT_GE(steps, 20);
  const int face_width = xlayer::edge(309, steps);
  const int face_height = xlayer::edge(387, steps);
  const int origin_x = (width - face_width) / 2;
  const int origin_y = (height - face_height) / 2;
  RgbImage big;
  Box value = {};
  ASSERT_TRUE(wait_for([&] {
    big = capture(main_window);
    value = black_box(big, {origin_x, origin_y, face_width, xlayer::edge(18, steps)});
    return big.width == width && value.height > 0;
  }));
  big = settled_capture(main_window);
  value = black_box(big, {origin_x, origin_y, face_width, xlayer::edge(18, steps)});
  // The display's value in proportion, within 10 %.
  const double wanted = value_one.height * steps / 8.0;
  EXPECT_LE(std::abs(value.height - wanted), 0.1 * wanted)
      << value.height << " not about " << wanted;
  // Left and right of the calculator, and where it starts: grey, then its
  // white panel.
  if (origin_x > 0) {
    EXPECT_EQ(big.at(origin_x - 1, height / 2), PALETTE[10]);
    EXPECT_EQ(big.at(origin_x + face_width, height / 2), PALETTE[10]);
  }
  EXPECT_EQ(big.at(origin_x, origin_y), PALETTE[0]);
  EXPECT_EQ(program_errors(), "");
}

// The register window opens beside the main window where it is now: right
// of it where the screen has room, left of it where it has not, its frame
// clear of the main window's and at its top.
TEST_F(WindowManagerTest, TheRegisterWindowOpensBesideTheMovedMainWindow) {
  start_managed({"-h", ABACOR_SOURCE_DIR "/abacor.help"});
  ASSERT_TRUE(wait_for_start_screen());
  const std::string id = std::to_string(main_window);
  struct Move {
    int x;
    int y;
    bool right;  // the register window goes right of the main window
  };
  for (const Move& m : {Move{1400, 300, false}, Move{200, 500, true}, Move{900, 100, true}}) {
    xdotool({"windowmove", id, std::to_string(m.x), std::to_string(m.y)});
    ASSERT_TRUE(wait_for([&] {
      const Geometry f = frame_of(main_window);
      return std::abs(f.x - m.x) < 40 && std::abs(f.y - m.y) < 40;
    })) << "not moved to "
        << m.x << "," << m.y;
    settle();
    type("M");
    ASSERT_TRUE(wait_for_register_window(true));
    settle();
    const Geometry main_frame = frame_of(main_window);
    const Geometry regs_frame = frame_of(register_window);
    const int main_right = main_frame.x + static_cast<int>(main_frame.width);
    const int regs_right = regs_frame.x + static_cast<int>(regs_frame.width);
    if (m.right) {
      EXPECT_GE(regs_frame.x, main_right) << "at " << m.x;
      EXPECT_LE(regs_frame.x, main_right + 30) << "at " << m.x;
    } else {
      EXPECT_LE(regs_right, main_frame.x) << "at " << m.x;
      EXPECT_GE(regs_right, main_frame.x - 30) << "at " << m.x;
    }
    EXPECT_EQ(regs_frame.y, main_frame.y) << "at " << m.x;
    EXPECT_LE(regs_right, DisplayWidth(display, DefaultScreen(display)));
    type("M");
    ASSERT_TRUE(wait_for_register_window(false));
  }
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
