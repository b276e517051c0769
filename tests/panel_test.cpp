// The display panel over the recording layer: what draw_calculator draws and
// in which order, in colour and monochrome, the captions of the buttons and
// the announcement of the menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "display/display.h"
#include "tests/drawing_calls.h"
#include "tests/fixture.h"
#include "x11/window.h"

namespace abacor::testing {
namespace {

// What draw_button must have drawn for the button at index: four outline
// lines, a bordered fill in its face colour, and its caption unless greyed.
// Returns the position after the button's calls.
std::size_t expect_button_at(const std::vector<recording::Call>& calls, std::size_t at, int index,
                             bool colour) {
  SCOPED_TRACE(::testing::Message() << "button " << index);
  // Twelve buttons make a row and each even and odd pair shares a column, the even one above.
  // Index 27 gives row 2, column 1, lower half, so its corner is x = 49 + 15 = 64, y = 114 + 66 =
  // 180, and its size 34 by 21.
  const int row = index / 12;
  const int column = (index % 12) / 2;
  const bool upper = index % 2 == 0;
  const ButtonDef& button = button_table[static_cast<std::size_t>(index)];
  const int x = 49 * column + (upper ? 10 : 15);
  const int y = 57 * row + (upper ? 40 : 66);
  const int width = upper ? 44 : 34;
  const int height = upper ? 52 : 21;
  // In monochrome the table's colour is ignored: upper faces are 0 and lower ones 13.
  const int face = colour ? button.colour : (upper ? 0 : 13);

  // A table colour of 10 marks a greyed button. It is tested in monochrome too, where the face
  // doesn't show it but the caption is still left out.
  const bool captioned = button.colour != 10;
  const std::size_t count = captioned ? 7 : 6;
  // Checked before any indexing, so a short recording fails here instead of being read past its
  // end. Returning the size makes the later buttons fail the same way.
  if (calls.size() < at + count) {
    ADD_FAILURE() << "the calls end before the button";
    return calls.size();
  }
  const std::vector<recording::Call> lines(calls.begin() + static_cast<long>(at),
                                           calls.begin() + static_cast<long>(at) + 4);
  for (const recording::Call& line : lines) {
    EXPECT_EQ(line.kind, recording::CALL_DRAW_LINE);
  }
  EXPECT_EQ(drawn_sides(lines), rectangle_sides(x, y, x + width, y + height));
  EXPECT_EQ(calls[at + 4].kind, recording::CALL_FILL_RECT);
  // The border is a fill in colour 0 that the face then covers, except for a ring one pixel wide.
  // An upper button of 44 by 52 gets fills of 42 by 50 and 40 by 48, and the reverse order would
  // hide the face.
  EXPECT_EQ(as_fill(calls[at + 4]), (Fill{x + 1, y + 1, width - 2, height - 2, 0}));
  EXPECT_EQ(calls[at + 5].kind, recording::CALL_FILL_RECT);
  EXPECT_EQ(as_fill(calls[at + 5]), (Fill{x + 2, y + 2, width - 4, height - 4, face}));
  if (captioned) {
    EXPECT_TRUE(is_text(calls[at + 6]));
    EXPECT_EQ(std::string(calls[at + 6].text), button_caption(index));
  }
  return at + count;
}

struct WindowCase {
  bool colour;
  int background;
};

const WindowCase WINDOW_CASES[] = {{true, 10}, {false, 0}};

TEST(DrawCalculator, PaintsWindowButtonsItemsAndRegistersInOrder) {
  for (const WindowCase& c : WINDOW_CASES) {
    SCOPED_TRACE(c.colour ? "colour" : "monochrome");
    reset_calculator(DEFAULT_ACCURACY, c.colour);
    grey_digit_buttons(BASE_OCT);  // greyed digits are drawn without caption
    calc.hyperbolic = true;
    registers_visible = true;
    copy_text(calc.op_text, "+   ");
    // Setting up may record calls of its own; dropping them makes position 0 the first call of the
    // redraw.
    recording::clear_calls();

    draw_calculator(0);
    const std::vector<recording::Call> calls = recorded_calls();
    ASSERT_FALSE(recording::overflowed());

    // The window, the white panel strip in colour only, the line under it.
    std::size_t at = 0;
    // Three is the longer of the two openings: clear, strip and line in colour, clear and line in
    // monochrome.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[at].kind, recording::CALL_CLEAR_WINDOW);
    EXPECT_EQ(calls[at].window, WIN_MAIN);
    EXPECT_EQ(calls[at].colour, c.background);
    ++at;
    if (c.colour) {
      EXPECT_EQ(calls[at].kind, recording::CALL_FILL_RECT);
      EXPECT_EQ(as_fill(calls[at]), (Fill{0, 0, 309, 30, 0}));
      ++at;
    }
    EXPECT_EQ(calls[at].kind, recording::CALL_DRAW_LINE);
    EXPECT_EQ(as_segment(calls[at]), (Segment{0, 30, 309, 30}));
    ++at;

    // The 72 buttons, by index: row by row, upper before lower.
    for (int index = 0; index < SCREEN_BUTTONS; ++index) {
      // Each button's end is the next one's start, so one call too many or too few shifts all that
      // follows.
      at = expect_button_at(calls, at, index, c.colour);
    }
    EXPECT_GE(current_button(), SCREEN_BUTTONS) << "no button is current after a full redraw";

    // The items, each erased and drawn, in their order.
    const std::vector<Text> items = {
        {"DEC", 10, 27, WIN_MAIN, FONT_SMALL, 13},
        {calc.display_text,
         DISPLAY_LEFT + (32 - static_cast<int>(std::strlen(calc.display_text))) * 6, 15, WIN_MAIN,
         FONT_NORMAL, 13},
        {"FIX", 108, 27, WIN_MAIN, FONT_SMALL, 13},
        {"+   ", 255, 27, WIN_MAIN, FONT_SMALL, 13},
        {"DEG", 59, 27, WIN_MAIN, FONT_SMALL, 13},
        {"HYP ", 157, 27, WIN_MAIN, FONT_SMALL, 13},
        {"    ", 206, 27, WIN_MAIN, FONT_SMALL, 13},
    };
    // An item takes two calls, even when its text is four blanks. The display text is
    // right-aligned in 32 places of 6 pixels: "0.00" starts (32 - 4) * 6 = 168 pixels after
    // DISPLAY_LEFT.
    for (const Text& item : items) {
      ASSERT_GE(calls.size(), at + 2);
      EXPECT_EQ(as_text(calls[at]).colour, 0) << "erase before " << item;
      EXPECT_EQ(as_text(calls[at + 1]), item);
      at += 2;
    }

    // Then the register window, title and ten lines.
    ASSERT_EQ(calls.size(), at + 12);
    EXPECT_EQ(calls[at].kind, recording::CALL_CLEAR_WINDOW);
    EXPECT_EQ(calls[at].window, WIN_REGS);
  }
}

TEST_F(CalculatorTest, DrawCalculatorShowsTheDisplayItemThroughTheShiftedPrimitive) {
  draw_calculator(0);
  const auto shifted = recorded_calls(recording::CALL_DRAW_DISPLAY_TEXT);
  // The first of the two calls is the erase, the second the text itself.
  ASSERT_EQ(shifted.size(), 2u);
  EXPECT_EQ(std::string(shifted[1].text), calc.display_text);
}

TEST_F(CalculatorTest, ReleaseAfterAFullRedrawDoesNothing) {
  // The press is written straight into the state. The redraw then leaves no button current, so the
  // release only clears pressed_event and doesn't open the register window.
  calc.cur_row = 0;
  calc.cur_column = 1;
  calc.cur_half = 1;  // MEM
  pressed_event = EV_LEFT_DOWN;
  draw_calculator(0);
  recording::clear_calls();
  handle_event(EV_LEFT_UP);
  EXPECT_EQ(pressed_event, 0);
  EXPECT_EQ(recording::call_count(), 0u);
  EXPECT_FALSE(registers_visible);
}

TEST_F(CalculatorTest, OnlyANonZeroFlagFlipsTheKeyCaptions) {
  // The flag 1 turns the captions on in the first round and off in the second; the 0 after it must
  // keep either state.
  const bool expected_after[] = {true, false};
  for (bool expected : expected_after) {
    draw_calculator(1);
    EXPECT_EQ(calc.show_key_captions, expected);
    draw_calculator(0);
    EXPECT_EQ(calc.show_key_captions, expected);
  }
}

TEST_F(CalculatorTest, DrawCalculatorWithTheFlagDrawsTheKeyCaptions) {
  draw_calculator(1);
  std::vector<std::string> drawn;
  for (const Text& t : recorded_texts()) {
    drawn.push_back(t.text);
  }
  // Both captions belong to button 27, so finding one without the other shows a replacement, not
  // an addition.
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "^s  "), drawn.end());
  EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "SIN "), drawn.end());
}

struct CaptionCase {
  int index;
  bool key_captions;
  const char* caption;
};

// Captions are padded to four characters. Button 27 changes with the mode, while 29 reads the same
// in both.
const CaptionCase CAPTION_CASES[] = {
    {27, false, "SIN "}, {10, false, "SCI "}, {29, false, "7   "}, {30, false, "10^x"},
    {27, true, "^s  "},  {23, true, "bsp "},  {22, true, "del "},  {29, true, "7   "},
    {10, true, "^n  "},  {39, true, "^c  "},  {64, true, "^d  "},  {0, true, "^e  "},
    {11, true, "^f  "},  {68, true, "^g  "},  {66, true, "^r  "},  {51, true, "^t  "},
    {1, true, "#   "},   {24, true, "|   "},  {20, true, "%   "},  {71, true, "+   "},
};

TEST_F(CalculatorTest, ButtonCaptionIsTheLabelOrTheKey) {
  for (const CaptionCase& c : CAPTION_CASES) {
    calc.show_key_captions = c.key_captions;
    EXPECT_STREQ(button_caption(c.index), c.caption) << "button " << c.index;
  }
}

TEST_F(CalculatorTest, ButtonCaptionFollowsTheFixSciLabel) {
  // The caption has to come from this changeable text, not from a fixed label in the table.
  copy_text(fix_sci_label, "FIX ");
  EXPECT_STREQ(button_caption(FIX_SCI_BUTTON), "FIX ");
}

TEST_F(CalculatorTest, CreateMenusAnnouncesTheEightMenusInTheLayersOrder) {
  create_menus();
  std::vector<int> menus;
  for (const recording::Call& c : recorded_calls(recording::CALL_CREATE_MENU)) {
    menus.push_back(c.value);
  }
  // Comparing whole vectors checks the count and the order together; 6 comes before 5.
  EXPECT_EQ(menus, (std::vector<int>{0, 1, 2, 3, 4, 6, 5, 7}));
}

}  // namespace
}  // namespace abacor::testing
