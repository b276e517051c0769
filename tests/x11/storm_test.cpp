// The program under a storm of 100,000 real XTEST events on the depth-24
// server (every class of key, mouse presses and releases in and outside the
// window, crossings, exposures, MEM, KEYS and help), first as fast as the
// server takes them, then in batches the test waits for.  Afterwards a key
// still changes the display, the file descriptors and X resources are those
// of before, and the resident memory after the paced storm is within 256 KiB
// of that after the first, which has grown every buffer once.
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/XKBlib.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace abacor::xtest {
namespace {

constexpr int STORM_EVENTS = 100000;
constexpr int PACED_BATCH = 1000;

// One key of the calculator as XTEST presses it.
struct StormKey {
  KeyCode code;
  bool shift;
  bool control;
};

// Every class of key: digits of every base, the point, operators and '=',
// functions, trigonometry, modes and bases, the operations that wait for a
// key, editing, KEYS, MEM, help, the redraw, and keys that no button has.
// QUIT (q, Q) would end the program.
const char STORM_KEYS[] =
    "0123456789abcdef.+-x/%Y&|^n=\r{}NGSR!@C[]~IFUhi"
    "\x13\x03\x14\x0e\x04\x12\x07"
    "BODHE"
    "sr\x05#\x06"
    "A<>\x7f\b\x0c"
    "KM?wz,"
    "o";

class StormTest : public XServerTest {
 protected:
  void SetUp() override {
    XServerTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* k = STORM_KEYS; *k != '\0'; ++k) keys_.push_back(key_for(*k));
  }

  StormKey key_for(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    KeySym sym = c;
    bool control = false;
    if (c == '\r')
      sym = XK_Return;
    else if (c == '\b')
      sym = XK_BackSpace;
    else if (c == 0x7f)
      sym = XK_Delete;
    else if (c >= 1 && c <= 26) {
      sym = 'a' + c - 1;
      control = true;
    }
    const KeyCode code = XKeysymToKeycode(display, sym);
    EXPECT_NE(code, 0) << "no key for " << sym;
    const bool shift = !control && XkbKeycodeToKeysym(display, code, 0, 0) != sym &&
                       XkbKeycodeToKeysym(display, code, 0, 1) == sym;
    return {code, shift, control};
  }

  void fake_key(KeyCode code, bool down) {
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    ++sent_;
  }

  void tap(const StormKey& k) {
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    if (k.shift) fake_key(shift, true);
    if (k.control) fake_key(control, true);
    fake_key(k.code, true);
    fake_key(k.code, false);
    if (k.control) fake_key(control, false);
    if (k.shift) fake_key(shift, false);
  }

  void fake_motion(int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), origin_x_ + x, origin_y_ + y,
                         CurrentTime);
    ++sent_;
  }

  void fake_button(unsigned button, bool down) {
    XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
    ++sent_;
  }

  // An exposure: a window of the test's own over part of the program's,
  // mapped and destroyed again.
  void expose() {
    XSetWindowAttributes a = {};
    a.override_redirect = True;
    const Window w =
        XCreateWindow(display, root, origin_x_ + pick(300), origin_y_ + pick(380),
                      static_cast<unsigned>(40 + pick(200)), static_cast<unsigned>(40 + pick(200)),
                      0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &a);
    XMapRaised(display, w);
    XDestroyWindow(display, w);
    ++exposures_;
  }

  // Sends count events of every kind; at the end no key or mouse button is
  // held.
  void storm(int count) {
    const int end = sent_ + count;
    while (sent_ < end) {
      const int what = pick(100);
      if (what < 60) {
        tap(keys_[static_cast<std::size_t>(pick(static_cast<int>(keys_.size())))]);
      } else if (what < 90) {
        // A press and its release at random points in and around the
        // window, sometimes moving between them.
        const auto button = static_cast<unsigned>(1 + pick(3));
        int x = pick(360) - 20;
        int y = pick(440) - 20;
        // Anywhere but on QUIT, the upper half of the first key of the last
        // row, and for the middle button not on the display panel, where it
        // pastes: the pasted text would arrive after the marker that follows.
        if (x >= key_left(0) && x <= key_left(0) + 44 && y >= key_top(5) && y <= key_top(5) + 26) {
          x += 49;
        }
        if (button == 2 && y >= 0 && y < 30) {
          y += 30;
        }
        fake_motion(x, y);
        fake_button(button, true);
        if (pick(4) == 0) {
          fake_motion(pick(360) - 20, pick(440) - 20);
        }
        fake_button(button, false);
      } else if (what < 97) {
        // The pointer leaves the window, and comes back.
        fake_motion(330 + pick(200), pick(400));
        fake_motion(pick(300), pick(380));
      } else {
        expose();
      }
      if (sent_ % 500 < 6) XFlush(display);
    }
    XSync(display, False);
  }

  // Brings the calculator to a plain entry whatever the storm left, then
  // types the marker's digits and waits until the display shows them: every
  // event sent before has then been handled.  1 closes a help text or
  // completes an operation waiting for a key (or asks for the help of 1,
  // which the first clr closes); clr ends an error; DEC makes every digit
  // valid.
  ::testing::AssertionResult marker(int n) {
    const std::string digits = std::to_string(n);
    for (char ch :
         "1\x7f\x7f"
         "D\x7f" +
             digits) {
      if (ch != '\0') tap(key_for(ch));
    }
    XSync(display, False);
    return wait_for_display(digits, 60000);
  }

  long resident_kib() {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
  }

  std::vector<std::string> descriptors() {
    std::vector<std::string> found;
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return found;
    while (const dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      char target[512] = {};
      const ssize_t n = readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
      // A socket's inode says which connection it is; only its kind counts.
      std::string t(target, n > 0 ? static_cast<std::size_t>(n) : 0);
      if (t.rfind("socket:", 0) == 0) t = "socket";
      found.push_back(std::string(e->d_name) + " " + t);
    }
    closedir(d);
    std::sort(found.begin(), found.end());
    return found;
  }

  // The program's X resources by type, as the X-Resource extension counts
  // them.
  std::map<std::string, int> x_resources() {
    std::map<std::string, int> counts;
    int n = 0;
    XResType* types = nullptr;
    if (XResQueryClientResources(display, main_window, &n, &types) == 0) return counts;
    for (int i = 0; i < n; ++i) {
      char* name = XGetAtomName(display, types[i].resource_type);
      counts[name != nullptr ? name : "?"] = static_cast<int>(types[i].count);
      XFree(name);
    }
    XFree(types);
    return counts;
  }

  // A number below n from the test's fixed sequence.
  int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  std::mt19937 random_{8};
  std::vector<StormKey> keys_;
  int sent_ = 0;
  int exposures_ = 0;
  int origin_x_ = 0;  // the main window's place on the root
  int origin_y_ = 0;
};

TEST_F(StormTest, AfterTwoStormsTheProgramRunsWithTheSameDescriptorsResourcesAndMemory) {
  int event_base = 0;
  int error_base = 0;
  if (XResQueryExtension(display, &event_base, &error_base) == 0) {
    GTEST_SKIP() << "the server has no X-Resource extension";
  }
  start({.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  ASSERT_TRUE(wait_for_start_screen());
  root_position(main_window, origin_x_, origin_y_);
  XSetInputFocus(display, main_window, RevertToPointerRoot, CurrentTime);

  // Everything made on first use is made before the counts: the help
  // pointer, the register window's contents, the keyboard map.
  for (char ch :
       "??1"
       "M"
       "K"
       "KM") {
    if (ch != '\0') tap(key_for(ch));
  }
  ASSERT_TRUE(marker(1));
  const std::vector<std::string> fds_before = descriptors();
  const std::map<std::string, int> resources_before = x_resources();
  const long rss_before = resident_kib();
  ASSERT_FALSE(resources_before.empty());

  sent_ = 0;
  storm(STORM_EVENTS);
  const int first_events = sent_;
  ASSERT_TRUE(marker(2)) << "the program did not come through the first storm: "
                         << "exit " << wait_exit(10) << ", " << program_errors();
  const long rss_first = resident_kib();

  sent_ = 0;
  for (int batch = 0; sent_ < STORM_EVENTS; ++batch) {
    storm(std::min(PACED_BATCH, STORM_EVENTS - sent_));
    ASSERT_TRUE(marker(10 + batch)) << "batch " << batch;
  }
  const int second_events = sent_;
  const long rss_second = resident_kib();

  EXPECT_EQ(kill(pid, 0), 0) << "the program is gone";
  EXPECT_EQ(descriptors(), fds_before);
  EXPECT_EQ(x_resources(), resources_before);
  EXPECT_LE(std::labs(rss_second - rss_first), 256)
      << "resident memory " << rss_first << " KiB after the first storm, " << rss_second
      << " KiB after the second";
  // What the storms were, for the record.
  std::printf(
      "storm: %d and %d XTEST events, %d exposures; resident memory %ld KiB before, "
      "%ld KiB after the first storm, %ld KiB after the second\n",
      first_events, second_events, exposures_, rss_before, rss_first, rss_second);
  EXPECT_EQ(program_errors(), "");
}

}  // namespace
}  // namespace abacor::xtest
