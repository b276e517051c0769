// What desktops find both windows by, as a real client reads it: xprop for
// the class hint, the UTF-8 name, the process and the machine, and the
// test's own client for the ARGB icon, which must be the icon pixmap's
// picture at 64 pixels and the installed icons at 16, 32, 48 and 64.
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "x11/images.h"

namespace abacor::xtest {
namespace {

class DesktopTest : public XServerTest {
 protected:
  // The main window gets its icons once idle, the register window its
  // properties when it is first shown.
  void show_both() {
    ASSERT_TRUE(wait_for_icons());
    type("M");
    ASSERT_TRUE(wait_for_register_window(true));
  }
};

// The pixels of a size x size PNG file as 0xAARRGGBB, fully transparent
// ones as 0; empty when it cannot be read or has another size.
std::vector<unsigned long> read_argb_png(const std::string& path, int size) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return {};
  png.format = PNG_FORMAT_ARGB;
  std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr) == 0 ||
      png.width != static_cast<png_uint_32>(size) || png.height != static_cast<png_uint_32>(size)) {
    return {};
  }
  std::vector<unsigned long> pixels;
  for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
    const unsigned long argb = static_cast<unsigned long>(bytes[i]) << 24 |
                               static_cast<unsigned long>(bytes[i + 1]) << 16 |
                               static_cast<unsigned long>(bytes[i + 2]) << 8 | bytes[i + 3];
    pixels.push_back(bytes[i] == 0 ? 0 : argb);
  }
  return pixels;
}

TEST_F(DesktopTest, BothWindowsCarryTheClassNamePidAndMachine) {
  start();
  ASSERT_NE(register_window, 0u);
  ASSERT_NO_FATAL_FAILURE(show_both());
  for (const Window w : {main_window, register_window}) {
    // Each window has a name of its own, so that task lists tell them apart.
    const std::string expected =
        "WM_CLASS(STRING) = \"abacor\", \"Abacor\"\n"
        "_NET_WM_NAME(UTF8_STRING) = \"" +
        std::string(w == main_window ? "abacor" : "abacor registers") +
        "\"\n"
        "_NET_WM_PID(CARDINAL) = " +
        std::to_string(pid) +
        "\n"
        "WM_CLIENT_MACHINE(STRING) = \"" +
        host_name() + "\"\n";
    EXPECT_EQ(
        xprop(display_name, w, {"WM_CLASS", "_NET_WM_NAME", "_NET_WM_PID", "WM_CLIENT_MACHINE"}),
        expected)
        << (w == main_window ? "main window" : "register window");
  }
}

TEST_F(DesktopTest, TheClassHintsInstanceIsResourceNameWhenSet) {
  start({.environment = {"RESOURCE_NAME=pocket"}});
  ASSERT_NO_FATAL_FAILURE(show_both());
  for (const Window w : {main_window, register_window}) {
    XClassHint hint = {};
    ASSERT_NE(XGetClassHint(display, w, &hint), 0);
    EXPECT_STREQ(hint.res_name, "pocket");
    EXPECT_STREQ(hint.res_class, "Abacor");
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
}

// The _NET_WM_ICON property of w as 32-bit values.
std::vector<unsigned long> net_icon_of(Display* display, Window w) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> words;
  if (XGetWindowProperty(display, w, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 16, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_CARDINAL && format == 32) {
      const unsigned long* longs = reinterpret_cast<const unsigned long*>(data);
      for (unsigned long i = 0; i < count; ++i) words.push_back(longs[i] & 0xffffffffu);
    }
    XFree(data);
  }
  return words;
}

TEST_F(DesktopTest, TheIconIsTheIconPixmapsPictureAndTheInstalledIconsAtEachSize) {
  start();
  ASSERT_NO_FATAL_FAILURE(show_both());
  XWMHints* hints = XGetWMHints(display, main_window);
  ASSERT_NE(hints, nullptr);
  const RgbImage pixmap = capture(hints->icon_pixmap);
  XFree(hints);
  ASSERT_EQ(pixmap.width, 42);

  for (const Window w : {main_window, register_window}) {
    SCOPED_TRACE(w == main_window ? "main window" : "register window");
    const std::vector<unsigned long> words = net_icon_of(display, w);
    ASSERT_EQ(words.size(), xlayer::net_icon_length());
    std::size_t at = 0;
    for (const int size : {16, 32, 48, 64}) {
      ASSERT_EQ(words[at], static_cast<unsigned long>(size));
      ASSERT_EQ(words[at + 1], static_cast<unsigned long>(size));
      at += 2;
      // The installed icon of this size, written by the build.
      const std::string png = std::string(ABACOR_BINARY_DIR) + "/icons/" + std::to_string(size) +
                              "x" + std::to_string(size) + "/apps/abacor.png";
      const std::vector<unsigned long> installed = read_argb_png(png, size);
      ASSERT_FALSE(installed.empty()) << png;
      int wrong = 0;
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                static_cast<std::size_t>(x);
          const unsigned long argb = words[at + i];
          // At 64 the pixmap's 42 columns also stand opaque in the middle
          // of the square.
          const int column = x - 11;
          const bool as_pixmap =
              size != 64 ||
              argb == (column >= 0 && column < 42 ? 0xff000000u | pixmap.at(column, y) : 0u);
          if ((argb != installed[i] || !as_pixmap) && wrong++ < 5) {
            ADD_FAILURE() << size << " icon pixel " << x << "," << y << " is " << std::hex << argb
                          << ", installed " << installed[i];
          }
        }
      }
      EXPECT_EQ(wrong, 0) << size;
      at += static_cast<std::size_t>(size * size);
    }
  }
}

// Only what the first frame needs comes before it: the register, bit and
// tape windows, not shown yet, are not described, and the main window gets its
// icons without any input once the first frame is drawn.  Once shown, each
// window carries every property it ever has, and keeps them hidden again.
struct ShownWindow {
  const char* name;
  const char* key;    // shows it, and hides it again
  std::size_t which;  // 0 the register window, 1 the bit window, 2 the tape
};

void PrintTo(const ShownWindow& w, std::ostream* os) { *os << w.name; }

class DescribedTest : public DesktopTest, public ::testing::WithParamInterface<ShownWindow> {};

TEST_P(DescribedTest, AWindowIsDescribedWhenFirstShown) {
  start();
  ASSERT_TRUE(wait_for_start_screen());
  ASSERT_TRUE(wait_for_icons());
  const ShownWindow& shown = GetParam();
  const Window w = std::array<Window, 3>{register_window, bit_window, tape_window}[shown.which];
  const auto wait = [&](bool mapped) {
    return shown.which == 0   ? wait_for_register_window(mapped)
           : shown.which == 1 ? wait_for_bit_window(mapped)
                              : wait_for_tape_window(mapped);
  };
  ASSERT_NE(w, 0u);
  const std::vector<std::string> names = {"WM_CLASS",          "_NET_WM_NAME", "_NET_WM_PID",
                                          "WM_CLIENT_MACHINE", "WM_PROTOCOLS", "_NET_WM_ICON"};
  for (const std::string& name : names) {
    EXPECT_FALSE(has_property(w, XInternAtom(display, name.c_str(), False))) << name;
  }
  type(shown.key);
  ASSERT_TRUE(wait(true));
  type(shown.key);
  ASSERT_TRUE(wait(false));
  for (const std::string& name : names) {
    EXPECT_TRUE(has_property(w, XInternAtom(display, name.c_str(), False))) << name;
    EXPECT_TRUE(has_property(main_window, XInternAtom(display, name.c_str(), False))) << name;
  }
  EXPECT_EQ(wm_protocols(w), std::vector<Atom>{XInternAtom(display, "WM_DELETE_WINDOW", False)});
  EXPECT_EQ(net_icon_of(display, w), net_icon_of(display, main_window));
}

// The bit window and the tape shown at start-up by their resources get
// their icons with the main window's, after the first frame.
TEST_F(DesktopTest, WindowsShownAtStartUpGetTheirIconsWithTheMainWindows) {
  set_resources("abacor.Bits: on\nabacor.Tape: on\n");
  start();
  ASSERT_TRUE(wait_for_start_screen());
  ASSERT_TRUE(wait_for_bit_window(true));
  ASSERT_TRUE(wait_for_tape_window(true));
  ASSERT_TRUE(wait_for_icons());
  for (const Window w : {bit_window, tape_window}) {
    EXPECT_TRUE(wait_for([&] {
      return has_property(w, XInternAtom(display, "_NET_WM_ICON", False));
    })) << (w == bit_window ? "bit window" : "tape");
    EXPECT_EQ(net_icon_of(display, w), net_icon_of(display, main_window));
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, DescribedTest,
                         ::testing::Values(ShownWindow{"registers", "M", 0},
                                           ShownWindow{"bits", "\x02", 1},
                                           ShownWindow{"tape", "\x10", 2}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace abacor::xtest
