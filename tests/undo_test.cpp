// Undo and redo: a table of steps undone and redone against the state they
// must bring back, what is and is not a step, the fixed ring, the bell, and
// a random run that checks undo against the sequence alone.  The headless
// driver's 0x1a and 0x19 are the same events as Ctrl+Z and Ctrl+Y.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "display/display.h"
#include "tests/fixture.h"
#include "tests/recording_window.h"
#include "tests/subprocess.h"
#include "tests/temp_files.h"
#include "x11/window.h"

namespace abacor::testing {
namespace {

// Everything undo must bring back, and what shows it: the state's fields,
// the panel items as drawn, the digit buttons' colours, the FIX/SCI label
// and the tape's length.
std::string observed() {
  std::string s;
  char buffer[512];
  std::snprintf(buffer, sizeof buffer,
                "base=%d type=%d trig=%d acc=%d value=%a text=[%s] new=%d point=%d exp=%d "
                "entered=%d sign=%d pending=%d mode=%d op=%d last=%d accum=%a operand=%a hyp=%d "
                "inv=%d error=%d label=%s tape=%d\n",
                calc.base, calc.display_type, calc.trig_type, calc.accuracy, calc.display_value,
                calc.display_text, calc.new_input, calc.has_point, calc.has_exponent,
                calc.number_entered, calc.exp_sign_pos, calc.pending_key, calc.pending_mode,
                calc.pending_op, calc.last_op, calc.accumulator, calc.last_operand, calc.hyperbolic,
                calc.inverse, calc.error_state, fix_sci_label, tape_length());
  s += buffer;
  for (const double r : calc.memory_regs) {
    std::snprintf(buffer, sizeof buffer, "%a ", r);
    s += buffer;
  }
  for (const double t : calc.trig_results) {
    std::snprintf(buffer, sizeof buffer, "%a ", t);
    s += buffer;
  }
  for (const PanelItem& item : panel_items) {
    s += "|";
    s += item.text;
  }
  for (const char d : std::string(DIGIT_CHARS)) {
    s += " " + std::to_string(button_table[static_cast<std::size_t>(find_button(d))].colour);
  }
  return s;
}

int bells() {
  int n = 0;
  for (std::size_t i = 0; i < recording::call_count(); ++i) {
    n += recording::call(i).kind == recording::CALL_RING_BELL ? 1 : 0;
  }
  return n;
}

// What the screen shows of the items after a full repaint, for the check
// that undo redraws them: the panel items' last drawn texts.
std::string drawn_display() {
  std::string last;
  for (std::size_t i = 0; i < recording::call_count(); ++i) {
    const recording::Call& c = recording::call(i);
    if (c.kind == recording::CALL_DRAW_DISPLAY_TEXT && c.colour == COLOUR_BLACK) {
      last = c.text;
    }
  }
  return last;
}

void undo() { handle_event(EV_UNDO); }
void redo() { handle_event(EV_REDO); }

// Each case: keys, then the step to undo; after the undo the state is the
// one the keys alone left, and redo gives the state after the step again.
struct StepCase {
  const char* name;
  const char* before;  // keys typed first
  const char* step;    // one step
};

// clang-format off
const StepCase STEP_CASES[] = {
  {"a finished sum",            "12+3",       "="},
  {"an entry being typed",      "12+3",       "4"},
  {"the point and exponent",    "1.5",        "E"},
  {"a pending operation",       "12",         "+"},
  {"STO waiting",               "42",         "s"},
  {"STO into a register",       "42s",        "5"},
  {"STO+ into a register",      "42s5s+",     "5"},
  {"RCL waiting",               "7s20",       "r"},
  {"RCL",                       "7s20r",      "2"},
  {"EXCH",                      "9\x05",      "3"},
  {"a base change",             "255",        "H"},
  {"a digit in HEX",            "255H",       "f"},
  {"the notation",              "1500",       "\x0e"},
  {"the accuracy",              "2A",         "5"},
  {"HYP",                       "1",          "h"},
  {"INV",                       "1",          "i"},
  {"the angle unit",            "90",         "\x12"},
  {"a function",                "2",          "S"},
  {"an error",                  "5/0",        "="},
  {"an error of a function",    "1C",         "S"},
  {"clr after a sum",           "2+3=",       "\x7f"},
  {"clr from an error",         "5/0=",       "\x7f"},
  {"backspace",                 "123",        "\b"},
  {"CON",                       "1#",         "3"},
  {"a shift",                   "5<",         "2"},
};
// clang-format on

TEST_F(CalculatorTest, UndoBringsBackTheStateBeforeTheStepAndRedoTheStateAfter) {
  for (const StepCase& c : STEP_CASES) {
    SCOPED_TRACE(c.name);
    reset_calculator();
    type_keys(c.before);
    const std::string before = observed();
    type_keys(c.step);
    const std::string after = observed();
    ASSERT_NE(before, after) << "the step changed nothing";
    const std::string shown_after = shown_display();
    recording::clear_calls();
    undo();
    EXPECT_EQ(observed(), before);
    // The display shows the state brought back, drawn anew where it differs.
    EXPECT_STREQ(shown_display(), calc.display_text);
    if (shown_after != calc.display_text) {
      EXPECT_EQ(drawn_display(), calc.display_text);
    }
    redo();
    EXPECT_EQ(observed(), after);
    EXPECT_EQ(bells(), 0);
  }
}

TEST_F(CalculatorTest, UndoGoesBackStepByStepToTheStart) {
  const std::string start = observed();
  type_keys("12+3=s4");
  for (int i = 0; i < 7; ++i) {
    undo();
  }
  EXPECT_EQ(observed(), start);
  EXPECT_EQ(bells(), 0);
  for (int i = 0; i < 7; ++i) {
    redo();
  }
  EXPECT_STREQ(shown_display(), "15.00");
  EXPECT_EQ(calc.memory_regs[4], 15.0);
  EXPECT_EQ(bells(), 0);
}

TEST_F(CalculatorTest, NothingToUndoOrRedoRingsTheBellOnceAndChangesNothing) {
  const struct {
    const char* keys;
    int undos;
    int redos;
  } cases[] = {
      {"", 1, 0},    // nothing yet
      {"", 0, 1},    // nothing undone
      {"5", 2, 0},   // one step only
      {"5", 1, 2},   // one step undone, redone, then none
      {"5+", 0, 1},  // nothing undone after steps
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " " + std::to_string(c.undos) + "/" +
                 std::to_string(c.redos));
    reset_calculator();
    type_keys(c.keys);
    for (int i = 0; i + 1 < c.undos; ++i) {
      undo();
    }
    for (int i = 0; i + 1 < c.redos; ++i) {
      redo();
    }
    const std::string state = observed();
    recording::clear_calls();
    if (c.redos > 0) {
      redo();
    } else {
      undo();
    }
    EXPECT_EQ(bells(), 1);
    EXPECT_EQ(observed(), state);
  }
}

TEST_F(CalculatorTest, ANewStepAfterAnUndoClearsTheRedo) {
  type_keys("12+3");
  undo();
  type_keys("4");
  recording::clear_calls();
  redo();
  EXPECT_EQ(bells(), 1);
  EXPECT_STREQ(calc.display_text, "4");
  type_keys("=");
  EXPECT_STREQ(shown_display(), "16.00");
}

TEST_F(CalculatorTest, TheRingKeepsTheLastStepsAndDropsTheOldest) {
  // 1, +, and 63 repeated = are 65 steps, each with its own display; the
  // first is the oldest and is dropped.
  type_keys("1+");
  for (int i = 2; i < UNDO_STEPS + 1; ++i) {
    type_keys("=");
  }
  ASSERT_STREQ(shown_display(), "64.00");
  for (int i = 0; i < UNDO_STEPS; ++i) {
    recording::clear_calls();
    undo();
    EXPECT_EQ(bells(), 0);
  }
  EXPECT_STREQ(shown_display(), "1") << "the state after the first step, which cannot be undone";
  recording::clear_calls();
  undo();
  EXPECT_EQ(bells(), 1);
  EXPECT_STREQ(shown_display(), "1");
  for (int i = 0; i < UNDO_STEPS; ++i) {
    recording::clear_calls();
    redo();
    EXPECT_EQ(bells(), 0);
  }
  EXPECT_STREQ(shown_display(), "64.00");
}

TEST_F(CalculatorTest, WhatChangesNothingOrOnlyTheWindowsIsNoStep) {
  // MEM, KEYS, ^L, a copy, a refused paste, a digit the base refuses and an
  // operator key in the error state are no steps: undo takes back the 7.
  for (const char* k : {"M", "K", "\x0c"}) {
    SCOPED_TRACE(k);
    reset_calculator();
    type_keys("5+7");
    const std::string typed = observed();
    type_keys(k);
    undo();
    EXPECT_NE(observed(), typed);
    EXPECT_STREQ(calc.display_text, "5.00");
  }
  reset_calculator();
  type_keys("5+7");
  handle_event(EV_COPY);
  const char refused[] = "12x";
  std::memcpy(pasted_text, refused, sizeof refused - 1);
  pasted_length = sizeof refused - 1;
  handle_event(EV_PASTE);
  undo();
  EXPECT_STREQ(calc.display_text, "5.00");
  reset_calculator();
  type_keys("B1+");
  type_keys("5");  // no BIN digit
  undo();
  EXPECT_STREQ(calc.display_text, "1");
  EXPECT_EQ(calc.pending_op, '?');
}

TEST_F(CalculatorTest, APasteAndAMenuChoiceAreOneStepEach) {
  type_keys("2+");
  const std::string before = observed();
  const char text[] = "-1.25e3";
  std::memcpy(pasted_text, text, sizeof text - 1);
  pasted_length = sizeof text - 1;
  handle_event(EV_PASTE);
  const std::string pasted = observed();
  ASSERT_EQ(calc.display_value, -1250.0);
  undo();
  EXPECT_EQ(observed(), before);
  redo();
  EXPECT_EQ(observed(), pasted);

  reset_calculator();
  type_keys("9");
  const std::string typed = observed();
  apply_menu_choice(7, 4);  // STO's menu, register 3
  ASSERT_EQ(calc.memory_regs[3], 9.0);
  undo();
  EXPECT_EQ(observed(), typed);
  EXPECT_EQ(calc.memory_regs[3], 0.0);
}

TEST_F(CalculatorTest, AClickOnABitIsAStep) {
  int x = -1;
  int y = -1;
  for (int py = 0; py < BITS_HEIGHT && x < 0; ++py) {
    for (int px = 0; px < BITS_WIDTH && x < 0; ++px) {
      if (bit_at(px, py) == 0) {
        x = px;
        y = py;
      }
    }
  }
  ASSERT_GE(x, 0) << "no cell of bit 0";
  type_keys("6+");
  const std::string before = observed();
  pointer_x = x;
  pointer_y = y;
  handle_event(EV_BITS_DOWN);
  handle_event(EV_BITS_UP);
  ASSERT_EQ(calc.display_value, 7.0);
  const std::string after = observed();
  undo();
  EXPECT_EQ(observed(), before);
  redo();
  EXPECT_EQ(observed(), after);
}

TEST_F(CalculatorTest, AUserFunctionReplayWithItsFunIsOneStep) {
  copy_text(calc.user_functions[2].keys, "3+4=s12x");
  type_keys("5+");
  const std::string before = observed();
  type_keys(
      "\x06"
      "2");
  const std::string after = observed();
  ASSERT_EQ(calc.memory_regs[1], 12.0);
  undo();
  EXPECT_EQ(observed(), before);
  redo();
  EXPECT_EQ(observed(), after);
}

TEST_F(CalculatorTest, UndoAndRedoDoNothingWhileHelpWaitsOrIsShown) {
  type_keys("5+3?");
  const std::string waiting = observed();
  undo();
  redo();
  EXPECT_EQ(observed(), waiting);
  EXPECT_EQ(bells(), 0);
  // The help text closes; help was no step, so undo takes back the 3.
  type_keys("x");
  undo();
  EXPECT_STREQ(calc.display_text, "5.00");
  EXPECT_EQ(calc.pending_op, '+');
}

TEST_F(CalculatorTest, UndoWorksFromTheErrorState) {
  type_keys("1/0");
  const std::string before = observed();
  type_keys("=");
  ASSERT_TRUE(calc.error_state);
  undo();
  EXPECT_EQ(observed(), before);
  EXPECT_FALSE(calc.error_state);
  type_keys("4=");
  EXPECT_STREQ(shown_display(), "0.25");
}

TEST_F(CalculatorTest, UndoRedrawsTheDigitButtonsAndTheRegisterWindow) {
  type_keys("M12s3H");
  recording::clear_calls();
  undo();
  // Back in DEC the digits a to f are grey again, and the register window
  // shows register 3 in DEC (c.00 in HEX).
  EXPECT_EQ(button_table[static_cast<std::size_t>(find_button('a'))].colour, COLOUR_GREY);
  bool register_drawn = false;
  for (std::size_t i = 0; i < recording::call_count(); ++i) {
    const recording::Call& c = recording::call(i);
    register_drawn = register_drawn || (c.kind == recording::CALL_DRAW_TEXT &&
                                        c.window == WIN_REGS && std::string(c.text) == "3   12.00");
  }
  EXPECT_TRUE(register_drawn);
}

// Any sequence, then one step, then undo: exactly where the sequence alone
// ended; and redo: where the step ended.
TEST(UndoProperty, AnyStepUndoneEndsWhereTheSequenceEnded) {
  const std::string keys =
      "0123456789abcdef.E+-x/=%Y|&^n~<>sr#AIFUSN!@RCG{}[]hiBODH\b\x7f\x05\x0e\x13\x03\x14\x04\x07"
      "\x12";
  std::mt19937 random(20260);
  int steps = 0;
  for (int run = 0; run < 300; ++run) {
    reset_calculator();
    const int length = static_cast<int>(random() % 24);
    std::string sequence;
    for (int i = 0; i < length; ++i) {
      sequence += keys[random() % keys.size()];
    }
    const char step = keys[random() % keys.size()];
    SCOPED_TRACE(sequence + " then " + std::string(1, step));
    type_keys(sequence.c_str());
    const std::string alone = observed();
    const char k[2] = {step, '\0'};
    type_keys(k);
    const std::string after = observed();
    if (after == alone) {
      continue;  // no step
    }
    ++steps;
    undo();
    ASSERT_EQ(observed(), alone);
    redo();
    ASSERT_EQ(observed(), after);
  }
  EXPECT_GT(steps, 100);
}

// The driver: 0x1a undoes and 0x19 redoes; the report equals that of the
// keys without the undone steps.
TEST(HeadlessUndo, TheControlBytesUndoAndRedo) {
  const struct {
    const char* keys;
    const char* same_as;
  } cases[] = {
      {"12+3=\x1a", "12+3"},
      {"12+3=\x1a\x19", "12+3="},
      {"12+34\x1a", "12+3"},
      {"12+\x1a", "12"},
      {"5s3\x1a", "5s"},
      {"5s3\x1a\x1a", "5"},
      {"255H\x1a", "255"},
      {"1/0=\x1a", "1/0"},
      {"1/0=\x1a\x19", "1/0="},
      {"12+3\x1a"
       "4\x19",
       "12+4"},
      {"1\x1a\x19\x19", "1"},
      {"\x1a\x19", ""},
  };
  TempDir dir;
  const RunOptions options = {"", dir.path(), {"HOME=" + dir.path()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult undone = run_headless({}, c.keys, options);
    const RunResult reference = run_headless({}, c.same_as, options);
    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(undone.out, reference.out);
  }
  const RunResult ring = run_headless({}, std::string(65, 'h') + std::string(65, '\x1a'), options);
  EXPECT_EQ(report_field(ring.out, "hyp"), "1");
}

}  // namespace
}  // namespace abacor::testing
