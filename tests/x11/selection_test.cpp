// Copying and pasting with other programs: xclip as the other client for
// both directions, and the test's own client for what xclip cannot do (a
// slow owner, requests from windows that are gone or that ask for
// nonsense, a flood of requests, the conventions' finer points).
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/XF86keysym.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/subprocess.h"

namespace abacor::xtest {
namespace {

using abacor::testing::run_program;

constexpr int PANEL_X = 150;  // a point of the display panel
constexpr int PANEL_Y = 10;

class SelectionTest : public XServerTest {
 protected:
  void SetUp() override { start_with_resources(""); }

  // Loads resources with xrdb, unless empty, and starts the program.
  void start_with_resources(const std::string& resources) {
    XServerTest::SetUp();
    if (HasFatalFailure()) return;
    clipboard = XInternAtom(display, "CLIPBOARD", False);
    utf8 = XInternAtom(display, "UTF8_STRING", False);
    property = XInternAtom(display, "ABACOR_TEST_PROPERTY", False);
    own_window = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    if (!resources.empty()) {
      set_resources(resources);
      if (HasFatalFailure()) return;
    }
    start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_for_start_screen());
  }

  void TearDown() override {
    for (const pid_t p : offering) {
      kill(p, SIGTERM);
      waitpid(p, nullptr, 0);
    }
    XServerTest::TearDown();
  }

  // What xclip -o prints for the selection ("primary" or "clipboard") in
  // target, with its exit status; it gives up after five seconds.
  abacor::testing::RunResult xclip_out(const std::string& selection, const std::string& target) {
    return run_program("/usr/bin/timeout",
                       {"5", "xclip", "-o", "-selection", selection, "-t", target},
                       {.input = "", .directory = "", .environment = {"DISPLAY=" + display_name}});
  }

  // Starts xclip offering text in the selection as target, until the test
  // ends, and waits until it has taken the selection from its last owner.
  void offer(const std::string& selection, const std::string& text,
             const std::string& target = "UTF8_STRING") {
    const Atom atom = selection == "clipboard" ? clipboard : XA_PRIMARY;
    const Window before = XGetSelectionOwner(display, atom);
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    const pid_t child = fork();
    if (child == 0) {
      dup2(in[0], 0);
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      close(in[0]);
      close(in[1]);
      setenv("DISPLAY", display_name.c_str(), 1);
      execlp("xclip", "xclip", "-quiet", "-i", "-selection", selection.c_str(), "-t",
             target.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    ASSERT_EQ(write(in[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(in[1]);
    offering.push_back(child);
    ASSERT_TRUE(wait_for([&] {
      const Window owner = XGetSelectionOwner(display, atom);
      return owner != None && owner != before && owner != main_window && owner != own_window;
    })) << "xclip does not offer the "
        << selection;
  }

  void copy_by_click() {
    click(PANEL_X, PANEL_Y);
    ASSERT_TRUE(wait_for([&] {
      return XGetSelectionOwner(display, XA_PRIMARY) == main_window &&
             XGetSelectionOwner(display, clipboard) == main_window;
    })) << "the click did not copy";
  }

  // The conversion of selection to target into prop of the test's window,
  // and the program's answer.
  XSelectionEvent convert(Atom selection, Atom target, Atom prop, Time time = CurrentTime) {
    return convert_selection(own_window, selection, target, prop, time);
  }

  std::string read_property(Atom prop, Atom& type, std::vector<long>& items) {
    return take_property(own_window, prop, type, items);
  }

  std::string read_text(Atom prop, Atom& type) {
    std::vector<long> items;
    return read_property(prop, type, items);
  }

  // The program still runs and takes keys.
  ::testing::AssertionResult still_working(const std::string& key) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != 0) {
      return ::testing::AssertionFailure() << "the program ended: " << program_errors();
    }
    type("\x7f" + key);
    return wait_for_display(key);
  }

  // With the test's window owning PRIMARY, a middle click on the panel and
  // the request it makes of the test.
  void paste_request(XSelectionRequestEvent& request) {
    selection_events.clear();
    click(PANEL_X, PANEL_Y, 2);
    ASSERT_TRUE(wait_for([&] {
      for (const XEvent& e : selection_events) {
        if (e.type == SelectionRequest) {
          request = e.xselectionrequest;
          return true;
        }
      }
      return false;
    })) << "no request for the paste";
  }

  // A SelectionNotify to the main window with these fields, as any program
  // may send one.
  void send_answer(Window requestor, Atom selection, Atom target, Atom prop, Time time) {
    XEvent notify = {};
    notify.xselection.type = SelectionNotify;
    notify.xselection.requestor = requestor;
    notify.xselection.selection = selection;
    notify.xselection.target = target;
    notify.xselection.property = prop;
    notify.xselection.time = time;
    XSendEvent(display, main_window, False, NoEventMask, &notify);
    XFlush(display);
  }

  // Whether the main window has the property, by the protocol's own answer.
  bool main_has_property(Atom prop) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, main_window, prop, 0, 0, False, AnyPropertyType, &type, &format,
                       &count, &after, &data);
    if (data != nullptr) XFree(data);
    return type != None;
  }

  // How many times the program deleted prop of the main window so far.
  int deletions(Atom prop) {
    int n = 0;
    for (const XEvent& e : property_events) {
      n += e.xproperty.window == main_window && e.xproperty.atom == prop &&
           e.xproperty.state == PropertyDelete;
    }
    return n;
  }

  Atom clipboard = None;
  Atom utf8 = None;
  Atom property = None;
  Window own_window = 0;        // the test's requestor and, when it must, owner
  std::vector<pid_t> offering;  // the xclip processes started
};

TEST_F(SelectionTest, AClickOnTheDisplayOffersItToXclipInEveryTextTarget) {
  type("2x10=");
  ASSERT_TRUE(wait_for_display("20.00"));
  copy_by_click();
  for (const char* selection : {"primary", "clipboard"}) {
    for (const char* target : {"UTF8_STRING", "STRING", "TEXT"}) {
      const auto out = xclip_out(selection, target);
      EXPECT_EQ(out.status, 0) << selection << " " << target << ": " << out.err;
      EXPECT_EQ(out.out, "20.00") << selection << " " << target;
    }
  }
  const auto targets = xclip_out("clipboard", "TARGETS");
  std::istringstream lines(targets.out);
  std::set<std::string> names;
  for (std::string line; std::getline(lines, line);) names.insert(line);
  EXPECT_EQ(names, (std::set<std::string>{"TARGETS", "UTF8_STRING", "STRING", "TEXT", "TIMESTAMP"}))
      << targets.out;

  // What was copied stays, whatever the display shows later.
  type("5");
  ASSERT_TRUE(wait_for_display("5"));
  EXPECT_EQ(xclip_out("clipboard", "UTF8_STRING").out, "20.00");
}

TEST_F(SelectionTest, TheCopyKeysCopyTheDisplayExactlyAsShown) {
  const struct {
    const char* keys;
    const char* shown;
  } cases[] = {{"1500\x0e", "1.50e+03"}, {"31CH", "-1f.00"}, {"1/0=", "div: OVERFLOW error"}};
  for (const auto& c : cases) {
    type(std::string("\x7f") + c.keys);
    ASSERT_TRUE(wait_for_display(c.shown));
    tap_keycode(XKeysymToKeycode(display, XK_Insert), false, true);  // Ctrl+Insert
    ASSERT_TRUE(wait_for([&] { return XGetSelectionOwner(display, clipboard) == main_window; }));
    EXPECT_EQ(xclip_out("clipboard", "UTF8_STRING").out, c.shown);
    EXPECT_EQ(xclip_out("primary", "STRING").out, c.shown);
    // Back to DEC and FIX for the next row.
    type(std::string("\x7f") + "D");
    if (std::string(c.shown) == "1.50e+03") type("\x0e");
    // The next copy must be seen as such: another program takes the clipboard.
    XSetSelectionOwner(display, clipboard, own_window, CurrentTime);
  }
}

TEST_F(SelectionTest, TheCopyAcknowledgementLeavesEveryPixelAsBefore) {
  type("2x10=");
  ASSERT_TRUE(wait_for_display("20.00"));
  move_to(PANEL_X, PANEL_Y);
  wait_for([] { return false; }, 50);  // the crossing into the window is handled
  const RgbImage before = capture(main_window);
  press(1);
  release(1);
  // Inverted: the box around "20.00" (cells from x 267) is black.
  EXPECT_TRUE(wait_for_pixel(main_window, 266, 4, PALETTE[13]));
  EXPECT_TRUE(wait_for_pixel(main_window, 298, 17, PALETTE[13]));
  // The next key, one that does nothing else, puts the normal look back.
  tap_keysym(XK_Control_L);
  EXPECT_TRUE(wait_for_image(main_window, before));
}

// The inverted box keeps a margin of the white panel between itself and
// the window's edges, for a short value and for the longest texts.
TEST_F(SelectionTest, TheCopyAcknowledgementKeepsAMarginOfThePanel) {
  for (const char* keys : {"7", "1/0=", "A91E30="}) {
    type(std::string("\x7f") + keys);
    wait_for([] { return false; }, 100);
    move_to(PANEL_X, PANEL_Y);
    wait_for([] { return false; }, 50);  // the crossing into the window is handled
    press(1);
    release(1);
    // Every text ends at the same place; right of it and above the glyphs
    // only the box is black.
    ASSERT_TRUE(wait_for_pixel(main_window, 298, 4, PALETTE[13])) << keys << ": no inverted box";
    const RgbImage shot = capture(main_window);
    int left = shot.width;
    int right = -1;
    int top = shot.height;
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        if (shot.at(x, y) == PALETTE[13]) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
        }
      }
    }
    EXPECT_GE(top, 1) << keys;
    EXPECT_GE(left, 1) << keys;
    EXPECT_LE(right, shot.width - 2) << keys;
    tap_keysym(XK_Control_L);
  }
}

TEST_F(SelectionTest, AMiddleClickOnThePanelPastesThePrimarySelection) {
  offer("primary", "  1,234.5\n");
  click(PANEL_X, PANEL_Y, 2);
  EXPECT_TRUE(wait_for_display("1234.5"));
}

TEST_F(SelectionTest, AnOwnerThatOffersOnlyStringIsAskedForStringNext) {
  offer("primary", "42", "STRING");
  click(PANEL_X, PANEL_Y, 2);
  EXPECT_TRUE(wait_for_display("42"));
}

TEST_F(SelectionTest, ThePasteKeysPasteTheClipboard) {
  offer("clipboard", "7e3");
  tap_keycode(XKeysymToKeycode(display, XK_Insert), true, false);  // Shift+Insert
  EXPECT_TRUE(wait_for_display("7. +3"));
  type("\x7f");
  offer("clipboard", "-0x1F");
  type("H");
  const KeyCode paste = XKeysymToKeycode(display, XF86XK_Paste);
  ASSERT_NE(paste, 0) << "the server's keyboard has no XF86Paste";
  tap_keycode(paste);
  EXPECT_TRUE(wait_for_display("-1f.00"));
}

TEST_F(SelectionTest, CtrlVPastesTheClipboardCtrlShiftCCopiesAndCtrlCStaysCos) {
  offer("clipboard", "12.5");
  type("\x16");  // Ctrl+V
  EXPECT_TRUE(wait_for_display("12.5"));
  type("+");
  // The second paste must be seen to replace the operand, not be taken for
  // the first one still shown.
  ASSERT_TRUE(wait_for_display("12.50"));
  tap_keycode(XKeysymToKeycode(display, XK_v), true, true);  // Ctrl+Shift+V
  ASSERT_TRUE(wait_for_display("12.5"));
  type("=");
  EXPECT_TRUE(wait_for_display("25.00"));
  type(
      "\x7f"
      "7");
  ASSERT_TRUE(wait_for_display("7"));
  tap_keycode(XKeysymToKeycode(display, XK_c), true, true);  // Ctrl+Shift+C
  ASSERT_TRUE(wait_for([&] {
    return XGetSelectionOwner(display, XA_PRIMARY) == main_window &&
           XGetSelectionOwner(display, clipboard) == main_window;
  })) << "Ctrl+Shift+C did not copy";
  EXPECT_EQ(xclip_out("clipboard", "UTF8_STRING").out, "7");
  // The copy changed nothing: 7 is still being typed.
  type("0");
  EXPECT_TRUE(wait_for_display("70"));
  // Ctrl+C alone is COS, and copies nothing.
  XSetSelectionOwner(display, clipboard, own_window, CurrentTime);
  type(
      "\x7f"
      "0\x03");
  EXPECT_TRUE(wait_for_display("1.00"));
  EXPECT_EQ(XGetSelectionOwner(display, clipboard), own_window);
}

TEST_F(SelectionTest, BlanksAroundAPasteDoNotCountTowardsItsLength) {
  const struct {
    std::string offered;
    const char* shown;
  } cases[] = {
      {"42" + std::string(300, ' ') + "\n", "42"},
      {std::string(300, '\n') + "\t-3.5\r\n", "-3.50"},
      {std::string(2000, ' ') + "1,234" + std::string(2000, ' '), "1234"},
  };
  for (const auto& c : cases) {
    type("\x7f");
    offer("clipboard", c.offered);
    type("\x16");
    EXPECT_TRUE(wait_for_display(c.shown)) << c.shown;
  }
  // A number longer than a paste may be stays refused.
  watch_bells();
  type("\x7f");
  offer("clipboard", std::string(300, '1'));
  type("\x16");
  EXPECT_TRUE(wait_for([&] { return bells == 1; })) << bells << " bells";
  EXPECT_TRUE(wait_for_display("0.00"));
}

// What other calculators put on the clipboard: a number longer than entry
// holds, entered as its value in the display's notation, and the digit
// groups and minus signs that they write.
TEST_F(SelectionTest, PastesFromOtherCalculatorsAreEntered) {
  const struct {
    const char* offered;
    const char* shown;
    const char* then;        // keys typed after the paste
    const char* then_shown;  // and what they show
  } cases[] = {
      {"176.366828571", "176.37", "+1=", "177.37"},  // 13 characters: a value
      {"-1234567.89012", "-1234567.89", "x2=", "-2469135.78"},
      {"176.366 828 6", "176.3668286", "", ""},
      {"12 345", "12345", "", ""},
      {"1\u2009234.5", "1234.5", "", ""},
      {"1\u202f234", "1234", "", ""},
      {"1'234.5", "1234.5", "", ""},
      {"\u221212", "-12.00", "+20=", "8.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offered);
    type("\x7f");
    ASSERT_TRUE(wait_for_display("0.00"));
    offer("clipboard", c.offered);
    type("\x16");
    EXPECT_TRUE(wait_for_display(c.shown));
    if (c.then[0] != '\0') {
      type(c.then);
      EXPECT_TRUE(wait_for_display(c.then_shown));
    }
  }
  // Marks that do not group are refused, as a comma that does not.
  type("\x7f");
  watch_bells();
  int expected_bells = 0;
  for (const char* text : {"12 34", "1'2345", "1 234,567", "\u2212\u22125"}) {
    offer("clipboard", text);
    type("\x16");
    ++expected_bells;
    EXPECT_TRUE(wait_for([&] { return bells == expected_bells; })) << text;
  }
  EXPECT_TRUE(wait_for_display("0.00"));
}

TEST_F(SelectionTest, ACommaThatDoesNotGroupThousandsRefusesThePaste) {
  watch_bells();
  int expected_bells = 0;
  for (const char* text : {"3,14", "0,5", "1.234,56", "-2,75"}) {
    offer("clipboard", text);
    type("\x16");
    ++expected_bells;
    EXPECT_TRUE(wait_for([&] { return bells == expected_bells; })) << text;
    EXPECT_TRUE(wait_for_display("0.00")) << text;
  }
  offer("clipboard", "12,345,678.5");
  type("\x16");
  EXPECT_TRUE(wait_for_display("12345678.5"));
}

TEST_F(SelectionTest, ARefusedPasteRingsOnceAndLeavesTheCalculationAlone) {
  watch_bells();
  type("5+3");
  ASSERT_TRUE(wait_for_display("3"));
  offer("primary", "12abc");
  click(PANEL_X, PANEL_Y, 2);
  EXPECT_TRUE(wait_for([&] { return bells == 1; })) << bells << " bells";
  // Nothing to paste at all is refused the same way.
  XSetSelectionOwner(display, clipboard, None, CurrentTime);
  XSync(display, False);
  tap_keycode(XKeysymToKeycode(display, XK_Insert), true, false);
  EXPECT_TRUE(wait_for([&] { return bells == 2; })) << bells << " bells";
  type("=");
  EXPECT_TRUE(wait_for_display("8.00"));
  EXPECT_EQ(bells, 2);
}

struct CommaCase {
  const char* resources;
  bool decimal_comma;  // the resources turn the decimal comma on
};

void PrintTo(const CommaCase& c, std::ostream* os) { *os << '"' << c.resources << '"'; }

class DecimalCommaTest : public SelectionTest, public ::testing::WithParamInterface<CommaCase> {
 protected:
  void SetUp() override { start_with_resources(GetParam().resources); }
};

// The resource in each of its forms, the instance's winning over the
// class's: with it "1.234,5" is 1234.5 and "1,234.5" is refused, without it
// the other way round.
TEST_P(DecimalCommaTest, TheResourceMakesTheCommaThePoint) {
  watch_bells();
  const bool comma = GetParam().decimal_comma;
  offer("clipboard", "1.234,5");
  type("\x16");
  if (comma) {
    EXPECT_TRUE(wait_for_display("1234.5"));
  } else {
    EXPECT_TRUE(wait_for([&] { return bells == 1; })) << bells << " bells";
  }
  offer("clipboard", "-1,234.5");
  type("+\x16");
  if (comma) {
    EXPECT_TRUE(wait_for([&] { return bells == 1; })) << bells << " bells";
  } else {
    EXPECT_TRUE(wait_for_display("-1234.50"));
  }
  type("=");
  EXPECT_TRUE(wait_for_display(comma ? "2469.00" : "-1234.50"));
  EXPECT_EQ(bells, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DecimalCommaTest,
    ::testing::Values(CommaCase{"abacor.DecimalComma: on\n", true},
                      CommaCase{"Abacor.DecimalComma: true\n", true},
                      CommaCase{"Abacor*DecimalComma: yes\n", true},
                      CommaCase{"*DecimalComma: on\n", true},
                      CommaCase{"Abacor.DecimalComma: on\nabacor.DecimalComma: off\n", false},
                      CommaCase{"abacor.DecimalComma: 1\n", true},
                      CommaCase{"abacor.DecimalComma: 0\n", false},
                      CommaCase{"abacor.Menus: on\n", false}),
    [](const auto& test) { return "Case" + std::to_string(test.index); });

// Answers the request the program made of the test's window with text.
void answer(Display* display, const XSelectionRequestEvent& request, const std::string& text) {
  XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
  XEvent notify = {};
  notify.xselection.type = SelectionNotify;
  notify.xselection.requestor = request.requestor;
  notify.xselection.selection = request.selection;
  notify.xselection.target = request.target;
  notify.xselection.property = request.property;
  notify.xselection.time = request.time;
  XSendEvent(display, request.requestor, False, NoEventMask, &notify);
  XFlush(display);
}

TEST_F(SelectionTest, APasteWaitsInTheEventLoopAndAnAnswerAfterTwoSecondsIsIgnored) {
  XSetSelectionOwner(display, XA_PRIMARY, own_window, CurrentTime);
  const auto next_request = [&](XSelectionRequestEvent& request) {
    paste_request(request);
    return !HasFatalFailure();
  };
  // Asked with the click's time, for UTF-8 text; an answer in time is entered.
  XSelectionRequestEvent request = {};
  ASSERT_TRUE(next_request(request));
  EXPECT_EQ(request.target, utf8);
  EXPECT_NE(request.time, static_cast<Time>(CurrentTime));
  answer(display, request, "9");
  ASSERT_TRUE(wait_for_display("9"));

  // While the next one waits the calculator goes on working.
  type("\x7f");
  ASSERT_TRUE(next_request(request));
  type("4");
  EXPECT_TRUE(wait_for_display("4"));
  wait_for([] { return false; }, 2300);
  answer(display, request, "5");
  // Keys are taken in order: once the 2 shows, the late answer was handled.
  type("2");
  EXPECT_TRUE(wait_for_display("42"));
}

TEST_F(SelectionTest, AnswersFollowTheConventions) {
  type("2x10=");
  ASSERT_TRUE(wait_for_display("20.00"));
  copy_by_click();
  Atom type = None;
  std::vector<long> items;

  const XSelectionEvent targets =
      convert(clipboard, XInternAtom(display, "TARGETS", False), property);
  EXPECT_EQ(targets.property, property);
  read_property(property, type, items);
  EXPECT_EQ(type, XA_ATOM);
  EXPECT_EQ(items.size(), 5u);

  // TIMESTAMP gives the time of the click; an older request is refused.
  const Atom timestamp = XInternAtom(display, "TIMESTAMP", False);
  EXPECT_EQ(convert(XA_PRIMARY, timestamp, property).property, property);
  read_property(property, type, items);
  EXPECT_EQ(type, XA_INTEGER);
  ASSERT_EQ(items.size(), 1u);
  const auto taken = static_cast<Time>(static_cast<unsigned long>(items[0]) & 0xffffffffu);
  EXPECT_NE(taken, static_cast<Time>(CurrentTime));
  EXPECT_EQ(convert(XA_PRIMARY, utf8, property, taken - 1).property, static_cast<Atom>(None));
  EXPECT_EQ(convert(XA_PRIMARY, utf8, property, taken).property, property);
  EXPECT_EQ(read_text(property, type), "20.00");
  EXPECT_EQ(type, utf8);

  // TEXT comes as STRING; targets not offered, MULTIPLE among them, are
  // refused.
  EXPECT_EQ(convert(clipboard, XInternAtom(display, "TEXT", False), property).property, property);
  EXPECT_EQ(read_text(property, type), "20.00");
  EXPECT_EQ(type, XA_STRING);
  for (const char* target : {"MULTIPLE", "ABACOR_NONSENSE", "image/png"}) {
    EXPECT_EQ(convert(clipboard, XInternAtom(display, target, False), property).property,
              static_cast<Atom>(None))
        << target;
  }

  // A client of the oldest conventions names no property: the target is used.
  EXPECT_EQ(convert(clipboard, XA_STRING, None).property, XA_STRING);
  EXPECT_EQ(read_text(XA_STRING, type), "20.00");

  // When another program takes the clipboard, the program lets it go
  // quietly and keeps the primary selection.
  XSetSelectionOwner(display, clipboard, own_window, CurrentTime);
  XSync(display, False);
  EXPECT_EQ(convert(XA_PRIMARY, utf8, property).property, property);
  EXPECT_EQ(read_text(property, type), "20.00");
  // A request for the clipboard sent to it anyway is refused.
  XEvent stale = {};
  stale.xselectionrequest.type = SelectionRequest;
  stale.xselectionrequest.owner = main_window;
  stale.xselectionrequest.requestor = own_window;
  stale.xselectionrequest.selection = clipboard;
  stale.xselectionrequest.target = utf8;
  stale.xselectionrequest.property = property;
  stale.xselectionrequest.time = CurrentTime;
  selection_events.clear();
  XSendEvent(display, main_window, False, NoEventMask, &stale);
  XFlush(display);
  ASSERT_TRUE(wait_for([&] {
    for (const XEvent& e : selection_events) {
      if (e.type == SelectionNotify) return true;
    }
    return false;
  }));
  for (const XEvent& e : selection_events) {
    if (e.type == SelectionNotify) {
      EXPECT_EQ(e.xselection.property, static_cast<Atom>(None));
    }
  }
  EXPECT_TRUE(still_working("6"));
}

TEST_F(SelectionTest, RequestsFromVanishedOrHostileClientsNeverEndTheProgram) {
  type("2x10=");
  ASSERT_TRUE(wait_for_display("20.00"));
  copy_by_click();

  // A requestor that is gone when the answer comes: the program is stopped
  // while the request waits and the window is destroyed.
  kill(pid, SIGSTOP);
  waitpid(pid, nullptr, WUNTRACED);
  const Window gone = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(display, clipboard, utf8, property, gone, CurrentTime);
  XConvertSelection(display, XA_PRIMARY, XA_STRING, property, gone, CurrentTime);
  XDestroyWindow(display, gone);
  XSync(display, False);
  kill(pid, SIGCONT);
  EXPECT_TRUE(still_working("1"));

  // A request sent as an event, naming a window and an atom that do not
  // exist.
  XEvent forged = {};
  forged.xselectionrequest.type = SelectionRequest;
  forged.xselectionrequest.owner = main_window;
  forged.xselectionrequest.requestor = XAllocID(display);
  forged.xselectionrequest.selection = clipboard;
  forged.xselectionrequest.target = utf8;
  forged.xselectionrequest.property = 0x1fffffff;
  forged.xselectionrequest.time = CurrentTime;
  XSendEvent(display, main_window, False, NoEventMask, &forged);
  forged.xselectionrequest.requestor = own_window;
  XSendEvent(display, main_window, False, NoEventMask, &forged);
  XSync(display, False);
  EXPECT_TRUE(still_working("2"));

  // A request to write into a property of the root is refused.
  XDeleteProperty(display, root, property);
  XConvertSelection(display, clipboard, utf8, property, root, CurrentTime);
  XSync(display, False);
  EXPECT_TRUE(still_working("3"));
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, root, property, 0, 16, False, AnyPropertyType, &type, &format, &count,
                     &after, &data);
  EXPECT_EQ(type, static_cast<Atom>(None)) << "the root's property was written";
  if (data != nullptr) XFree(data);

  // A flood of requests is answered, every one.
  constexpr int FLOOD = 400;
  selection_events.clear();
  for (int i = 0; i < FLOOD; ++i) {
    XConvertSelection(display, XA_PRIMARY, utf8, property, own_window, CurrentTime);
  }
  XFlush(display);
  int answered = 0;
  EXPECT_TRUE(wait_for([&] {
    answered = 0;
    for (const XEvent& e : selection_events) {
      answered += e.type == SelectionNotify && e.xselection.property == property;
    }
    return answered == FLOOD;
  })) << answered
      << " of " << FLOOD << " answered";
  EXPECT_TRUE(still_working("4"));
  EXPECT_EQ(program_errors().find("X Error"), std::string::npos) << program_errors();
}

TEST_F(SelectionTest, ASelectionClearSentByAnotherProgramDoesNotGiveUpTheSelections) {
  type("2x10=");
  ASSERT_TRUE(wait_for_display("20.00"));
  copy_by_click();
  for (const Atom selection : {XA_PRIMARY, clipboard}) {
    XEvent clear = {};
    clear.xselectionclear.type = SelectionClear;
    clear.xselectionclear.window = main_window;
    clear.xselectionclear.selection = selection;
    clear.xselectionclear.time = CurrentTime;
    XSendEvent(display, main_window, False, NoEventMask, &clear);
  }
  XFlush(display);
  // The program still owns both and answers for both.
  for (const Atom selection : {XA_PRIMARY, clipboard}) {
    Atom type = None;
    EXPECT_EQ(convert(selection, utf8, property).property, property);
    EXPECT_EQ(read_text(property, type), "20.00");
  }
}

struct ForgedAnswer {
  const char* name;
  bool other_requestor;
  bool other_selection;
  bool other_target;
  bool other_property;
  int time;  // 0: CurrentTime; -1: a millisecond before the request's
};

// Each answer that does not match the request awaited is passed over: the
// 666 it offers is never entered, and the real answer still is.
TEST_F(SelectionTest, OnlyTheAnswerToTheRequestAwaitedIsTaken) {
  const Atom other_property = XInternAtom(display, "ABACOR_TEST_OTHER", False);
  // clang-format off
  const ForgedAnswer forged[] = {
    // name                requestor selection target property time
    {"CurrentTime",        false,    false,    false, false,    0},
    {"an earlier time",    false,    false,    false, false,    -1},
    {"another requestor",  true,     false,    false, false,    1},
    {"another selection",  false,    true,     false, false,    1},
    {"another target",     false,    false,    true,  false,    1},
    {"another property",   false,    false,    false, true,     1},
  };
  // clang-format on
  XSetSelectionOwner(display, XA_PRIMARY, own_window, CurrentTime);
  XSelectionRequestEvent request = {};
  for (const ForgedAnswer& f : forged) {
    SCOPED_TRACE(f.name);
    type("\x7f");
    ASSERT_TRUE(wait_for_display("0.00"));
    paste_request(request);
    if (HasFatalFailure()) return;
    const Atom prop = f.other_property ? other_property : request.property;
    const std::string text = "666";
    XChangeProperty(display, main_window, prop, request.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
    Time time = request.time;
    if (f.time == 0) time = CurrentTime;
    if (f.time < 0) time = request.time - 1;
    send_answer(f.other_requestor ? own_window : request.requestor,
                f.other_selection ? clipboard : request.selection,
                f.other_target ? XA_STRING : request.target, prop, time);
    // Taken, the 666 would come before the 5.
    type("5");
    EXPECT_TRUE(wait_for_display("5"));
  }
  // The request still awaited gets its real answer.
  answer(display, request, "9");
  EXPECT_TRUE(wait_for_display("59"));
  EXPECT_FALSE(main_has_property(request.property)) << "the paste property is left";
  XDeleteProperty(display, main_window, other_property);
}

TEST_F(SelectionTest, ASecondAnswersPropertyIsDeletedToo) {
  XSetSelectionOwner(display, XA_PRIMARY, own_window, CurrentTime);
  XSelectionRequestEvent request = {};
  paste_request(request);
  if (HasFatalFailure()) return;
  answer(display, request, "9");
  ASSERT_TRUE(wait_for_display("9"));
  EXPECT_FALSE(main_has_property(request.property));
  // The same answer once more, after the first was taken.
  answer(display, request, "8");
  type("4");
  ASSERT_TRUE(wait_for_display("94"));
  EXPECT_FALSE(main_has_property(request.property)) << "the second answer's text is left";
}

// An owner offers a megabyte in pieces of 64 KiB, as the conventions have
// it: each piece written once the last was deleted, an empty one at the
// end.  The program deletes every piece, then refuses the paste.
TEST_F(SelectionTest, AnOfferInPiecesIsFollowedToItsEndAndThenRefused) {
  constexpr int MEGABYTE = 1 << 20;
  constexpr int PIECE = 1 << 16;
  watch_bells();
  type("5+3");
  ASSERT_TRUE(wait_for_display("3"));
  XSetSelectionOwner(display, XA_PRIMARY, own_window, CurrentTime);
  XSelectInput(display, main_window, PropertyChangeMask);
  XSync(display, False);
  XSelectionRequestEvent request = {};
  paste_request(request);
  if (HasFatalFailure()) return;
  property_events.clear();
  const long size = MEGABYTE;
  XChangeProperty(display, main_window, request.property, XInternAtom(display, "INCR", False), 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
  send_answer(request.requestor, request.selection, request.target, request.property, request.time);
  const std::string piece(PIECE, '7');
  for (int sent = 0; sent <= MEGABYTE / PIECE; ++sent) {
    // The offer, then each piece, is deleted before the next is written.
    ASSERT_TRUE(wait_for([&] { return deletions(request.property) == sent + 1; }))
        << "piece " << sent << " was not taken";
    const int length = sent < MEGABYTE / PIECE ? PIECE : 0;
    XChangeProperty(display, main_window, request.property, request.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(piece.data()), length);
    XFlush(display);
  }
  // The empty piece is deleted too, and only then is the paste refused.
  EXPECT_TRUE(wait_for([&] { return deletions(request.property) == MEGABYTE / PIECE + 2; }));
  EXPECT_TRUE(wait_for([&] { return bells == 1; })) << bells << " bells";
  EXPECT_FALSE(main_has_property(request.property));
  type("=");
  EXPECT_TRUE(wait_for_display("8.00"));
  EXPECT_EQ(bells, 1);
}

// ACC waits for its digit, the 7 is held with the middle button, and then a
// paste arrives that gives ACC its digit: the 7 stays drawn pressed until
// its release, which enters it.
TEST_F(SelectionTest, AHeldPressStaysDrawnPressedAcrossAPasteThatEndsAcc) {
  const int x = lower_inside_x(2) + 1;  // inside the 7's face
  const int y = lower_inside_y(2) + 1;
  XSetSelectionOwner(display, XA_PRIMARY, own_window, CurrentTime);
  type("A");
  XSelectionRequestEvent request = {};
  paste_request(request);
  if (HasFatalFailure()) return;
  move_to(key_centre_x(2), lower_centre_y(2));
  press(2);
  ASSERT_TRUE(wait_for_pixel(main_window, x, y, PALETTE[0])) << "the 7 is not drawn pressed";
  answer(display, request, "5");
  ASSERT_TRUE(wait_for_display("0.00000"));
  // Whatever the paste draws has been drawn once the display shows it; a
  // while more lets anything later arrive too.
  wait_for([] { return false; }, 300);
  EXPECT_EQ(capture(main_window).at(x, y), PALETTE[0]) << "the held 7 is drawn released";
  release(2);
  EXPECT_TRUE(wait_for_display("7"));
  EXPECT_TRUE(wait_for_pixel(main_window, x, y, PALETTE[9]));
}

TEST_F(SelectionTest, ACopyByKeyWaitsForNoReply) {
  type("1");  // past the keyboard map's fetch
  ASSERT_TRUE(wait_for_display("1"));
  RequestRecording recording;
  ASSERT_TRUE(recording.start(display, display_name, main_window));
  tap_keycode(XKeysymToKeycode(display, XK_Insert), false, true);
  type("2");
  ASSERT_TRUE(wait_for_display("12"));
  const std::vector<RecordedRequest> requests = recording.stop();
  EXPECT_EQ(round_trips(requests), std::vector<int>{});
  EXPECT_EQ(XGetSelectionOwner(display, clipboard), main_window);
}

}  // namespace
}  // namespace abacor::xtest
