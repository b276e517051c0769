// The keyboard people have, through real key events: every keypad key in
// both NumLock states, the keypad's decimal key of layouts with a decimal
// comma, Escape as clr, the copy and paste keys, the letter keys of a
// layout that is not Latin, and the main keyboard's comma.
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/subprocess.h"

namespace abacor::xtest {
namespace {

// A keypad key: its key symbol without NumLock and with it (the same for
// the operator keys), and the character it types into the calculator.
struct KeypadKey {
  KeySym without_num_lock;
  KeySym with_num_lock;
  char key;
};

// clang-format off
constexpr KeypadKey KEYPAD[] = {
  // without NumLock  with NumLock     key
  {XK_KP_Home,        XK_KP_7,         '7'},
  {XK_KP_Up,          XK_KP_8,         '8'},
  {XK_KP_Prior,       XK_KP_9,         '9'},
  {XK_KP_Left,        XK_KP_4,         '4'},
  {XK_KP_Begin,       XK_KP_5,         '5'},
  {XK_KP_Right,       XK_KP_6,         '6'},
  {XK_KP_End,         XK_KP_1,         '1'},
  {XK_KP_Down,        XK_KP_2,         '2'},
  {XK_KP_Next,        XK_KP_3,         '3'},
  {XK_KP_Insert,      XK_KP_0,         '0'},
  {XK_KP_Delete,      XK_KP_Decimal,   '.'},
  {XK_KP_Add,         XK_KP_Add,       '+'},
  {XK_KP_Subtract,    XK_KP_Subtract,  '-'},
  {XK_KP_Multiply,    XK_KP_Multiply,  '*'},
  {XK_KP_Divide,      XK_KP_Divide,    '/'},
  {XK_KP_Enter,       XK_KP_Enter,     '\r'},
};
// clang-format on

class KeyboardTest : public XServerTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    XServerTest::SetUp();
    if (HasFatalFailure()) return;
    before_start();
    if (HasFatalFailure()) return;
    set_num_lock(GetParam());
    start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_for_start_screen());
    XSetInputFocus(display, main_window, RevertToPointerRoot, CurrentTime);
  }

  // What a test needs of the server before the program starts.
  virtual void before_start() {}

  void TearDown() override {
    if (display != nullptr) set_num_lock(false);
    XServerTest::TearDown();
  }

  // NumLock is turned on or off as a user does it, with its key.
  void set_num_lock(bool on) {
    const unsigned mask = XkbKeysymToModifiers(display, XK_Num_Lock);
    ASSERT_NE(mask, 0u) << "no modifier for NumLock";
    if (num_lock_on(mask) != on) tap_keysym(XK_Num_Lock);
    ASSERT_EQ(num_lock_on(mask), on) << "NumLock did not change";
  }

  bool num_lock_on(unsigned mask) {
    XkbStateRec state = {};
    XkbGetState(display, XkbUseCoreKbd, &state);
    return (state.locked_mods & mask) != 0;
  }

  // The keycode of the keypad key that types key, after checking that the
  // server's keyboard map gives it the key symbol of this NumLock state.
  unsigned keypad_code(char key) {
    for (const KeypadKey& k : KEYPAD) {
      if (k.key != key) continue;
      const KeyCode code = XKeysymToKeycode(display, k.without_num_lock);
      EXPECT_NE(code, 0) << XKeysymToString(k.without_num_lock);
      const bool num_lock = GetParam();
      const KeySym expected = num_lock ? k.with_num_lock : k.without_num_lock;
      // The level NumLock selects on the keypad's keys; the operator keys
      // have one level only.
      const int level = num_lock && k.with_num_lock != k.without_num_lock ? 1 : 0;
      EXPECT_EQ(XkbKeycodeToKeysym(display, code, 0, level), expected)
          << XKeysymToString(expected) << " is not where the test presses it";
      return code;
    }
    ADD_FAILURE() << "no keypad key types " << key;
    return 0;
  }

  void type_on_keypad(const std::string& keys) {
    for (const char k : keys) tap_keycode(keypad_code(k));
  }
};

TEST_P(KeyboardTest, TheKeypadsDigitsAndPointTypeTheirCharacters) {
  type_on_keypad("7894561230.");
  EXPECT_TRUE(wait_for_display("7894561230."));
}

TEST_P(KeyboardTest, TheKeypadsOperatorsAndEnterCalculate) {
  const struct {
    const char* keys;
    const char* shown;
  } cases[] = {{"6+3\r", "9.00"}, {"6-3\r", "3.00"}, {"6*3\r", "18.00"}, {"6/3\r", "2.00"}};
  for (const auto& c : cases) {
    type_on_keypad(c.keys);
    EXPECT_TRUE(wait_for_display(c.shown)) << c.keys;
  }
}

TEST_P(KeyboardTest, EscapeClearsAsClrDoes) {
  type("5+12");
  ASSERT_TRUE(wait_for_display("12"));
  tap_keysym(XK_Escape);
  EXPECT_TRUE(wait_for_display("0.00"));
  // The pending addition went with it.
  type("2=");
  EXPECT_TRUE(wait_for_display("2.00"));
}

TEST_P(KeyboardTest, TheCopyKeysTakeBothSelectionsAndInsertAloneDoesNothing) {
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  type("4");
  tap_keysym(XK_Insert);
  type("2");
  ASSERT_TRUE(wait_for_display("42"));
  EXPECT_NE(XGetSelectionOwner(display, clipboard), main_window);

  tap_keycode(XKeysymToKeycode(display, XK_Insert), false, true);  // Ctrl+Insert
  EXPECT_TRUE(wait_for([&] {
    return XGetSelectionOwner(display, XA_PRIMARY) == main_window &&
           XGetSelectionOwner(display, clipboard) == main_window;
  })) << "Ctrl+Insert did not copy";

  // Another program takes both; the Copy key takes them back.
  const Window other = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, XA_PRIMARY, other, CurrentTime);
  XSetSelectionOwner(display, clipboard, other, CurrentTime);
  XSync(display, False);
  const KeyCode copy = XKeysymToKeycode(display, XF86XK_Copy);
  ASSERT_NE(copy, 0) << "the server's keyboard has no XF86Copy";
  tap_keycode(copy);
  EXPECT_TRUE(wait_for([&] {
    return XGetSelectionOwner(display, XA_PRIMARY) == main_window &&
           XGetSelectionOwner(display, clipboard) == main_window;
  })) << "XF86Copy did not copy";
  XDestroyWindow(display, other);
}

TEST_P(KeyboardTest, TheKeypadsSeparatorEntersThePoint) {
  // A key of no symbol of the server's map becomes KP_Separator, as layouts
  // with a decimal comma have it, and gets its symbol back afterwards.
  int min_code = 0;
  int max_code = 0;
  XDisplayKeycodes(display, &min_code, &max_code);
  KeyCode spare = 0;
  for (int code = max_code; code >= min_code && spare == 0; --code) {
    if (XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0) == NoSymbol) {
      spare = static_cast<KeyCode>(code);
    }
  }
  ASSERT_NE(spare, 0) << "no free key";
  KeySym separator = XK_KP_Separator;
  XChangeKeyboardMapping(display, spare, 1, &separator, 1);
  XSync(display, False);
  ASSERT_TRUE(wait_for([&] { return XkbKeycodeToKeysym(display, spare, 0, 0) == separator; }));
  type("1");
  tap_keycode(spare);
  type("5");
  EXPECT_TRUE(wait_for_display("1.5"));
  KeySym none = NoSymbol;
  XChangeKeyboardMapping(display, spare, 1, &none, 1);
  XSync(display, False);
}

// The German layout, switched on with setxkbmap as a user does, whose
// keypad decimal key is KP_Separator with NumLock and KP_Delete without.
class GermanKeyboardTest : public KeyboardTest {
 protected:
  void before_start() override {
    // The server's own map, put back exactly afterwards.
    saved_map = program_home() + "/keymap-" + std::to_string(getpid()) + ".xkb";
    ASSERT_EQ(xkb({ABACOR_XKBCOMP_PATH, display_name, saved_map}).status, 0);
    const auto set = xkb({ABACOR_SETXKBMAP_PATH, "-display", display_name, layout()});
    ASSERT_EQ(set.status, 0) << set.err;
  }

  virtual const char* layout() { return "de"; }

  void TearDown() override {
    if (display != nullptr && !saved_map.empty()) {
      set_num_lock(false);
      EXPECT_EQ(xkb({ABACOR_XKBCOMP_PATH, saved_map, display_name}).status, 0);
      std::remove(saved_map.c_str());
    }
    KeyboardTest::TearDown();
  }

  abacor::testing::RunResult xkb(std::vector<std::string> words) {
    const std::string program = words.front();
    words.erase(words.begin());
    return abacor::testing::run_program(program, words,
                                        {.input = "", .directory = "", .environment = {}});
  }

  std::string saved_map;  // the server's keyboard map before the test
};

TEST_P(GermanKeyboardTest, TheKeypadsDecimalKeyEntersThePoint) {
  const KeyCode decimal = XKeysymToKeycode(display, XK_KP_Delete);
  ASSERT_NE(decimal, 0);
  ASSERT_EQ(XkbKeycodeToKeysym(display, decimal, 0, 1), XK_KP_Separator)
      << "the German layout did not take";
  type("1");
  tap_keycode(decimal);
  type("5");
  EXPECT_TRUE(wait_for_display("1.5"));
}

INSTANTIATE_TEST_SUITE_P(NumLock, GermanKeyboardTest, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "On" : "Off"; });

// A Latin and a Cyrillic layout, as a Russian user has them, with the
// Cyrillic group switched on: the letters give Cyrillic key symbols, which
// name no button.
class RussianKeyboardTest : public GermanKeyboardTest {
 protected:
  const char* layout() override { return "us,ru"; }

  void SetUp() override {
    GermanKeyboardTest::SetUp();
    if (HasFatalFailure()) return;
    XkbLockGroup(display, XkbUseCoreKbd, 1);
    XSync(display, False);
    ASSERT_TRUE(wait_for([&] {
      XkbStateRec state = {};
      XkbGetState(display, XkbUseCoreKbd, &state);
      return state.group == 1;
    })) << "the second group did not take";
    // The test types on the Latin group's keys, which now give Cyrillic.
    const KeyCode s = XKeysymToKeycode(display, XK_s);
    ASSERT_EQ(XkbKeycodeToKeysym(display, s, 1, 0), XK_Cyrillic_yeru);
  }

  void TearDown() override {
    if (display != nullptr) {
      XkbLockGroup(display, XkbUseCoreKbd, 0);
      XSync(display, False);
    }
    GermanKeyboardTest::TearDown();
  }
};

TEST_P(RussianKeyboardTest, TheLetterKeysAreTheirLatinButtons) {
  // Each case starts from clr; register 5 is kept from the first on.
  const struct {
    const char* keys;
    const char* display;
  } cases[] = {
      {"42s5"
       "1+r5=",
       "43.00"},           // STO and RCL, on Cyrillic letters
      {"6^3=", "5.00"},    // Shift+6 is ':' here, which no button has
      {"65537]", "1.00"},  // &16: the key of ] is a Cyrillic letter
      {"1.5+1=", "2.50"},  // the point's key is a Cyrillic letter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    tap_keysym(XK_Escape);
    ASSERT_TRUE(wait_for_display("0.00"));
    type(c.keys);
    EXPECT_TRUE(wait_for_display(c.display));
  }
  // What the current group gives keeps its meaning where a button has it:
  // the Latin slash's key is the Cyrillic layout's point.
  tap_keysym(XK_Escape);
  ASSERT_TRUE(wait_for_display("0.00"));
  type("1");
  tap_keycode(XKeysymToKeycode(display, XK_slash));
  type("5");
  EXPECT_TRUE(wait_for_display("1.5"));
  // The keypad's keys, as ever.
  tap_keysym(XK_Escape);
  ASSERT_TRUE(wait_for_display("0.00"));
  type_on_keypad("12.5+1\r");
  EXPECT_TRUE(wait_for_display("13.50"));
  // The shortcuts too: Ctrl+Z on the key of Z undoes, Ctrl+B on the key of
  // B shows the bit window.
  type("12+3=");
  ASSERT_TRUE(wait_for_display("15.00"));
  type("\x1a");
  EXPECT_TRUE(wait_for_display("3"));
  type("\x02");
  EXPECT_TRUE(wait_for_bit_window(true));
}

INSTANTIATE_TEST_SUITE_P(NumLock, RussianKeyboardTest, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "On" : "Off"; });

// The main keyboard's comma: the point with the "DecimalComma" resource
// (and the period key still is), else refused with the bell.
struct CommaKeyCase {
  const char* resources;
  const char* keys;
  const char* display;
  int bells;
};

class CommaKeyTest : public XServerTest, public ::testing::WithParamInterface<CommaKeyCase> {
 protected:
  void TearDown() override {
    if (display != nullptr) {
      XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
      XSync(display, False);
    }
    XServerTest::TearDown();
  }
};

TEST_P(CommaKeyTest, TheCommaIsThePointOrRefused) {
  load_resources(GetParam().resources);
  start();
  ASSERT_TRUE(wait_for_start_screen());
  watch_bells();
  type(GetParam().keys);
  EXPECT_TRUE(wait_for_display(GetParam().display));
  // The server rang any bell before it drew the result.
  EXPECT_TRUE(wait_for([&] { return bells >= GetParam().bells; }));
  EXPECT_EQ(bells, GetParam().bells);
}

INSTANTIATE_TEST_SUITE_P(
    Resources, CommaKeyTest,
    ::testing::Values(CommaKeyCase{"abacor.DecimalComma: on\n", "1,5+1=", "2.50", 0},
                      CommaKeyCase{"abacor.DecimalComma: on\n", "1.5+1=", "2.50", 0},
                      CommaKeyCase{"", "1,5+1=", "16.00", 1},
                      CommaKeyCase{"abacor.DecimalComma: off\n", "1,5+1=", "16.00", 1}),
    [](const auto& test) { return "Case" + std::to_string(test.index); });

INSTANTIATE_TEST_SUITE_P(NumLock, KeyboardTest, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "On" : "Off"; });

}  // namespace
}  // namespace abacor::xtest
