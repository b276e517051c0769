// The button panel over the recording layer: the boxes and captions a button
// is drawn with, the face repainted on press and release, the hit test of a
// press and the digit colours per base.
#include <gtest/gtest.h>

#include "display/display.h"
#include "tests/drawing_calls.h"
#include "tests/fixture.h"
#include "x11/window.h"

namespace abacor::testing {
namespace {

// Draws the button at index the way the rows below ask, with the calls of
// the fixture's start-up forgotten first.
void draw_alone(int index, int look, bool colour, bool key_captions) {
  reset_calculator(DEFAULT_ACCURACY, colour);
  calc.show_key_captions = key_captions;
  draw_button(index / 12, (index % 12) / 2, index % 2, look);
}

struct BoxCase {
  int index;
  bool colour;
  int x1, y1, x2, y2;  // the frame (upper) or the outline (lower)
  Fill border;         // the bordered fill: the white rim, then the face
  Fill face;
};

// clang-format off
const BoxCase BOX_CASES[] = {
  // index colour  frame or outline         border                    face
  {0,   true,   10,  40,  54,  92,  {11,  41,  42, 50, 0}, {12,  42,  40, 48, 6}},   // EXCH
  {28,  true,   108, 154, 152, 206, {109, 155, 42, 50, 0}, {110, 156, 40, 48, 2}},   // e^x
  {28,  false,  108, 154, 152, 206, {109, 155, 42, 50, 0}, {110, 156, 40, 48, 0}},
  {29,  true,   113, 180, 147, 201, {114, 181, 32, 19, 0}, {115, 182, 30, 17, 9}},   // 7
  {29,  false,  113, 180, 147, 201, {114, 181, 32, 19, 0}, {115, 182, 30, 17, 13}},
  {23,  true,   260, 123, 294, 144, {261, 124, 32, 19, 0}, {262, 125, 30, 17, 5}},   // bsp
  {71,  true,   260, 351, 294, 372, {261, 352, 32, 19, 0}, {262, 353, 30, 17, 12}},  // +
};
// clang-format on

TEST(ButtonBoxes, FrameThenBorderedFillInTheButtonsColour) {
  for (const BoxCase& c : BOX_CASES) {
    SCOPED_TRACE(::testing::Message() << "button " << c.index << (c.colour ? " colour" : " mono"));
    draw_alone(c.index, LOOK_NORMAL, c.colour, false);
    const auto calls = recorded_calls();
    ASSERT_GE(calls.size(), 6u);
    const std::vector<recording::Call> lines(calls.begin(), calls.begin() + 4);
    for (const recording::Call& line : lines) {
      EXPECT_EQ(line.kind, recording::CALL_DRAW_LINE);
    }
    EXPECT_EQ(drawn_sides(lines), rectangle_sides(c.x1, c.y1, c.x2, c.y2));
    EXPECT_EQ(recorded_fills(), (std::vector<Fill>{c.border, c.face}));
  }
}

struct CaptionCase {
  int index;
  bool colour;
  bool key_captions;
  int look;
  Text caption;
};

// clang-format off
const CaptionCase CAPTION_CASES[] = {
  // index colour keys   look          caption   x    y    window    font         colour
  {0,   true,  false, LOOK_NORMAL,  {"EXCH", 15,  58,  WIN_MAIN, FONT_NORMAL, 13}},  // no blank
  {28,  true,  false, LOOK_NORMAL,  {"e^x ", 117, 172, WIN_MAIN, FONT_NORMAL, 13}},  // one blank
  {40,  true,  false, LOOK_NORMAL,  {"ln  ", 122, 229, WIN_MAIN, FONT_NORMAL, 13}},  // two
  {29,  true,  false, LOOK_NORMAL,  {"7   ", 124, 198, WIN_MAIN, FONT_BIG,    13}},  // three: big, lower
  {20,  true,  false, LOOK_NORMAL,  {"%   ", 222, 119, WIN_MAIN, FONT_BIG,    13}},  // upper one-char
  {23,  true,  false, LOOK_NORMAL,  {"bsp ", 264, 137, WIN_MAIN, FONT_NORMAL, 13}},
  {28,  false, false, LOOK_NORMAL,  {"e^x ", 117, 172, WIN_MAIN, FONT_NORMAL, 13}},  // mono upper
  {29,  false, false, LOOK_NORMAL,  {"7   ", 124, 198, WIN_MAIN, FONT_BIG,    0}},   // mono lower
  {28,  true,  false, LOOK_PRESSED, {"e^x ", 117, 172, WIN_MAIN, FONT_NORMAL, 0}},
  {29,  true,  false, LOOK_PRESSED, {"7   ", 124, 198, WIN_MAIN, FONT_BIG,    13}},
  {29,  false, false, LOOK_PRESSED, {"7   ", 124, 198, WIN_MAIN, FONT_BIG,    13}},
  {27,  true,  true,  LOOK_NORMAL,  {"^s  ", 73,  194, WIN_MAIN, FONT_NORMAL, 13}},  // SIN
  {23,  true,  true,  LOOK_NORMAL,  {"bsp ", 264, 137, WIN_MAIN, FONT_NORMAL, 13}},
  {22,  true,  true,  LOOK_NORMAL,  {"del ", 264, 115, WIN_MAIN, FONT_NORMAL, 13}},  // clr
  {29,  true,  true,  LOOK_NORMAL,  {"7   ", 124, 198, WIN_MAIN, FONT_BIG,    13}},
  {10,  true,  true,  LOOK_NORMAL,  {"^n  ", 269, 58,  WIN_MAIN, FONT_NORMAL, 13}},  // FIX/SCI
  {35,  true,  true,  LOOK_NORMAL,  {"x   ", 271, 198, WIN_MAIN, FONT_BIG,    13}},  // X
};
// clang-format on

TEST(ButtonCaptions, PlacedByTheirBlanksInTheirFontAndColour) {
  for (const CaptionCase& c : CAPTION_CASES) {
    SCOPED_TRACE(::testing::Message() << "button " << c.index << (c.colour ? " colour" : " mono")
                                      << (c.key_captions ? " keys" : "") << " look " << c.look);
    draw_alone(c.index, c.look, c.colour, c.key_captions);
    EXPECT_EQ(recorded_texts(), std::vector<Text>{c.caption});
  }
}

TEST(ButtonCaptions, AGreyedButtonIsABoxWithoutCaption) {
  for (bool colour : {true, false}) {
    reset_calculator(DEFAULT_ACCURACY, colour);
    grey_digit_buttons(BASE_BIN);
    recording::clear_calls();
    draw_button(2, 2, 1, LOOK_NORMAL);  // the 7
    EXPECT_TRUE(recorded_texts().empty());
    const std::vector<Fill> fills = recorded_fills();
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[1].colour, colour ? 10 : 13);
  }
}

struct FaceCase {
  int index;
  bool colour;
  int look;
  std::vector<Fill> fills;
  int caption_colour;
};

// The faces of e^x (upper, colour 2) and 7 (lower, colour 9) in their key.
const FaceCase FACE_CASES[] = {
    {28, true, LOOK_NORMAL, {{114, 159, 32, 19, 2}}, 13},
    {28, true, LOOK_PRESSED, {{114, 159, 32, 19, 13}}, 0},
    {28, false, LOOK_NORMAL, {{114, 159, 32, 19, 0}}, 13},
    {28, false, LOOK_PRESSED, {{114, 159, 32, 19, 13}}, 0},
    {29, true, LOOK_NORMAL, {{114, 181, 32, 19, 0}, {115, 182, 30, 17, 9}}, 13},
    {29, true, LOOK_PRESSED, {{114, 181, 32, 19, 0}, {115, 182, 30, 17, 0}}, 13},
    {29, false, LOOK_NORMAL, {{114, 181, 32, 19, 0}, {115, 182, 30, 17, 13}}, 0},
    {29, false, LOOK_PRESSED, {{114, 181, 32, 19, 0}, {115, 182, 30, 17, 0}}, 13},
};

TEST(ButtonFace, RepaintsTheLabelAreaThenTheCaption) {
  for (const FaceCase& c : FACE_CASES) {
    SCOPED_TRACE(::testing::Message()
                 << "button " << c.index << (c.colour ? " colour" : " mono") << " look " << c.look);
    reset_calculator(DEFAULT_ACCURACY, c.colour);
    draw_button_face(2, 2, c.index % 2, c.look);
    EXPECT_TRUE(recorded_calls(recording::CALL_DRAW_LINE).empty());
    EXPECT_EQ(recorded_fills(), c.fills);
    const std::vector<Text> texts = recorded_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].colour, c.caption_colour);
    // The caption comes last, over the fill.
    EXPECT_TRUE(is_text(recorded_calls().back()));
  }
}

TEST_F(CalculatorTest, ButtonFaceIsNotDrawnUnderAHelpText) {
  calc.pending_mode = '?';
  draw_button_face(2, 2, 1, LOOK_PRESSED);
  EXPECT_EQ(recording::call_count(), 0u);
}

struct PressCase {
  int x, y;
  int hit;  // the button index, or -1 for none
};

// Around the key in row 1, column 1, whose frame runs from (59, 97) to
// (103, 149), with EXCH/CON's key to its left.
// clang-format off
const PressCase PRESS_CASES[] = {
  {59,  110, -1},  // on the left frame line
  {60,  110, 14},  // one pixel inside: the upper button &16
  {103, 110, -1},  // on the right frame line
  {102, 110, 14},
  {80,  97,  -1},  // on the top frame line
  {80,  98,  14},
  {80,  149, -1},  // on the bottom frame line
  {80,  148, 15},  // the lower button RCL
  {80,  122, 14},  // 25 pixels below the top
  {80,  123, 15},  // 26 pixels below the top
  {56,  110, -1},  // in the gap after the first column
  {80,  151, -1},  // in the gap under the row
  {5,   5,   -1},  // the display panel
  {11,  41,  0},   // the grid's first pixel
  {298, 376, 71},  // and its last
};
// clang-format on

TEST(LocatePress, HitsInsideTheFrameLinesOnly) {
  for (const PressCase& c : PRESS_CASES) {
    SCOPED_TRACE(::testing::Message() << "press at " << c.x << ", " << c.y);
    reset_calculator();
    pointer_x = c.x;
    pointer_y = c.y;
    locate_press(EV_LEFT_DOWN);
    if (c.hit < 0) {
      EXPECT_GE(current_button(), SCREEN_BUTTONS);
      EXPECT_EQ(pressed_event, 0);
      EXPECT_EQ(recording::call_count(), 0u);
      continue;
    }
    EXPECT_EQ(current_button(), c.hit);
    EXPECT_EQ(pressed_event, EV_LEFT_DOWN);
    // The pressed face of the button hit, and no other drawing.
    const int x = 49 * ((c.hit % 12) / 2) + 16;
    const int y = 57 * (c.hit / 12) + 45 + 22 * (c.hit % 2);
    const std::vector<Fill> pressed =
        c.hit % 2 == 0 ? std::vector<Fill>{{x, y, 32, 19, 13}}
                       : std::vector<Fill>{{x, y, 32, 19, 0}, {x + 1, y + 1, 30, 17, 0}};
    EXPECT_EQ(recorded_fills(), pressed);
    EXPECT_EQ(recorded_texts().size(), 1u);
  }
}

TEST_F(CalculatorTest, LocatePressIgnoresASecondPressAndMakesNoHitTestUnderHelp) {
  const int before = current_button();
  pointer_x = 80;
  pointer_y = 110;
  pressed_event = EV_MIDDLE_DOWN;
  locate_press(EV_LEFT_DOWN);
  EXPECT_EQ(pressed_event, EV_MIDDLE_DOWN);
  EXPECT_EQ(current_button(), before);
  EXPECT_EQ(recording::call_count(), 0u);

  pressed_event = 0;
  calc.pending_mode = '?';
  calc.cur_row = 0;
  calc.cur_column = 1;
  calc.cur_half = 1;
  locate_press(EV_RIGHT_DOWN);
  EXPECT_EQ(pressed_event, EV_RIGHT_DOWN);
  EXPECT_EQ(current_button(), 3);
  EXPECT_EQ(recording::call_count(), 0u);
}

struct GreyCase {
  int base;
  const char* colours;  // for the digits 0..f: 9 or 8 while valid, - greyed
};

const GreyCase GREY_CASES[] = {
    {BASE_BIN, "99--------------"},
    {BASE_OCT, "99999999--------"},
    {BASE_DEC, "9999999999------"},
    {BASE_HEX, "9999999999888888"},
};

TEST(GreyDigitButtons, ColoursAndRedrawsTheSixteenDigitsForTheBase) {
  for (const GreyCase& c : GREY_CASES) {
    SCOPED_TRACE(::testing::Message() << "base " << c.base);
    reset_calculator();
    grey_digit_buttons(c.base);
    std::vector<int> faces;
    std::vector<std::string> captions;
    for (int d = 0; d < 16; ++d) {
      const int j = find_button(DIGIT_CHARS[d]);
      ASSERT_GE(j, 0);
      const int colour = c.colours[d] == '-' ? 10 : c.colours[d] - '0';
      EXPECT_EQ(button_table[static_cast<std::size_t>(j)].colour, colour) << "digit " << d;
      faces.push_back(colour);
      if (colour != 10) {
        captions.push_back(button_table[static_cast<std::size_t>(j)].label);
      }
    }
    // One lower box per digit, in digit order, each in the digit's colour;
    // captions only on the valid digits.
    const std::vector<Fill> fills = recorded_fills();
    ASSERT_EQ(fills.size(), 32u);
    for (std::size_t d = 0; d < 16; ++d) {
      EXPECT_EQ(fills[2 * d + 1].colour, faces[d]) << "digit " << d;
    }
    std::vector<std::string> drawn;
    for (const Text& t : recorded_texts()) {
      drawn.push_back(t.text);
    }
    EXPECT_EQ(drawn, captions);
    EXPECT_EQ(recorded_calls(recording::CALL_DRAW_LINE).size(), 16u * 4u);
  }
}

TEST_F(CalculatorTest, StartUpLeavesTheDecimalDigitsUsable) {
  EXPECT_EQ(button_table[static_cast<std::size_t>(find_button('9'))].colour, 9);
  EXPECT_EQ(button_table[static_cast<std::size_t>(find_button('a'))].colour, 10);
}

}  // namespace
}  // namespace abacor::testing
