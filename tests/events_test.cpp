// Event handling over the recording layer: the press, leave and release
// rules as sequences of event codes, the key lookup and the menu step.
//
// The state-machine rows click MEM and OFF, whose handlers the recording
// layer counts, so each row sees exactly how many times process_item ran
// each button.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "display/display.h"
#include "tests/drawing_calls.h"
#include "tests/fixture.h"
#include "x11/window.h"

namespace abacor::testing {
namespace {

constexpr int MEM = 3;           // row 0, column 1, lower
constexpr int OFF = 61;          // row 5, column 0, lower
constexpr Point GAP = {56, 80};  // between the first two columns

struct Step {
  int code;
  Point at;  // for presses and releases
  char key;  // for EV_KEY
};

Step press(int code, int index) { return {code, inside_button(index), 0}; }
Step at(int code, Point p) { return {code, p, 0}; }
Step event(int code) { return {code, {0, 0}, 0}; }
Step key(char k) { return {EV_KEY, {0, 0}, k}; }

// Hands the steps to handle_event through the recording layer's script, the
// way the main loop takes them from get_next_event.
void run(const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (s.code == EV_KEY) {
      recording::push_key(s.key);
    } else {
      recording::push_event(s.code, s.at.x, s.at.y);
    }
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    handle_event(get_next_event());
  }
}

std::size_t count(recording::CallKind kind) { return recorded_calls(kind).size(); }

// MEM shows or hides the register window, each time through show_window.
std::size_t register_window_shows() {
  std::size_t n = 0;
  for (const recording::Call& c : recorded_calls(recording::CALL_SHOW_WINDOW)) {
    n += c.window == WIN_REGS ? 1 : 0;
  }
  return n;
}

struct SequenceCase {
  const char* name;
  std::size_t mem_runs;  // process_item of MEM
  std::size_t off_runs;  // process_item of OFF
  int pressed_after;
  std::vector<Step> steps;
};

// clang-format off
const SequenceCase SEQUENCE_CASES[] = {
  // name                                        MEM OFF pressed after  steps
  {"left click",                                 1,  0,  0,
   {press(EV_LEFT_DOWN, MEM), press(EV_LEFT_UP, MEM)}},
  {"middle click",                               1,  0,  0,
   {press(EV_MIDDLE_DOWN, MEM), press(EV_MIDDLE_UP, MEM)}},
  {"right click on a button without menu",       1,  0,  0,
   {press(EV_RIGHT_DOWN, MEM), press(EV_RIGHT_UP, MEM)}},
  {"release elsewhere acts on the pressed button", 1, 0, 0,
   {press(EV_LEFT_DOWN, MEM), press(EV_LEFT_UP, OFF)}},
  {"release in the gap",                         1,  0,  0,
   {press(EV_LEFT_DOWN, MEM), at(EV_LEFT_UP, GAP)}},
  {"leave and come back before the release",     0,  0,  0,
   {press(EV_LEFT_DOWN, MEM), event(EV_LEAVE), event(EV_ENTER), press(EV_LEFT_UP, MEM)}},
  {"a second press while one is held",           1,  0,  0,
   {press(EV_LEFT_DOWN, MEM), press(EV_RIGHT_DOWN, OFF), press(EV_RIGHT_UP, OFF),
    press(EV_LEFT_UP, MEM)}},
  {"release of another mouse button",            0,  0,  EV_LEFT_DOWN,
   {press(EV_LEFT_DOWN, MEM), press(EV_MIDDLE_UP, MEM)}},
  {"release without a press",                    0,  0,  0,
   {press(EV_LEFT_UP, MEM), press(EV_RIGHT_UP, OFF)}},
  {"second release",                             1,  0,  0,
   {press(EV_LEFT_DOWN, MEM), press(EV_LEFT_UP, MEM), press(EV_LEFT_UP, MEM)}},
  {"press in the gap",                           0,  0,  0,
   {at(EV_LEFT_DOWN, GAP), at(EV_LEFT_UP, GAP)}},
  {"press in the display panel",                 0,  0,  0,
   {at(EV_LEFT_DOWN, {100, 20}), at(EV_LEFT_UP, {100, 20})}},
  {"repaint between press and release",          0,  0,  0,
   {press(EV_LEFT_DOWN, MEM), event(EV_REPAINT), press(EV_LEFT_UP, MEM)}},
  {"two clicks",                                 1,  1,  0,
   {press(EV_LEFT_DOWN, MEM), press(EV_LEFT_UP, MEM), press(EV_LEFT_DOWN, OFF),
    press(EV_LEFT_UP, OFF)}},
  {"typed keys",                                 2,  1,  0,
   {key('M'), key('o'), key('M')}},
  {"a key while a press is held cancels it",    1,  0,  0,
   {press(EV_LEFT_DOWN, OFF), key('M'), press(EV_LEFT_UP, OFF)}},
  {"a key no button has leaves the press held",  0,  1,  0,
   {press(EV_LEFT_DOWN, OFF), key('w'), press(EV_LEFT_UP, OFF)}},
  {"a key no button has",                        0,  0,  0,
   {key('w'), key('\x01')}},
  {"codes that do nothing",                      1,  0,  0,
   {press(EV_LEFT_DOWN, MEM), event(EV_ENTER), event(EV_UNUSED_111), event(EV_UNUSED_112),
    event(EV_IGNORE), event(99), event(999), press(EV_LEFT_UP, MEM)}},
};
// clang-format on

TEST(EventSequences, ClicksActOnTheReleaseOfTheirOwnPress) {
  for (const SequenceCase& c : SEQUENCE_CASES) {
    SCOPED_TRACE(c.name);
    reset_calculator();
    run(c.steps);
    EXPECT_EQ(register_window_shows(), c.mem_runs);
    EXPECT_EQ(count(recording::CALL_ICONIFY_MAIN_WINDOW), c.off_runs);
    EXPECT_EQ(pressed_event, c.pressed_after);
  }
}

TEST_F(CalculatorTest, AClickOnSevenEntersItOnItsRelease) {
  run({press(EV_LEFT_DOWN, 29), press(EV_LEFT_UP, 53)});  // released over the 1
  EXPECT_STREQ(shown_display(), "7");
}

TEST_F(CalculatorTest, PressAndReleaseShowThePressedThenTheNormalFace) {
  run({press(EV_LEFT_DOWN, 29)});
  EXPECT_EQ(recorded_fills(), (std::vector<Fill>{{114, 181, 32, 19, 0}, {115, 182, 30, 17, 0}}));
  recording::clear_calls();
  run({press(EV_LEFT_UP, 29)});
  const std::vector<Fill> fills = recorded_fills();
  ASSERT_GE(fills.size(), 2u);
  EXPECT_EQ(fills[0], (Fill{114, 181, 32, 19, 0}));
  EXPECT_EQ(fills[1], (Fill{115, 182, 30, 17, 9}));
}

TEST_F(CalculatorTest, AKeyTypedDuringAPressDrawsTheButtonNormalAndTheReleaseDoesNothing) {
  // The 7 pressed with the mouse, then 8 typed, or the alias X of the
  // multiplication.
  for (const char typed : {'8', 'X'}) {
    SCOPED_TRACE(typed);
    reset_calculator();
    run({press(EV_LEFT_DOWN, 29)});
    recording::clear_calls();
    run({key(typed)});
    const std::vector<Fill> fills = recorded_fills();
    ASSERT_GE(fills.size(), 2u);
    EXPECT_EQ(fills[0], (Fill{114, 181, 32, 19, 0}));
    EXPECT_EQ(fills[1], (Fill{115, 182, 30, 17, 9}));
    EXPECT_EQ(pressed_event, 0);
    run({press(EV_LEFT_UP, 29)});
    EXPECT_STREQ(shown_display(), typed == '8' ? "8" : "0.00");
    EXPECT_STREQ(shown_op(), typed == '8' ? "" : "X   ");
  }
}

// A paste that arrives while the a is held with the middle button in HEX
// finishes the ACC waiting for its digit, which colours the digits anew (the
// a, grey while ACC waits, takes its colour again): the a keeps its pressed
// face, and its release still enters it.
TEST_F(CalculatorTest, AHeldPressStaysDrawnPressedWhenAPasteFinishesAPendingOperation) {
  type_keys("HA");
  run({press(EV_MIDDLE_DOWN, 17)});
  recording::clear_calls();
  pasted_text[0] = '5';
  pasted_length = 1;
  handle_event(EV_PASTE);
  EXPECT_EQ(calc.accuracy, 5);
  // The fills of the a's inside, in order: the digit drawn anew in its
  // colour, then its pressed face, white.
  std::vector<int> inside;
  for (const Fill& f : recorded_fills()) {
    if (f.x == 115 && f.y == 125 && f.width == 30 && f.height == 17) {
      inside.push_back(f.colour);
    }
  }
  EXPECT_EQ(inside, (std::vector<int>{8, 0}));
  EXPECT_EQ(pressed_event, EV_MIDDLE_DOWN);
  recording::clear_calls();
  run({press(EV_MIDDLE_UP, 17)});
  EXPECT_EQ(recorded_fills().front(), (Fill{114, 124, 32, 19, 0}));
  EXPECT_EQ(recorded_fills()[1], (Fill{115, 125, 30, 17, 8}));
  EXPECT_STREQ(shown_display(), "a");
}

struct LeaveCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<Fill> redrawn;  // the face fills of the buttons drawn again
};

const LeaveCase LEAVE_CASES[] = {
    // The upper half's fill covers the lower button, which is drawn again.
    {"upper button e^x", {press(EV_LEFT_DOWN, 28)}, {{110, 156, 40, 48, 2}, {115, 182, 30, 17, 9}}},
    {"lower button 7", {press(EV_LEFT_DOWN, 29)}, {{115, 182, 30, 17, 9}}},
    {"after a click", {press(EV_LEFT_DOWN, 29), press(EV_LEFT_UP, 29)}, {{115, 182, 30, 17, 9}}},
    {"typed 7", {key('7')}, {{115, 182, 30, 17, 9}}},
    {"typed alias of x", {key('X')}, {}},
    {"press in the gap", {at(EV_LEFT_DOWN, GAP)}, {}},
};

TEST(EventLeave, RedrawsTheCurrentButtonInItsNormalLook) {
  for (const LeaveCase& c : LEAVE_CASES) {
    SCOPED_TRACE(c.name);
    reset_calculator();
    run(c.steps);
    recording::clear_calls();
    handle_event(EV_LEAVE);
    std::vector<Fill> faces;
    const std::vector<Fill> fills = recorded_fills();
    for (std::size_t i = 1; i < fills.size(); i += 2) {
      faces.push_back(fills[i]);
    }
    EXPECT_EQ(faces, c.redrawn);
    EXPECT_EQ(pressed_event, 0);
  }
}

TEST_F(CalculatorTest, TypedKeysSelectTheFirstEntryWithTheKey) {
  const std::pair<char, int> keys[] = {{'7', 29}, {'X', 72}, {'*', 73}, {'\r', 74}, {'M', MEM}};
  for (const auto& [k, entry] : keys) {
    recording::clear_calls();
    type_keys(std::string(1, k).c_str());
    EXPECT_EQ(current_button(), entry) << "key " << static_cast<int>(k);
    EXPECT_TRUE(recorded_fills().empty()) << "a key gives no pressed look";
    EXPECT_EQ(pressed_event, 0);
  }
}

TEST_F(CalculatorTest, HelpTextTakesAClickAnywhereForTheButtonWhoseHelpIsShown) {
  calc.pending_mode = '?';
  calc.help_key = 'M';
  draw_help_screen();
  recording::clear_calls();
  calc.cur_row = 0;
  calc.cur_column = 1;
  calc.cur_half = 1;  // MEM, whose help is shown
  run({at(EV_LEFT_DOWN, GAP)});
  EXPECT_EQ(pressed_event, EV_LEFT_DOWN);
  EXPECT_EQ(current_button(), MEM);
  EXPECT_EQ(recording::call_count(), 0u) << "nothing is drawn over the help text";
  run({event(EV_LEAVE)});
  EXPECT_EQ(recording::call_count(), 0u);
  run({at(EV_LEFT_DOWN, GAP), at(EV_LEFT_UP, GAP)});
  EXPECT_EQ(register_window_shows(), 1u);
  EXPECT_TRUE(recorded_fills().empty());
}

TEST_F(CalculatorTest, QuitEndsTheProgram) {
  EXPECT_THROW(handle_event(EV_QUIT), recording::QuitRequested);
}

struct MenuCase {
  int index;
  int menu;
};

// Each menu button with its position in MENU_KEYS.
const MenuCase MENU_CASES[] = {
    {49, 0},  // ACC
    {1, 1},   // CON
    {0, 2},   // EXCH
    {11, 3},  // FUN
    {16, 4},  // <
    {18, 5},  // >
    {15, 6},  // RCL
    {13, 7},  // STO
};

TEST(MenuStep, ARightPressOffersTheButtonsMenuAndWithoutChoiceActsAsAClick) {
  for (const MenuCase& c : MENU_CASES) {
    SCOPED_TRACE(::testing::Message() << "button " << c.index);
    reset_calculator();
    run({press(EV_RIGHT_DOWN, c.index)});
    const auto shown = recorded_calls(recording::CALL_SHOW_MENU);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].value, c.menu);
    EXPECT_EQ(pressed_event, EV_RIGHT_DOWN) << "no choice leaves the press held";
    const std::vector<Fill> fills = recorded_fills();
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.back().colour, c.index % 2 == 0 ? 13 : 0) << "the pressed look";
    calc.cur_key = 0;
    run({press(EV_RIGHT_UP, c.index)});
    EXPECT_EQ(pressed_event, 0);
    EXPECT_EQ(calc.cur_key, button_table[static_cast<std::size_t>(c.index)].key);
  }
}

TEST_F(CalculatorTest, NoMenuForOtherButtonsNorForAPressNotTaken) {
  const std::vector<Step> cases[] = {
      {press(EV_RIGHT_DOWN, MEM)},
      {press(EV_LEFT_DOWN, MEM), press(EV_RIGHT_DOWN, 15)},  // RCL while MEM is held
      {at(EV_RIGHT_DOWN, GAP)},
  };
  for (const auto& steps : cases) {
    reset_calculator();
    recording::set_menu_choice(4);
    run(steps);
    EXPECT_EQ(count(recording::CALL_SHOW_MENU), 0u);
    EXPECT_EQ(calc.pending_key, 0);
  }
}

struct ChoiceCase {
  int index;
  int choice;
  const char* display;
};

// A choice from 1 to 10 stands for the digits 0 to 9.
const ChoiceCase CHOICE_CASES[] = {
    {15, 4, "42.00"},   // RCL register 3
    {1, 4, "3.14"},     // CON constant 3, pi
    {49, 5, "0.0000"},  // ACC 4
};

TEST(MenuStep, AChoiceCompletesTheOperationAndTheReleaseIsIgnored) {
  for (const ChoiceCase& c : CHOICE_CASES) {
    SCOPED_TRACE(::testing::Message() << "button " << c.index << " choice " << c.choice);
    reset_calculator();
    calc.memory_regs[3] = 42;
    recording::set_menu_choice(c.choice);
    run({press(EV_RIGHT_DOWN, c.index)});
    EXPECT_EQ(pressed_event, 0);
    EXPECT_EQ(calc.pending_key, 0);
    EXPECT_STREQ(shown_display(), c.display);
    // The button's face is back in its normal look.
    const std::vector<Fill> fills = recorded_fills();
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.back().colour, button_table[static_cast<std::size_t>(c.index)].colour);

    recording::clear_calls();
    calc.cur_key = 0;
    run({press(EV_RIGHT_UP, c.index)});
    EXPECT_EQ(calc.cur_key, 0) << "the release runs nothing";
    EXPECT_EQ(recording::call_count(), 0u);
  }
}

TEST(MenuStep, AMenuClosedWithoutAChoiceEndsThePressWithNothingDone) {
  for (const MenuCase& c : MENU_CASES) {
    SCOPED_TRACE(::testing::Message() << "button " << c.index);
    reset_calculator();
    recording::set_menu_choice(MENU_DISMISSED);
    run({press(EV_RIGHT_DOWN, c.index)});
    ASSERT_EQ(count(recording::CALL_SHOW_MENU), 1u);
    std::string label = button_table[static_cast<std::size_t>(c.index)].label;
    label.erase(label.find_last_not_of(' ') + 1);
    EXPECT_EQ(recording::menu_text(MENU_TITLE), label) << "the texts come before the menu";
    EXPECT_EQ(pressed_event, 0);
    EXPECT_EQ(calc.pending_key, 0);
    const std::vector<Fill> fills = recorded_fills();
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.back().colour, button_table[static_cast<std::size_t>(c.index)].colour)
        << "the normal look";

    recording::clear_calls();
    calc.cur_key = 0;
    run({press(EV_RIGHT_UP, c.index), key('7')});
    EXPECT_EQ(count(recording::CALL_FILL_RECT), 0u) << "the release runs nothing";
    EXPECT_STREQ(shown_display(), "7") << "no operation waits for a digit";
  }
}

// In the error state a right press offers no menu, and its release acts as
// a click has always acted.  (While ? waits: see help_test.cpp.)
TEST_F(CalculatorTest, NoMenuInTheErrorState) {
  constexpr int RCL = 15;
  recording::set_menu_choice(4);
  type_keys("1/0=");
  ASSERT_TRUE(calc.error_state);
  run({press(EV_RIGHT_DOWN, RCL)});
  EXPECT_EQ(count(recording::CALL_SHOW_MENU), 0u);
  EXPECT_EQ(count(recording::CALL_SET_MENU_TEXT), 0u);
  EXPECT_EQ(pressed_event, EV_RIGHT_DOWN);
  run({press(EV_RIGHT_UP, RCL)});
  EXPECT_TRUE(calc.error_state);
  EXPECT_EQ(calc.pending_key, 0);
}

// ---- Copying and pasting the display ----

constexpr Point ON_PANEL = {150, 10};

// The inverted box of "20.00": its cells end at x 297, two pixels either
// side, rows 3 to 17.
constexpr Fill COPY_BOX_INVERTED = {265, 3, 34, 15, COLOUR_BLACK};
constexpr Fill COPY_BOX_NORMAL = {265, 3, 34, 15, COLOUR_WHITE};

const Text display_text_in(int colour) { return {"20.00", 167, 15, WIN_MAIN, FONT_NORMAL, colour}; }

TEST_F(CalculatorTest, AClickOnThePanelCopiesTheDisplayAndShowsItInvertedUntilTheNextKey) {
  type_keys("2x10=");
  recording::clear_calls();
  run({at(EV_LEFT_DOWN, ON_PANEL), at(EV_LEFT_UP, ON_PANEL)});
  const auto copies = recorded_calls(recording::CALL_COPY_TO_SELECTIONS);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_STREQ(copies[0].text, "20.00");
  EXPECT_EQ(recorded_fills(), std::vector<Fill>{COPY_BOX_INVERTED});
  EXPECT_EQ(recorded_texts(), std::vector<Text>{display_text_in(COLOUR_WHITE)});
  EXPECT_EQ(register_window_shows(), 0u);

  // The next key first puts the normal look back, then acts.
  recording::clear_calls();
  type_keys("7");
  const std::vector<Fill> fills = recorded_fills();
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills[0], COPY_BOX_NORMAL);
  const std::vector<Text> texts = recorded_texts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], display_text_in(COLOUR_BLACK));
  EXPECT_STREQ(shown_display(), "7");

  // Only once: a later key draws no box.
  recording::clear_calls();
  type_keys("8");
  EXPECT_TRUE(recorded_fills().empty());
}

TEST_F(CalculatorTest, ARepaintAfterACopyDrawsTheNormalLookAndNeedsNoRestoring) {
  type_keys("2x10=");
  run({at(EV_LEFT_DOWN, ON_PANEL), event(EV_REPAINT)});
  recording::clear_calls();
  type_keys("7");
  for (const Fill& f : recorded_fills()) {
    EXPECT_NE(f, COPY_BOX_NORMAL);
  }
}

TEST_F(CalculatorTest, TheCopyKeyCopiesAndThePasteKeysAskForTheirSelections) {
  type_keys("2x10=");
  recording::clear_calls();
  handle_event(EV_COPY);
  const auto copies = recorded_calls(recording::CALL_COPY_TO_SELECTIONS);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_STREQ(copies[0].text, "20.00");

  recording::clear_calls();
  handle_event(EV_PASTE_CLIPBOARD);
  run({at(EV_MIDDLE_DOWN, ON_PANEL), at(EV_MIDDLE_UP, ON_PANEL)});
  const auto requests = recorded_calls(recording::CALL_REQUEST_PASTE);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].value, SELECTION_CLIPBOARD);
  EXPECT_EQ(requests[1].value, SELECTION_PRIMARY);
  // The paste key and the middle click ended the inverted look first.
  EXPECT_EQ(recorded_fills(), std::vector<Fill>{COPY_BOX_NORMAL});
  EXPECT_STREQ(shown_display(), "20.00");
}

TEST_F(CalculatorTest, PressesOutsideThePanelOrWhileBusyNeitherCopyNorPaste) {
  const std::vector<std::vector<Step>> cases = {
      {at(EV_LEFT_DOWN, {150, 30}), at(EV_LEFT_UP, {150, 30})},  // the line under the panel
      {at(EV_LEFT_DOWN, GAP), at(EV_LEFT_UP, GAP)},
      {at(EV_RIGHT_DOWN, ON_PANEL), at(EV_RIGHT_UP, ON_PANEL)},
      {press(EV_LEFT_DOWN, MEM), at(EV_MIDDLE_DOWN, ON_PANEL)},  // a press is held
  };
  for (const std::vector<Step>& steps : cases) {
    reset_calculator();
    run(steps);
    EXPECT_EQ(count(recording::CALL_COPY_TO_SELECTIONS), 0u);
    EXPECT_EQ(count(recording::CALL_REQUEST_PASTE), 0u);
  }
}

TEST_F(CalculatorTest, WhileAHelpTextIsShownCopyAndPasteDoNothing) {
  calc.pending_mode = '?';
  calc.help_key = 'M';
  draw_help_screen();
  recording::clear_calls();
  calc.cur_row = 0;
  calc.cur_column = 1;
  calc.cur_half = 1;  // MEM, whose help is shown
  handle_event(EV_COPY);
  handle_event(EV_PASTE_CLIPBOARD);
  run({at(EV_LEFT_DOWN, ON_PANEL)});
  EXPECT_EQ(recording::call_count(), 0u);
  // The press is the help text's click, as anywhere else.
  EXPECT_EQ(pressed_event, EV_LEFT_DOWN);
}

}  // namespace
}  // namespace abacor::testing
