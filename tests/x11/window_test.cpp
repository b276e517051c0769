// The program's windows as the window manager sees them: name, command,
// size and window-manager hints, protocols, position from -g and from the
// "Geometry" resource, the register and bit windows, and every way the
// program ends.
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/subprocess.h"
#include "x11/images.h"

namespace abacor::xtest {
namespace {

using WindowTest = XServerTest;

TEST_F(WindowTest, TellsTheWindowManagerNameCommandHintsAndProtocols) {
  start({.args = {"-a", "3"}});
  char* name = nullptr;
  ASSERT_NE(XFetchName(display, main_window, &name), 0);
  EXPECT_STREQ(name, "abacor");
  XFree(name);

  char** argv = nullptr;
  int argc = 0;
  ASSERT_NE(XGetCommand(display, main_window, &argv, &argc), 0);
  ASSERT_EQ(argc, 3);
  EXPECT_STREQ(argv[0], ABACOR_PROGRAM_PATH);
  EXPECT_STREQ(argv[1], "-a");
  EXPECT_STREQ(argv[2], "3");
  XFreeStringList(argv);

  XSizeHints size = {};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(display, main_window, &size, &supplied), 0);
  // Any size from scale 1's up, of the calculator's shape.
  EXPECT_EQ(size.flags, PPosition | PSize | PMinSize | PAspect | PBaseSize);
  EXPECT_EQ(size.width, 309);
  EXPECT_EQ(size.height, 387);
  EXPECT_EQ(size.min_width, 309);
  EXPECT_EQ(size.min_height, 387);
  EXPECT_EQ(size.base_width, 309);
  EXPECT_EQ(size.base_height, 387);
  EXPECT_EQ(size.min_aspect.x, 309);
  EXPECT_EQ(size.min_aspect.y, 387);
  EXPECT_EQ(size.max_aspect.x, 309);
  EXPECT_EQ(size.max_aspect.y, 387);

  // The icon pixmap joins the hints once the first frame is shown.
  ASSERT_TRUE(wait_for_icons());
  XWMHints* hints = XGetWMHints(display, main_window);
  ASSERT_NE(hints, nullptr);
  EXPECT_EQ(hints->flags, InputHint | IconPixmapHint);
  EXPECT_TRUE(hints->input);
  EXPECT_NE(hints->icon_pixmap, 0u);
  XFree(hints);

  EXPECT_EQ(wm_protocols(main_window),
            std::vector<Atom>{XInternAtom(display, "WM_DELETE_WINDOW", False)});
}

struct CompanionWindow {
  const char* name;   // the window's name, as the window manager shows it
  const char* key;    // the key that shows it
  std::size_t which;  // 0 the register window, 1 the bit window, 2 the tape
  int width, height;  // its fixed size
};

void PrintTo(const CompanionWindow& c, std::ostream* os) { *os << c.name; }

class CompanionWindowTest : public WindowTest,
                            public ::testing::WithParamInterface<CompanionWindow> {};

// The register, bit and tape windows are each told apart from the main
// window by their names, kept at their sizes, owned by the main window and
// in its group, and never take the focus by being shown; the properties
// every window carries for desktops are tested in desktop_test.cpp.
TEST_P(CompanionWindowTest, IsAFixedSizeNamedTransientOfTheMainWindow) {
  const CompanionWindow& c = GetParam();
  start();
  ASSERT_TRUE(wait_for_start_screen());
  // It is described when it is first shown.
  type(c.key);
  const bool shown = c.which == 0   ? wait_for_register_window(true)
                     : c.which == 1 ? wait_for_bit_window(true)
                                    : wait_for_tape_window(true);
  ASSERT_TRUE(shown);
  const Window w = std::array<Window, 3>{register_window, bit_window, tape_window}[c.which];
  const auto xprop = abacor::testing::run_program(
      "/usr/bin/xprop", {"-display", display_name, "-id", std::to_string(w), "WM_NAME",
                         "_NET_WM_NAME", "WM_TRANSIENT_FOR", "_NET_WM_USER_TIME"});
  char main_id[32];
  std::snprintf(main_id, sizeof main_id, "0x%lx", main_window);
  EXPECT_EQ(xprop.out, std::string("WM_NAME(STRING) = \"") + c.name +
                           "\"\n_NET_WM_NAME(UTF8_STRING) = \"" + c.name +
                           "\"\nWM_TRANSIENT_FOR(WINDOW): window id # " + main_id +
                           "\n_NET_WM_USER_TIME(CARDINAL) = 0\n");

  XSizeHints size = {};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(display, w, &size, &supplied), 0);
  EXPECT_EQ(size.flags, PPosition | PSize | PMinSize | PMaxSize);
  EXPECT_EQ(size.min_width, c.width);
  EXPECT_EQ(size.max_width, c.width);
  EXPECT_EQ(size.min_height, c.height);
  EXPECT_EQ(size.max_height, c.height);

  XWMHints* hints = XGetWMHints(display, w);
  ASSERT_NE(hints, nullptr);
  EXPECT_EQ(hints->flags, InputHint | WindowGroupHint);
  EXPECT_TRUE(hints->input);
  EXPECT_EQ(hints->window_group, main_window);
  XFree(hints);
}

INSTANTIATE_TEST_SUITE_P(Windows, CompanionWindowTest,
                         ::testing::Values(CompanionWindow{"abacor registers", "M", 0, 309, 200},
                                           CompanionWindow{"abacor bits", "\x02", 1, 309, 130},
                                           CompanionWindow{"abacor tape", "\x10", 2, 309, 387}),
                         [](const auto& test) { return std::string(test.param.name).substr(7); });

TEST_F(WindowTest, IconicStartAndIconPositionAreInTheHints) {
  start({.args = {"-Wi", "-WP", "40", "50"}});
  XWMHints* hints = XGetWMHints(display, main_window);
  ASSERT_NE(hints, nullptr);
  EXPECT_EQ(hints->flags, InputHint | IconPixmapHint | StateHint | IconPositionHint);
  EXPECT_EQ(hints->initial_state, IconicState);
  EXPECT_EQ(hints->icon_x, 40);
  EXPECT_EQ(hints->icon_y, 50);
  XFree(hints);
  // A window that starts as an icon has its icons before it is mapped.
  EXPECT_TRUE(has_property(main_window, XInternAtom(display, "_NET_WM_ICON", False)));
}

struct PlacementCase {
  const char* name;
  std::vector<std::string> args;
  std::string resource;  // the resource's value on the root, or empty
  int x;
  int y;
  bool user_position;
  int gravity = NorthWestGravity;                 // the window gravity of the size hints
  std::string resource_name = "abacor.Geometry";  // the resource's form
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class PlacementTest : public XServerTest, public ::testing::WithParamInterface<PlacementCase> {
 protected:
  void TearDown() override {
    XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
    XSync(display, False);
    XServerTest::TearDown();
  }
};

TEST_P(PlacementTest, PlacesBothWindows) {
  const PlacementCase& c = GetParam();
  if (!c.resource.empty()) {
    // What xrdb would do: the resource database is a property of the root,
    // read by the program when it opens the display.
    const std::string db = c.resource_name + ": " + c.resource + "\n";
    XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(db.c_str()),
                    static_cast<int>(db.size()));
    XSync(display, False);
  }
  start({.args = c.args});
  Geometry g;
  ASSERT_TRUE(geometry_of(main_window, g));
  EXPECT_EQ(g.x, c.x);
  EXPECT_EQ(g.y, c.y);
  EXPECT_EQ(g.width, 309u);
  EXPECT_EQ(g.height, 387u);
  EXPECT_EQ(g.border, 2u);

  XSizeHints size = {};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(display, main_window, &size, &supplied), 0);
  EXPECT_EQ((size.flags & USPosition) != 0, c.user_position);
  // Without the flag the gravity is NorthWest, the conventions' default.
  EXPECT_EQ((size.flags & PWinGravity) != 0 ? size.win_gravity : NorthWestGravity, c.gravity);
  EXPECT_EQ(size.width, 309);
  EXPECT_EQ(size.height, 387);

  // MEM shows the register window beside it: on the right where the
  // screen has room, else on the left, else on the right after all.  The
  // protocol's positions end at 32767.
  const auto on_screen = [](int x) { return x >= 0 && x + 313 <= 1024; };
  const int beside = on_screen(c.x + 324)   ? c.x + 324
                     : on_screen(c.x - 324) ? c.x - 324
                                            : std::min(c.x + 324, 32767);
  type("M");
  ASSERT_TRUE(wait_for_register_window(true));
  ASSERT_TRUE(geometry_of(register_window, g));
  EXPECT_EQ(g.x, beside);
  EXPECT_EQ(g.y, c.y);
  EXPECT_EQ(g.width, 309u);
  EXPECT_EQ(g.height, 200u);
  EXPECT_EQ(g.border, 2u);

  // Ctrl+B shows the bit window below the register window.
  type("\x02");
  ASSERT_TRUE(wait_for_bit_window(true));
  ASSERT_TRUE(geometry_of(bit_window, g));
  EXPECT_EQ(g.x, beside);
  EXPECT_EQ(g.y, std::clamp(c.y + 230, -32768, 32767));
  EXPECT_EQ(g.width, 309u);
  EXPECT_EQ(g.height, 130u);
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, PlacementTest,
    ::testing::Values(
        PlacementCase{"Default", {}, "", 0, 0, false},
        PlacementCase{"PlusOffsets", {"-g", "+10+20"}, "", 10, 20, true},
        // A negative offset counts the border too, as XWMGeometry does, so
        // that the window manager's frame is all on the screen.
        PlacementCase{
            "MinusZero", {"-g", "-0-0"}, "", 1024 - 313, 768 - 391, true, SouthEastGravity},
        PlacementCase{"SizedMinusZero",
                      {"-g", "400x300-0-0"},
                      "",
                      1024 - 313,
                      768 - 391,
                      true,
                      SouthEastGravity},
        PlacementCase{
            "MinusZeroResource", {}, "-0-0", 1024 - 313, 768 - 391, true, SouthEastGravity},
        PlacementCase{"RightEdge", {"-g", "-5+6"}, "", 1024 - 313 - 5, 6, true, NorthEastGravity},
        PlacementCase{"BottomEdge", {"-g", "+5-6"}, "", 5, 768 - 391 - 6, true, SouthWestGravity},
        PlacementCase{"SizeOnly", {"-g", "400x300"}, "", 0, 0, false},
        // Beyond the X protocol's 16-bit positions, and so far that the
        // arithmetic itself would overflow an int: the nearest end.
        PlacementCase{"BeyondTheProtocolsRange", {"-g", "+40000+40000"}, "", 32767, 32767, true},
        PlacementCase{"BelowTheProtocolsRange", {"-g", "+-40000+-40000"}, "", -32768, -32768, true},
        PlacementCase{"LargestInt", {"-g", "+2147483647+2147483647"}, "", 32767, 32767, true},
        PlacementCase{"LargestIntFromTheEdgesResource",
                      {},
                      "--2147483647--2147483647",
                      32767,
                      32767,
                      true,
                      SouthEastGravity},
        PlacementCase{"Resource", {}, "+30+40", 30, 40, true},
        PlacementCase{"OptionBeatsResource", {"-g", "+10+20"}, "+30+40", 10, 20, true},
        PlacementCase{
            "ClassResource", {}, "+30+40", 30, 40, true, NorthWestGravity, "Abacor.Geometry"},
        PlacementCase{
            "ClassStarResource", {}, "+30+40", 30, 40, true, NorthWestGravity, "Abacor*Geometry"},
        PlacementCase{"StarResource", {}, "+30+40", 30, 40, true, NorthWestGravity, "*Geometry"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(WindowTest, MemShowsAndHidesTheRegisterWindowWithItsTenLines) {
  start();
  ASSERT_TRUE(wait_for_start_screen());
  type("M");
  ASSERT_TRUE(wait_for_register_window(true));
  std::vector<std::string> values(10, "0.00");
  EXPECT_TRUE(wait_for_image(register_window, expected_registers(values)));

  // The lines follow the base: 255 stored in register 3 shows as ff.00 in HEX.
  type("255s3H");
  values.assign(10, "0.00");
  values[3] = "ff.00";
  EXPECT_TRUE(wait_for_image(register_window, expected_registers(values)));

  type("M");
  EXPECT_TRUE(wait_for_register_window(false));
  // Shown again, it is repainted through its exposure.
  type("M");
  EXPECT_TRUE(wait_for_register_window(true));
  EXPECT_TRUE(wait_for_image(register_window, expected_registers(values)));
}

// The pointer shape on the screen, as XFIXES reports it: true when it is
// the question mark of x11/help_cursor.txt, opaque black on transparent,
// with its hot spot at the top left.
bool pointer_is_question_mark(Display* display) {
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) return false;
  bool same = image->width == 16 && image->height == 16 && image->xhot == 0 && image->yhot == 0;
  for (int y = 0; same && y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool set = (xlayer::HELP_CURSOR[static_cast<std::size_t>(y)] >> (15 - x) & 1) != 0;
      const unsigned long argb = image->pixels[y * 16 + x] & 0xffffffffu;
      same = same && argb == (set ? 0xff000000u : 0u);
    }
  }
  XFree(image);
  return same;
}

TEST_F(WindowTest, TheHelpButtonShowsTheQuestionMarkPointerWhileItWaits) {
  start({.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  ASSERT_TRUE(wait_for_start_screen());
  move_to(150, 200);
  ASSERT_TRUE(wait_for([&] { return !pointer_is_question_mark(display); }));
  // The first request shows the help of ? itself at once, and the next key
  // leaves it; from then on ? waits for the button to explain.
  type("??");
  ASSERT_TRUE(wait_for_start_screen());
  type("?");
  EXPECT_TRUE(wait_for([&] { return pointer_is_question_mark(display); }))
      << "the help pointer is not shown";
}

// The first help screen, the help pointer and the next help screen wait for
// no answer from the server, and the pointer loads no cursor library.
TEST_F(WindowTest, TheFirstHelpWaitsForNoReplyAndLoadsNoCursorLibrary) {
  const std::string help = program_home() + "/first.help";
  std::ofstream(help) << "_abacor.help_\n_?   _\nTwo lines\nof help.\n_SIN _\nThe sine.\n";
  start({.args = {"-h", help}});
  ASSERT_TRUE(wait_for_start_screen());
  // The keyboard's map is fetched in the first idle moment, before the
  // icons; the first key of the test's keyboard may have Xlib ask for it
  // again, as the first key does in every test.
  ASSERT_TRUE(wait_for_icons());
  move_to(150, 200);
  type("1\x7f");
  ASSERT_TRUE(wait_for_display("0.00"));
  RequestRecording recording;
  ASSERT_TRUE(recording.start(display, display_name, main_window));
  type("?");
  EXPECT_TRUE(wait_for_image(main_window, expected_help(5, {"Two lines", "of help."})));
  type("1");
  ASSERT_TRUE(wait_for_start_screen());
  type("?");
  EXPECT_TRUE(wait_for([&] { return pointer_is_question_mark(display); }))
      << "the help pointer is not shown";
  type("\x13");  // SIN
  EXPECT_TRUE(wait_for_image(main_window, expected_help(4, {"The sine."})));
  const std::vector<RecordedRequest> requests = recording.stop();
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const RecordedRequest& r) {
    return r.major == X_CreateCursor;
  })) << "the help pointer was not made while recording";
  EXPECT_EQ(round_trips(requests), std::vector<int>{});
  const std::string objects = mapped_objects();
  EXPECT_NE(objects.find(" libX11.so"), std::string::npos) << objects;
  EXPECT_EQ(objects.find("libXcursor"), std::string::npos) << objects;
  EXPECT_EQ(objects.find("libXrender"), std::string::npos) << objects;
}

TEST_F(WindowTest, HelpDrawsTheSectionOverTheWholeWindowInTheButtonsColour) {
  const std::string help = program_home() + "/screen.help";
  std::ofstream(help) << "_abacor.help_\n_?   _\nTwo lines\nof help.\n_SIN _\nThe sine.\n";
  start({.args = {"-h", help}});
  ASSERT_TRUE(wait_for_start_screen());
  // The ground is the explained button's face colour.
  type("?");
  EXPECT_TRUE(wait_for_image(main_window, expected_help(5, {"Two lines", "of help."})));
  type("1");
  ASSERT_TRUE(wait_for_start_screen());
  type("?\x13");  // then SIN
  EXPECT_TRUE(wait_for_image(main_window, expected_help(4, {"The sine."})));
}

// A help file that is a FIFO or a device is not found: the program starts at
// once and ? says so, in place of waiting for a writer or reading for ever.
class OddHelpFileTest : public XServerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OddHelpFileTest, StartsAndHelpSaysThereIsNoFile) {
  const std::string name = program_home() + "/odd.help";
  std::remove(name.c_str());
  if (std::string(GetParam()) == "fifo") {
    ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
  } else {
    ASSERT_EQ(symlink("/dev/zero", name.c_str()), 0);
  }
  start({.args = {"-h", name}});
  ASSERT_TRUE(wait_for_start_screen());
  type("?");
  EXPECT_TRUE(wait_for_image(
      main_window,
      draw_expected(309, 387,
                    {{5, 20, "fixed", PALETTE[13], "No help file found."},
                     {5, 45, "fixed", PALETTE[13], "Click LEFT or press any valid key."}})));
  type("1");
  EXPECT_TRUE(wait_for_start_screen());
  EXPECT_NE(program_errors().find("Help file: " + name + " not found"), std::string::npos)
      << program_errors();
  std::remove(name.c_str());
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddHelpFileTest, ::testing::Values("fifo", "device"),
                         [](const auto& test) { return std::string(test.param); });

// A core cursor is opaque black and white on transparent: no themed,
// shaded picture.
bool is_black_and_white(const PointerPicture& p) {
  bool black = false;
  bool white = false;
  for (unsigned long pixel : p.argb) {
    if (pixel == 0xff000000u)
      black = true;
    else if (pixel == 0xffffffffu)
      white = true;
    else if (pixel != 0u)
      return false;
  }
  return black && white;
}

TEST_F(WindowTest, TheMainWindowShowsTheArrowPointerAndGetsItBackAfterHelp) {
  start({.args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"}});
  ASSERT_TRUE(wait_for_start_screen());
  move_to_root(700, 600);
  ASSERT_TRUE(wait_for([&] { return !pointer_picture(display).argb.empty(); }));
  const PointerPicture root_pointer = pointer_picture(display);
  move_to(150, 200);
  ASSERT_TRUE(wait_for([&] { return !(pointer_picture(display) == root_pointer); }))
      << "the main window defines no pointer of its own";
  const PointerPicture arrow = pointer_picture(display);
  EXPECT_TRUE(is_black_and_white(arrow));
  // The arrow points with its tip, at the top left.
  EXPECT_LE(arrow.xhot, 2);
  EXPECT_LE(arrow.yhot, 2);
  EXPECT_FALSE(pointer_is_question_mark(display));

  // The help text of ? itself comes at once; the next key closes it and
  // the arrow comes back.
  type("?");
  ASSERT_TRUE(wait_for([&] { return pointer_is_question_mark(display); }));
  type("?");
  ASSERT_TRUE(wait_for_start_screen());
  EXPECT_TRUE(wait_for([&] { return pointer_picture(display) == arrow; }));
}

TEST_F(WindowTest, OffAsksTheWindowManagerToIconify) {
  start({.act_as_window_manager = true});
  ASSERT_TRUE(wait_for_start_screen());
  click(key_centre_x(0), lower_centre_y(5));  // OFF
  const Atom change_state = XInternAtom(display, "WM_CHANGE_STATE", False);
  ASSERT_TRUE(wait_for([&] { return !client_messages.empty(); }));
  const XClientMessageEvent& m = client_messages.front().xclient;
  EXPECT_EQ(m.window, main_window);
  EXPECT_EQ(m.message_type, change_state);
  EXPECT_EQ(m.format, 32);
  EXPECT_EQ(m.data.l[0], IconicState);
  // The program keeps running with its state.
  type("7");
  EXPECT_TRUE(wait_for_display("7"));
  // The key o sends the request again.
  type("o");
  EXPECT_TRUE(wait_for([&] { return client_messages.size() == 2; }));
}

struct ExitCase {
  const char* name;
  const char* keys;  // typed; empty: click QUIT
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitTest : public XServerTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, EndsWithStatusZeroDestroyingTheWindows) {
  start();
  ASSERT_TRUE(wait_for_start_screen());
  const std::string keys = GetParam().keys;
  if (keys.empty()) {
    click(key_centre_x(0), upper_centre_y(5));
  } else {
    type(keys);
  }
  EXPECT_EQ(wait_exit(), 0) << program_errors();
  EXPECT_TRUE(wait_for([&] { return main_destroyed && regs_destroyed; }));
}

INSTANTIATE_TEST_SUITE_P(Quit, ExitTest,
                         ::testing::Values(ExitCase{"QuitButton", ""}, ExitCase{"LowerQ", "q"},
                                           ExitCase{"UpperQ", "Q"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(WindowTest, CloseRequestEndsWithStatusZero) {
  start();
  ASSERT_TRUE(wait_for_start_screen());
  // Another protocol's message is ignored.
  XEvent other = {};
  other.xclient.type = ClientMessage;
  other.xclient.window = main_window;
  other.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  other.xclient.format = 32;
  other.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_TAKE_FOCUS", False));
  XSendEvent(display, main_window, False, NoEventMask, &other);
  // So is the delete atom in a message of another type.
  XEvent other_type = other;
  other_type.xclient.message_type = XInternAtom(display, "WM_CHANGE_STATE", False);
  other_type.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  XSendEvent(display, main_window, False, NoEventMask, &other_type);
  type("4");
  ASSERT_TRUE(wait_for_display("4"));

  XEvent close = other;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, main_window, False, NoEventMask, &close);
  XSync(display, False);
  EXPECT_EQ(wait_exit(), 0) << program_errors();
}

TEST_F(WindowTest, CloseRequestOnTheRegisterWindowHidesItLikeMem) {
  start();
  ASSERT_TRUE(wait_for_start_screen());
  type("M");
  ASSERT_TRUE(wait_for_register_window(true));
  // The window manager learns that the register window takes the request.
  Atom* protocols = nullptr;
  int count = 0;
  ASSERT_NE(XGetWMProtocols(display, register_window, &protocols, &count), 0);
  const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  EXPECT_EQ(std::vector<Atom>(protocols, protocols + count), std::vector<Atom>{delete_window});
  XFree(protocols);

  type("12+");
  XEvent close = delete_window_message(display, register_window);
  XSendEvent(display, register_window, False, NoEventMask, &close);
  XSync(display, False);
  EXPECT_TRUE(wait_for_register_window(false));
  // A second request for the hidden window changes nothing.  The
  // calculation goes on, and MEM shows the window again at once: the program
  // knows it is hidden.
  XSendEvent(display, register_window, False, NoEventMask, &close);
  type("3=");
  EXPECT_TRUE(wait_for_display("15.00"));
  EXPECT_FALSE(regs_mapped);
  type("M");
  EXPECT_TRUE(wait_for_register_window(true));
  // A request for the main window still ends the program.
  close.xclient.window = main_window;
  XSendEvent(display, main_window, False, NoEventMask, &close);
  XSync(display, False);
  EXPECT_EQ(wait_exit(), 0) << program_errors();
}

// A close request in 8- or 16-bit items is no close request, even with
// the atom's bytes where a 32-bit one has it.
TEST_F(WindowTest, ACloseRequestCountsOnlyIn32BitItems) {
  start();
  ASSERT_TRUE(wait_for_start_screen());
  const auto atom = static_cast<std::uint32_t>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  for (const int format : {8, 16}) {
    XEvent close = {};
    close.xclient.type = ClientMessage;
    close.xclient.window = main_window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = format;
    // The first four bytes, as the receiver's data.l[0] overlays them.
    std::memcpy(close.xclient.data.b, &atom, sizeof atom);
    XSendEvent(display, main_window, False, NoEventMask, &close);
  }
  type("4");
  EXPECT_TRUE(wait_for_display("4"));
  EXPECT_EQ(wait_exit(200), -1) << "the program ended";
}

struct RegisterWindowLoss {
  const char* name;
  bool shown;           // the window is up when it is destroyed
  bool mem_on_its_way;  // a MEM is read only after the destruction
};

void PrintTo(const RegisterWindowLoss& c, std::ostream* os) { *os << c.name; }

class RegisterWindowLossTest : public XServerTest,
                               public ::testing::WithParamInterface<RegisterWindowLoss> {};

// Another program destroys the register window: the program goes on with
// its registers, and the next MEM shows a new window with them.
TEST_P(RegisterWindowLossTest, TheNextMemMakesANewOne) {
  const RegisterWindowLoss& c = GetParam();
  start();
  ASSERT_TRUE(wait_for_start_screen());
  type("255s3");
  if (c.shown) {
    type("M");
    ASSERT_TRUE(wait_for_register_window(true));
  }
  const Window old = register_window;
  if (c.mem_on_its_way) {
    // Stopped, the program reads the MEM only after the window is gone, and
    // its requests for that window fail.
    kill(pid, SIGSTOP);
    waitpid(pid, nullptr, WUNTRACED);
    type("M");
  }
  XDestroyWindow(display, old);
  XSync(display, False);
  if (c.mem_on_its_way) kill(pid, SIGCONT);
  ASSERT_TRUE(wait_for([&] { return regs_destroyed; }));
  // A close request for the window that is gone, as a window manager may
  // still send one, closes nothing.
  XEvent close = {};
  close.xclient.type = ClientMessage;
  close.xclient.window = old;
  close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  XSendEvent(display, main_window, False, NoEventMask, &close);
  type(std::string("\x7f") + "7");
  EXPECT_TRUE(wait_for_display("7")) << "the program does not take keys: " << program_errors();
  type("M");
  ASSERT_TRUE(wait_for_register_window(true));
  EXPECT_NE(register_window, old);
  std::vector<std::string> values(10, "0.00");
  values[3] = "255.00";
  EXPECT_TRUE(wait_for_image(register_window, expected_registers(values)));
  type("M");
  EXPECT_TRUE(wait_for_register_window(false));
  EXPECT_EQ(program_errors().find("X Error"), std::string::npos) << program_errors();
}

INSTANTIATE_TEST_SUITE_P(Losses, RegisterWindowLossTest,
                         ::testing::Values(RegisterWindowLoss{"Hidden", false, false},
                                           RegisterWindowLoss{"Shown", true, false},
                                           RegisterWindowLoss{"HiddenWithMemOnItsWay", false, true},
                                           RegisterWindowLoss{"ShownWithMemOnItsWay", true, true}),
                         [](const auto& test) { return std::string(test.param.name); });

enum MainWindowEnd : int { DESTROY_WINDOW, DESTROY_PARENT, DESTROY_WHILE_DRAWING };

struct MainWindowLoss {
  const char* name;
  MainWindowEnd end;
};

void PrintTo(const MainWindowLoss& c, std::ostream* os) { *os << c.name; }

class MainWindowLossTest : public XServerTest,
                           public ::testing::WithParamInterface<MainWindowLoss> {};

// The main window destroyed by another program, by itself or with a parent
// that is not the root, or while requests for it are on their way: the
// program ends with status 0 and says so in one line.
TEST_P(MainWindowLossTest, EndsTheProgramWithStatusZeroAndOneLine) {
  const MainWindowEnd end = GetParam().end;
  start();
  ASSERT_TRUE(wait_for_start_screen());
  Window doomed = main_window;
  if (end == DESTROY_PARENT) {
    doomed = frame_main_window();
    ASSERT_TRUE(wait_for_start_screen());
  }
  type("M");
  ASSERT_TRUE(wait_for_register_window(true));
  const std::string before = program_errors();
  if (end == DESTROY_WHILE_DRAWING) {
    kill(pid, SIGSTOP);
    waitpid(pid, nullptr, WUNTRACED);
    type("12+3=");
  }
  XDestroyWindow(display, doomed);
  XSync(display, False);
  if (end == DESTROY_WHILE_DRAWING) kill(pid, SIGCONT);
  EXPECT_EQ(wait_exit(), 0) << program_errors();
  EXPECT_EQ(program_errors().substr(before.size()),
            std::string(ABACOR_PROGRAM_PATH) + ": the main window was destroyed\n");
}

INSTANTIATE_TEST_SUITE_P(Losses, MainWindowLossTest,
                         ::testing::Values(MainWindowLoss{"Itself", DESTROY_WINDOW},
                                           MainWindowLoss{"WithItsParent", DESTROY_PARENT},
                                           MainWindowLoss{"WithDrawingOnItsWay",
                                                          DESTROY_WHILE_DRAWING}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(WindowTest, ALostConnectionEndsTheProgramThroughXlib) {
  start();
  ASSERT_TRUE(wait_for_start_screen());
  // The server drops the program's connection; Xlib's default handler
  // reports it and ends the process with status 1, without a hang.
  XKillClient(display, main_window);
  XSync(display, False);
  EXPECT_EQ(wait_exit(), 1) << program_errors();
  EXPECT_NE(program_errors().find("X connection to"), std::string::npos) << program_errors();
}

TEST(DisplayConnection, AnUnopenableDisplayEndsWithItsNameAndStatusOne) {
  using abacor::testing::run_program;
  const std::string home = program_home();
  // Nothing listens on display 1999 of this machine.
  const auto from_environment = run_program(
      ABACOR_PROGRAM_PATH, {}, {.input = "", .directory = home, .environment = {"DISPLAY=:1999"}});
  // The help file's and start-up files' messages come first: those steps
  // run before the display is opened.
  EXPECT_EQ(from_environment.status, 1);
  EXPECT_TRUE(from_environment.err.ends_with(std::string(ABACOR_PROGRAM_PATH) +
                                             ": Couldn't open display :1999\n"))
      << from_environment.err;

  const auto named =
      run_program(ABACOR_PROGRAM_PATH, {"-d", ":1998"},
                  {.input = "", .directory = home, .environment = {"DISPLAY=:1999"}});
  EXPECT_EQ(named.status, 1);
  EXPECT_TRUE(
      named.err.ends_with(std::string(ABACOR_PROGRAM_PATH) + ": Couldn't open display :1998\n"))
      << named.err;

  // Every message of the steps before the display, and nothing else, comes
  // before the display's own.
  const std::string program = ABACOR_PROGRAM_PATH;
  const auto ordered =
      run_program(ABACOR_PROGRAM_PATH, {"-a", "12", "-h", "/nonexistent/x.help", "-d", ":1998"},
                  {.input = "", .directory = home, .environment = {"DISPLAY=:1999"}});
  EXPECT_EQ(ordered.status, 1);
  EXPECT_EQ(ordered.err, program + ": accuracy should be in the range 0-9\n" + program +
                             ": Help file: /nonexistent/x.help not found\r\n" + program +
                             ": Couldn't open display :1998\n");

  const auto unset = run_program(ABACOR_PROGRAM_PATH, {},
                                 {.input = "", .directory = home, .environment = {"DISPLAY"}});
  EXPECT_EQ(unset.status, 1);
  EXPECT_TRUE(unset.err.ends_with(std::string(ABACOR_PROGRAM_PATH) + ": Couldn't open display \n"))
      << unset.err;
}

}  // namespace
}  // namespace abacor::xtest
