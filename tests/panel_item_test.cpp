// set_item over the recording layer: each change erases the old text where
// it was drawn and draws the new one, the display item right-aligned and
// through the shifted primitive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "tests/drawing_calls.h"
#include "tests/fixture.h"
#include "x11/window.h"

namespace abacor::testing {
namespace {

// The x at which the display item's text starts, before the layer's shift.
int display_x(const std::string& text) { return 5 + (32 - static_cast<int>(text.size())) * 6; }

// Both texts end at the same pixel, since each character is 6 wide in a field of 32: "0.00" starts
// at 5 + 28 * 6 = 173 and "123.45" at 5 + 26 * 6 = 161, and both end at 197. Colour 0 marks the
// erase and 13 the drawing.
TEST_F(CalculatorTest, TheDisplayItemIsErasedAndDrawnRightAligned) {
  set_item(ITEM_DISPLAY, "0.00");
  // Drops the calls of the first set_item, so that exactly one erase and one draw remain to be
  // counted.
  recording::clear_calls();
  set_item(ITEM_DISPLAY, "123.45");

  const std::vector<recording::Call> calls = recorded_calls();
  ASSERT_EQ(calls.size(), 2u);
  for (const recording::Call& c : calls) {
    EXPECT_EQ(c.kind, recording::CALL_DRAW_DISPLAY_TEXT) << "only the display item is shifted";
  }
  EXPECT_EQ(as_text(calls[0]), (Text{"0.00", 5 + 28 * 6, 15, WIN_MAIN, FONT_NORMAL, 0}));
  EXPECT_EQ(as_text(calls[1]), (Text{"123.45", 5 + 26 * 6, 15, WIN_MAIN, FONT_NORMAL, 13}));
  EXPECT_STREQ(shown_display(), "123.45");
}

TEST_F(CalculatorTest, TheIndicatorItemsChangeInPlace) {
  struct Case {
    int item;
    int x;
  };
  // The fields lie 49 pixels apart, the same step as the button columns.
  const Case cases[] = {{ITEM_BASE, 10}, {ITEM_TRIG, 59}, {ITEM_NUMTYPE, 108},
                        {ITEM_HYP, 157}, {ITEM_INV, 206}, {ITEM_OP, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    set_item(c.item, "old");
    recording::clear_calls();
    // The new text is one character longer than the old one, so the erase must use the stored
    // "old", while x stays at the left edge of the field whatever the length.
    set_item(c.item, "new ");
    const std::vector<recording::Call> calls = recorded_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, recording::CALL_DRAW_TEXT);
    EXPECT_EQ(as_text(calls[0]), (Text{"old", c.x, 27, WIN_MAIN, FONT_SMALL, 0}));
    EXPECT_EQ(as_text(calls[1]), (Text{"new ", c.x, 27, WIN_MAIN, FONT_SMALL, 13}));
    EXPECT_STREQ(panel_items[static_cast<std::size_t>(c.item)].text, "new ");
  }
}

// Runs through growing, shrinking and empty texts. An empty text still gives two calls, drawn at 5
// + 32 * 6 = 197, the right end of the field.
TEST_F(CalculatorTest, EachEraseFallsWhereTheTextBeforeWasDrawn) {
  const char* texts[] = {"7", "78", "0.00", "div: OVERFLOW error", "", "1.00e-05"};
  // Taken from the panel itself, so the first erase is checked against whatever the fixture left
  // on display.
  std::string before = shown_display();
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    recording::clear_calls();
    set_item(ITEM_DISPLAY, text);
    const std::vector<Text> drawn = recorded_texts();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], (Text{before, display_x(before), 15, WIN_MAIN, FONT_NORMAL, 0}));
    EXPECT_EQ(drawn[1], (Text{text, display_x(text), 15, WIN_MAIN, FONT_NORMAL, 13}));
    before = text;
  }
}

// set_item does not skip an unchanged text: it still erases and draws, at the same x.
TEST_F(CalculatorTest, SettingTheSameTextRedrawsItInPlace) {
  set_item(ITEM_OP, "+   ");
  recording::clear_calls();
  set_item(ITEM_OP, "+   ");
  const std::vector<Text> drawn = recorded_texts();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].x, drawn[1].x);
  EXPECT_EQ(drawn[0].text, drawn[1].text);
  EXPECT_EQ(drawn[0].colour, 0);
  EXPECT_EQ(drawn[1].colour, 13);
}

TEST_F(CalculatorTest, ALongDisplayTextStartsLeftOfTheField) {
  // A FIX value with 37 integer digits, wider than the 32-character field.
  const std::string wide(37, '9');
  set_item(ITEM_DISPLAY, wide.c_str());
  const std::vector<Text> drawn = recorded_texts();
  ASSERT_EQ(drawn.size(), 2u);
  // The start is not clamped to the field: 32 - 37 = -5 characters gives x = -25, and the text
  // still ends at 197.
  EXPECT_EQ(drawn[1].x, 5 - 5 * 6);
  EXPECT_EQ(drawn[1].text, wide);
}

TEST_F(CalculatorTest, ATextLongerThanTheItemIsCutAndErasedAsDrawn) {
  const std::string long_text(100, '1');
  set_item(ITEM_DISPLAY, long_text.c_str());
  // One place of the item's buffer goes to the terminating NUL.
  const std::string kept(ITEM_TEXT_SIZE - 1, '1');
  EXPECT_EQ(std::string(shown_display()), kept);
  recording::clear_calls();
  set_item(ITEM_DISPLAY, "2");
  const std::vector<recording::Call> calls = recorded_calls();
  ASSERT_EQ(calls.size(), 2u);
  // The erase position must come from the length that was kept; counting all 100 characters would
  // put it further left than the text was drawn.
  EXPECT_EQ(calls[0].x, display_x(kept));
}

// Tests the nearest invalid number on either side of the table; neither may reach the drawing
// layer.
TEST_F(CalculatorTest, AnItemNumberOutsideTheTableDrawsNothing) {
  set_item(-1, "x");
  set_item(ITEM_COUNT, "x");
  EXPECT_EQ(recording::call_count(), 0u);
}

}  // namespace
}  // namespace abacor::testing
