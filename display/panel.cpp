// The display panel: the seven items across the top of the main window.
//
// set_item is the only way an item changes.  It erases the old text by
// drawing it again in the background colour, so the stored text must always
// be what was last drawn at the item's place.
#include <cstring>

#include "display/display.h"
#include "engine/calc.h"
#include "x11/window.h"

namespace abacor {

// clang-format off
std::array<PanelItem, ITEM_COUNT> panel_items = {{
  // font         x    y   text
  {FONT_SMALL,    10,  27, ""},  // ITEM_BASE
  {FONT_NORMAL,   0,   15, ""},  // ITEM_DISPLAY (x computed)
  {FONT_SMALL,    59,  27, ""},  // ITEM_TRIG
  {FONT_SMALL,    108, 27, ""},  // ITEM_NUMTYPE
  {FONT_SMALL,    157, 27, ""},  // ITEM_HYP
  {FONT_SMALL,    206, 27, ""},  // ITEM_INV
  {FONT_SMALL,    255, 27, ""},  // ITEM_OP
}};
// clang-format on

namespace {

// The display item's text ends at the same place whatever its length.
int display_x(const char* text) {
  return DISPLAY_LEFT + (DISPLAY_FIELD - static_cast<int>(std::strlen(text))) * char_width;
}

void draw_item(int item, const PanelItem& record, const char* text, int colour) {
  if (item == ITEM_DISPLAY) {
    draw_display_text(display_x(text), record.y, record.font, colour, text);
  } else {
    draw_text(record.x, record.y, WIN_MAIN, record.font, colour, text);
  }
}

}  // namespace

void set_item(int item, const char* text) {
  if (item < 0 || item >= ITEM_COUNT) {
    return;
  }
  PanelItem& record = panel_items[static_cast<std::size_t>(item)];
  draw_item(item, record, record.text, 0);
  // The text is first cut to what the item holds, so that the erase of the
  // next change falls exactly on what is drawn now.
  char shown[ITEM_TEXT_SIZE];
  copy_text(shown, text);
  draw_item(item, record, shown, 13);
  copy_text(record.text, shown);
}

void draw_calculator(int) {}

const char* button_caption(int index) { return button_table[static_cast<std::size_t>(index)].label; }

void create_menus() {}

}  // namespace abacor
