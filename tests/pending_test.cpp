// The operations that wait for a key (STO, RCL, EXCH, CON, ACC, the shifts,
// FUN and ?), typed into a freshly started calculator, and what they redraw,
// seen through the recording window layer.  Key notation:
// tests/key_cases.h.
#include <cmath>
#include <cstring>
#include <string>

#include "display/display.h"
#include "startup/startup.h"
#include "tests/fixture.h"
#include "tests/key_cases.h"
#include "tests/recording_window.h"
#include "tests/subprocess.h"
#include "x11/window.h"

namespace abacor::testing {
namespace {

using recording::Call;
using recording::CallKind;

std::size_t count_calls(CallKind kind, int window) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < recording::call_count(); ++i) {
    const Call& c = recording::call(i);
    if (c.kind == kind && c.window == window) {
      ++n;
    }
  }
  return n;
}

// The cursor of the last set_cursor call, or -1 when none was made.
int last_cursor() {
  int cursor = -1;
  for (std::size_t i = 0; i < recording::call_count(); ++i) {
    if (recording::call(i).kind == recording::CALL_SET_CURSOR) {
      cursor = recording::call(i).value;
    }
  }
  return cursor;
}

bool text_drawn(int window, const char* text) {
  for (std::size_t i = 0; i < recording::call_count(); ++i) {
    const Call& c = recording::call(i);
    if (c.kind == recording::CALL_DRAW_TEXT && c.window == window &&
        std::strcmp(c.text, text) == 0) {
      return true;
    }
  }
  return false;
}

int digit_colour(char key) {
  return button_table[static_cast<std::size_t>(find_button(key))].colour;
}

double reg(int r) { return calc.memory_regs[static_cast<std::size_t>(r)]; }

TEST(Memory, StoreWithEachArithmeticForm) {
  struct Row {
    const char* keys;
    double reg3;          // register 3 afterwards
    const char* display;  // the display item afterwards
  };
  const Row rows[] = {
      {"5s3", 5, "5.00"},
      {"5s32s+3", 7, "2.00"},
      {"5s32s+32sx3", 14, "2.00"},
      {"8s32s-3", 6, "2.00"},
      {"8s32s/3", 4, "2.00"},
      // The last arithmetic key counts; other keys are ignored meanwhile.
      {"8s32s+-3", 6, "2.00"},
      {"8s32s+q3", 10, "2.00"},
      // A key that is no digit ends a plain STO without storing.
      {"5sq", 0, "5.00"},
      {"5s+", 0, "5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    reset_calculator();
    EXPECT_NO_THROW(type(row.keys));
    EXPECT_EQ(reg(3), row.reg3);
    EXPECT_STREQ(shown_display(), row.display);
  }
}

TEST(Memory, StoreWaitsWithTheOperatorShown) {
  reset_calculator();
  type("5s+");
  EXPECT_EQ(calc.pending_key, 's');
  EXPECT_EQ(calc.pending_mode, '+');
  EXPECT_STREQ(shown_op(), "STO ");
  type("3");
  EXPECT_EQ(calc.pending_key, 0);
  EXPECT_EQ(calc.pending_mode, 0);
  EXPECT_STREQ(shown_op(), "");
}

TEST(Memory, StoreDividedByZeroKeepsTheInfinityInTheRegister) {
  reset_calculator();
  type("8s30s/3");
  EXPECT_TRUE(std::isinf(reg(3)));
  EXPECT_FALSE(calc.error_state);
  type("r3");
  EXPECT_STREQ(shown_display(), "Error");
  EXPECT_TRUE(calc.error_state);
}

TEST(Memory, RecallIgnoresAnArithmeticKey) {
  reset_calculator();
  type(
      "5s3\x7f"
      "r+3");
  EXPECT_STREQ(shown_display(), "5.00");
  EXPECT_EQ(calc.display_value, 5.0);
  EXPECT_EQ(calc.pending_key, 0);
  EXPECT_EQ(reg(3), 5.0);
  EXPECT_STREQ(shown_op(), "");
}

TEST(Memory, ExchangeSwapsDisplayAndRegister) {
  reset_calculator();
  calc.memory_regs[2] = 4;
  type("7_E2");
  EXPECT_STREQ(shown_display(), "4.00");
  EXPECT_EQ(reg(2), 7.0);
  type("_Eq");
  EXPECT_EQ(reg(2), 7.0);
  EXPECT_EQ(calc.display_value, 4.0);
}

TEST(Constants, RecallEachBuiltInConstant) {
  const char* const shown[REGISTER_COUNT] = {
      "0.62", "1.41", "2.72", "3.14", "2.54", "57.30", "1048576.00", "3.53e-02", "0.95", "6.10e-02",
  };
  for (int n = 0; n < REGISTER_COUNT; ++n) {
    SCOPED_TRACE(n);
    reset_calculator();
    const char keys[] = {'#', static_cast<char>('0' + n), '\0'};
    type(keys);
    EXPECT_EQ(calc.display_value, BUILTIN_CONSTANTS[static_cast<std::size_t>(n)]);
    EXPECT_STREQ(shown_display(), shown[n]);
  }
}

TEST(Constants, RecallAReplacedConstantAndIgnoreOtherKeys) {
  reset_calculator();
  calc.constants[3].value = 42;
  type("#3");
  EXPECT_STREQ(shown_display(), "42.00");
  type("#+");
  EXPECT_EQ(calc.pending_key, 0);
  EXPECT_EQ(calc.pending_op, '?');
  EXPECT_STREQ(shown_display(), "42.00");
}

TEST(Accuracy, SetsTheDigitsShownAndTheRegisterWindowFollows) {
  reset_calculator();
  toggle_register_window();
  calc.memory_regs[1] = 2.5;
  type("7A5");
  EXPECT_EQ(calc.accuracy, 5);
  EXPECT_STREQ(shown_display(), "7.00000");
  EXPECT_TRUE(text_drawn(WIN_REGS, "1   2.50000"));
  type("A0");
  EXPECT_STREQ(shown_display(), "7");
  type("A+");
  EXPECT_EQ(calc.accuracy, 0);
}

TEST(Shifts, LeftAndRightByZeroToNineBits) {
  for (int n = 0; n <= 9; ++n) {
    SCOPED_TRACE(n);
    const char digit = static_cast<char>('0' + n);
    const char left[] = {'1', '<', digit, '\0'};
    reset_calculator();
    type(left);
    EXPECT_EQ(calc.display_value, static_cast<double>(1U << n));
    const char right[] = {'5', '1', '2', '>', digit, '\0'};
    reset_calculator();
    type(right);
    EXPECT_EQ(calc.display_value, static_cast<double>(512U >> n));
  }
}

TEST(Shifts, NegativeValuesAndWhatTheDisplayShows) {
  const DisplayCase rows[] = {
      {"1<4", "16.00", false},
      {"255>4", "15.00", false},
      {"1<9", "512.00", false},
      {"1C>1", "2147483647.00", false},
      {"1C>0", "4294967295.00", false},
      {"1C<1", "4294967294.00", false},
      {"8C>3", "536870911.00", false},
      {"3.9<1", "6.00", false},
      {"2147483648<1", "0.00", false},
      {"Hff<4", "ff0.00", false},
      // No digit: nothing shifted, and the key is not carried out.
      {"5<+", "5.00", false},
      // The shifted value is also the operand of a repeated '='.
      {"3+4=<1=", "21.00", false},
  };
  expect_displays(rows);
}

void define_sample_functions() {
  define_function(5, "2x3=");
  define_function(1, "_F2+1=");
  define_function(2, "41");
  define_function(3, "5s");
}

TEST(UserFunctions, DefinedUndefinedAndNested) {
  const DisplayCase rows[] = {
      {"_F5", "6.00", false},  {"7_F4", "7.00", false},  // undefined: only the value shown again
      {"7_F+", "7.00", false},                           // no digit: nothing replayed
      {"_F1", "42.00", false},                           // a function that runs another one
      {"_F3", "5.00", false},  // ends with a pending STO, which is dropped
  };
  expect_displays(rows, DEFAULT_ACCURACY, define_sample_functions);
  EXPECT_STREQ(shown_op(), "");
}

TEST(UserFunctions, APendingButtonAtTheEndIsDropped) {
  reset_calculator();
  define_function(3, "5s");
  type("_F33");
  EXPECT_STREQ(shown_display(), "3");
  EXPECT_EQ(reg(3), 0.0);
}

TEST(UserFunctions, AnErrorStopsAllButTheErrorKeys) {
  reset_calculator();
  define_function(1, "5/0=7+");
  type("_F1");
  EXPECT_STREQ(shown_display(), "div: OVERFLOW error");
  EXPECT_TRUE(calc.error_state);
  EXPECT_STREQ(shown_op(), "CLR");

  reset_calculator();
  define_function(1,
                  "5/0=\x7f"
                  "3");
  type("_F1");
  EXPECT_STREQ(shown_display(), "3.00");  // the end of FUN shows the value
  EXPECT_FALSE(calc.error_state);
}

// Each replay adds 1 and calls the next one; the result counts the replays.
TEST(UserFunctions, ReplaysNestAtMostTenDeep) {
  struct Row {
    const char* name;
    int start;  // the function typed
  };
  for (const Row row : {Row{"calls itself", 0}, Row{"two call each other", 1}}) {
    SCOPED_TRACE(row.name);
    reset_calculator();
    define_function(0, "+1_F0");
    define_function(1, "+1_F2");
    define_function(2, "+1_F1");
    const char keys[] = {ctrl('F'), static_cast<char>('0' + row.start), '=', '\0'};
    type_keys(keys);
    EXPECT_STREQ(shown_display(), "10.00");
    EXPECT_EQ(calc.pending_key, 0);
    // The bound is counted per run: a second run goes as deep.
    type("\x7f");
    type_keys(keys);
    EXPECT_STREQ(shown_display(), "10.00");
  }
}

// Each replay adds 1 and then calls itself a hundred times: without a
// bound on the keys in all, a hundred to the tenth replays.
TEST(UserFunctions, AFunctionThatCallsItselfManyTimesStillEnds) {
  reset_calculator();
  std::string keys = "+1";
  for (int i = 0; i < 100; ++i) keys += "_F0";
  define_function(0, keys.c_str());
  type_keys(
      "\x06"
      "0=");
  EXPECT_EQ(calc.pending_key, 0);
  EXPECT_FALSE(calc.error_state);
  // Every replay began with its "+1"; together they stay within the budget.
  EXPECT_GT(calc.display_value, static_cast<double>(MAX_REPLAY_DEPTH));
  EXPECT_LT(calc.display_value, static_cast<double>(MAX_REPLAY_KEYS));
  // The budget is per FUN: the next one runs in full again.
  define_function(1, "+1_F2_F2");
  define_function(2, "+1");
  type(
      "\x7f"
      "_F1=");
  EXPECT_STREQ(shown_display(), "3.00");
}

// A help file with one section, open as start-up leaves it, for tests in
// which help has been shown and dismissed before, so that ? waits for the
// button to explain.
class HelpTest : public CalculatorTest {
 protected:
  void SetUp() override {
    CalculatorTest::SetUp();
    help_file = std::tmpfile();
    ASSERT_NE(help_file, nullptr);
    std::fputs("_abacor.help_\n_SIN _\nThe sine.\n_?   _\nHow help works.\n", help_file);
    calc.help_state = 2;
  }
  void TearDown() override {
    std::fclose(help_file);
    help_file = nullptr;
  }
};

TEST_F(HelpTest, QuestionMarkSetsTheHelpCursorAndWaits) {
  type("5?");
  EXPECT_EQ(calc.pending_key, '?');
  EXPECT_EQ(calc.pending_mode, '=');
  EXPECT_EQ(last_cursor(), CURSOR_HELP);
  EXPECT_STREQ(shown_op(), "?   ");
}

TEST_F(HelpTest, TheExplainedButtonIsNotCarriedOut) {
  type("5?_S");
  EXPECT_EQ(calc.pending_mode, '?');
  EXPECT_TRUE(text_drawn(WIN_MAIN, "The sine."));
  type("7");
  EXPECT_EQ(calc.pending_key, 0);
  EXPECT_EQ(calc.display_value, 5.0);
  EXPECT_STREQ(shown_display(), "5.00");
  EXPECT_EQ(last_cursor(), CURSOR_NORMAL);
}

TEST_F(HelpTest, TheFirstRequestExplainsTheHelpButtonAtOnce) {
  calc.help_state = 1;
  type("?");
  EXPECT_EQ(calc.pending_mode, '?');
  EXPECT_TRUE(text_drawn(WIN_MAIN, "How help works."));
  type("1");
  EXPECT_EQ(calc.pending_key, 0);
  EXPECT_EQ(calc.help_state, 2);
  EXPECT_EQ(calc.display_value, 0.0);
}

TEST(Help, WithoutAHelpFileTheMessageComesAtOnce) {
  reset_calculator();
  ASSERT_EQ(calc.help_state, 0);
  type("?");
  EXPECT_EQ(calc.pending_mode, '?');
  type("1");
  EXPECT_EQ(calc.pending_key, 0);
  EXPECT_EQ(calc.display_value, 0.0);
}

TEST_F(HelpTest, AReplayThatEndsOnAHelpTextClosesIt) {
  define_function(6, "?_S");
  type("4_F6");
  EXPECT_EQ(calc.pending_key, 0);
  EXPECT_NE(calc.pending_mode, '?');
  EXPECT_EQ(calc.help_state, 3);  // dismissed once
  EXPECT_EQ(last_cursor(), CURSOR_NORMAL);
  EXPECT_STREQ(shown_display(), "4.00");
  // Clicks and keys work again.
  type("7");
  EXPECT_STREQ(shown_display(), "7");
}

TEST_F(HelpTest, AReplayThatLeavesHelpWaitingRestoresThePointer) {
  define_function(6, "?");
  type("_F6");
  EXPECT_EQ(calc.pending_key, 0);
  EXPECT_EQ(last_cursor(), CURSOR_NORMAL);
}

// The register window is redrawn when one of its lines would read
// differently: after a register, the notation, the accuracy or (for a value
// whose digits differ) the base changes, and at no other time.  Zeros read
// the same in every base, and HYP and INV change no line.
TEST(RegisterWindow, RedrawnExactlyWhenItsContentMayChange) {
  struct Row {
    const char* keys;
    std::size_t redraws;
  };
  const Row rows[] = {
      {"5s3", 1},  {"5s+3", 1}, {"5s+", 0}, {"5sq", 0},   {"r3", 0},   {"r+3", 0},  {"7_E2", 1},
      {"7_Eq", 0}, {"#3", 0},   {"A5", 1},  {"A+", 0},    {"1<4", 0},  {"_F9", 0},  {"_F8", 1},
      {"H", 0},    {"_N", 1},   {"h", 0},   {"i", 0},     {"_R", 0},   {"30_S", 0}, {"5!", 0},
      {"5+3=", 0}, {"\x7f", 0}, {"7", 0},   {"12s3H", 2}, {"7s3H", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    reset_calculator();
    define_function(8, "5s3");
    toggle_register_window();
    recording::clear_calls();
    type(row.keys);
    EXPECT_EQ(count_calls(recording::CALL_CLEAR_WINDOW, WIN_REGS), row.redraws);
  }
}

TEST(RegisterWindow, NothingDrawnWhileHidden) {
  reset_calculator();
  type("5s3H_NA4");
  EXPECT_EQ(count_calls(recording::CALL_CLEAR_WINDOW, WIN_REGS), 0U);
  EXPECT_EQ(count_calls(recording::CALL_DRAW_TEXT, WIN_REGS), 0U);
}

// The inner fill of a digit's lower button, as draw_button paints it.
bool digit_drawn_in(char key, int colour, std::size_t from) {
  const int index = find_button(key);
  const int row = index / 12;
  const int column = (index % 12) / 2;
  for (std::size_t i = from; i < recording::call_count(); ++i) {
    const Call& c = recording::call(i);
    if (c.kind == recording::CALL_FILL_RECT && c.x == 49 * column + 17 && c.y == 57 * row + 68 &&
        c.colour == colour) {
      return true;
    }
  }
  return false;
}

TEST(DigitColours, LookAsInDecimalWhileAnOperationWaits) {
  reset_calculator();
  type("H");
  ASSERT_EQ(digit_colour('a'), 8);
  recording::clear_calls();
  type("s");
  EXPECT_EQ(digit_colour('a'), 10);
  EXPECT_EQ(digit_colour('9'), 9);
  EXPECT_TRUE(digit_drawn_in('a', 10, 0));
  EXPECT_TRUE(digit_drawn_in('f', 10, 0));
  recording::clear_calls();
  type("3");
  EXPECT_EQ(digit_colour('a'), 8);
  EXPECT_TRUE(digit_drawn_in('a', 8, 0));
  EXPECT_EQ(calc.base, BASE_HEX);

  reset_calculator();
  type("B_E");
  EXPECT_EQ(digit_colour('2'), 9);
  type("1");
  EXPECT_EQ(digit_colour('2'), 10);
}

TEST(DigitColours, InDecimalNoGreyingWhileWaiting) {
  reset_calculator();
  type("s");
  EXPECT_FALSE(digit_drawn_in('0', 9, 0));
  EXPECT_FALSE(digit_drawn_in('a', 10, 0));
  type("3");
  // The finish colours for the current base, DEC again: nothing changes.
  EXPECT_FALSE(digit_drawn_in('0', 9, 0));
  EXPECT_FALSE(digit_drawn_in('a', 10, 0));
}

TEST(MenuChoice, CompletesTheOperationOfItsMenu) {
  struct Row {
    int menu;    // position in MENU_KEYS
    int choice;  // 1..10 for the digits 0..9
    const char* display;
  };
  const Row rows[] = {
      {0, 4, "7.000"},  // ACC 3
      {1, 4, "3.14"},   // CON 3
      {3, 6, "6.00"},   // FUN 5
      {4, 3, "28.00"},  // < 2
      {5, 2, "3.00"},   // > 1
      {6, 10, "9.50"},  // RCL 9
      {2, 10, "9.50"},  // EXCH 9
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.menu);
    reset_calculator();
    define_function(5, "2x3=");
    calc.memory_regs[9] = 9.5;
    type("7=");
    apply_menu_choice(row.menu, row.choice);
    refresh_display();  // as after the event that chose
    EXPECT_STREQ(shown_display(), row.display);
    EXPECT_EQ(calc.pending_key, 0);
    EXPECT_STREQ(shown_op(), "");
  }
}

TEST(MenuChoice, ARightPressOnStoStoresWithoutWaitingForTheRelease) {
  reset_calculator();
  type("5");
  recording::set_menu_choice(4);
  // STO: row 1, column 0, lower half.
  pointer_x = 30;
  pointer_y = 57 + 40 + 30;
  handle_event(EV_RIGHT_DOWN);
  EXPECT_EQ(reg(3), 5.0);
  EXPECT_EQ(calc.pending_key, 0);
  handle_event(EV_RIGHT_UP);
  EXPECT_EQ(calc.pending_key, 0);  // the release is not a second press
  EXPECT_STREQ(shown_op(), "");
}

TEST(HeadlessDriver, RegistersFollowTheBaseAndTheAccuracy) {
  struct Row {
    const char* keys;
    const char* field;
    const char* value;
  };
  const Row rows[] = {
      {"5!", "display", "120.00"},
      {"255s3H", "regs",
       "0   0.00|1   0.00|2   0.00|3   ff.00|4   0.00|"
       "5   0.00|6   0.00|7   0.00|8   0.00|9   0.00"},
      {"2s4A0", "regs", "0   0|1   0|2   0|3   0|4   2|5   0|6   0|7   0|8   0|9   0"},
      {"1i\x13", "display", "90.00"},
      {"1C>1", "value", "2147483647"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    const RunResult r = run_headless({}, row.keys);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(report_field(r.out, row.field), row.value);
  }
}

}  // namespace
}  // namespace abacor::testing
