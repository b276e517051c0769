// The display panel: the seven items across the top of the main window, the
// drawing of the whole calculator, the captions on the button faces and the
// announcement of the register-choice menus.
//
// set_item is the only way an item changes.  It erases the old text by
// drawing it again in the background colour, so the stored text must always
// be what was last drawn at the item's place.  draw_calculator clears the
// window first, so its erases fall on background.
#include <algorithm>
#include <cstdio>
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

// The display value is drawn inverted from a copy to the next key or press.
bool copy_feedback_shown = false;

// The inverted box around the display value: the text's cells and two
// pixels either side, from just above the glyphs' top to the bottom of
// their descent.  The panel has nothing else in these rows.
constexpr int FEEDBACK_MARGIN = 2;
constexpr int FEEDBACK_TOP = 3;
constexpr int FEEDBACK_HEIGHT = 15;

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

// The box is filled, and the text drawn over it, in the given colours: black
// and white for the inverted look, white and black to put the normal look
// back over exactly the pixels the inverted one changed.
void draw_display_box(int background, int foreground) {
  const PanelItem& record = panel_items[ITEM_DISPLAY];
  const int x = display_x(record.text) + DISPLAY_SHIFT;
  const int width = static_cast<int>(std::strlen(record.text)) * char_width;
  const int left = std::max(0, x - FEEDBACK_MARGIN);
  const int right = std::min(MAIN_WIDTH, x + width + FEEDBACK_MARGIN);
  fill_rect(left, FEEDBACK_TOP, right - left, FEEDBACK_HEIGHT, background);
  draw_item(ITEM_DISPLAY, record, record.text, foreground);
}

}  // namespace

void set_item(int item, const char* text) {
  if (item < 0 || item >= ITEM_COUNT) {
    return;
  }
  PanelItem& record = panel_items[static_cast<std::size_t>(item)];
  draw_item(item, record, record.text, COLOUR_WHITE);
  // The text is first cut to what the item holds, so that the erase of the
  // next change falls exactly on what is drawn now.
  char shown[ITEM_TEXT_SIZE];
  copy_text(shown, text);
  draw_item(item, record, shown, COLOUR_BLACK);
  copy_text(record.text, shown);
}

void update_item(int item, const char* text) {
  if (item < 0 || item >= ITEM_COUNT) {
    return;
  }
  char shown[ITEM_TEXT_SIZE];
  copy_text(shown, text);
  if (std::strcmp(panel_items[static_cast<std::size_t>(item)].text, shown) == 0) {
    return;
  }
  // The inverted look would be drawn over; the normal one comes back first.
  if (item == ITEM_DISPLAY) {
    end_copy_feedback();
  }
  set_item(item, shown);
}

void show_copy_feedback() {
  draw_display_box(COLOUR_BLACK, COLOUR_WHITE);
  copy_feedback_shown = true;
}

void end_copy_feedback() {
  if (copy_feedback_shown) {
    draw_display_box(COLOUR_WHITE, COLOUR_BLACK);
    copy_feedback_shown = false;
  }
}

const char* hyp_indicator() { return calc.hyperbolic ? HYP_TEXT : BLANK_INDICATOR; }
const char* inv_indicator() { return calc.inverse ? INV_TEXT : BLANK_INDICATOR; }

void draw_calculator(int toggle_captions) {
  if (toggle_captions != 0) {
    calc.show_key_captions = !calc.show_key_captions;
  }
  // The whole window is drawn anew, the display in its normal look.
  copy_feedback_shown = false;

  // In colour the window's grey is the background between the keys and the
  // panel strip is white; in monochrome everything starts white.
  clear_window(WIN_MAIN, colour_display != 0 ? COLOUR_GREY : COLOUR_WHITE);
  if (colour_display != 0) {
    fill_rect(0, 0, MAIN_WIDTH, PANEL_HEIGHT, COLOUR_WHITE);
  }
  draw_line(0, PANEL_HEIGHT, MAIN_WIDTH, PANEL_HEIGHT);

  // Row by row, and within a key the upper half first: its fill covers the
  // lower button.
  for (int index = 0; index < SCREEN_BUTTONS; ++index) {
    draw_button(button_row(index), button_column(index), button_half(index), LOOK_NORMAL);
  }
  clear_current_button();

  // The window is clear: nothing is left to erase, so a full drawing's
  // shapes depend only on what it shows, never on what was shown before
  // (the layer resends only the tiles whose shapes differ).
  for (PanelItem& item : panel_items) {
    item.text[0] = '\0';
  }
  set_item(ITEM_BASE, BASE_NAMES[static_cast<std::size_t>(calc.base)]);
  set_item(ITEM_DISPLAY, calc.display_text);
  set_item(ITEM_NUMTYPE, NUMTYPE_NAMES[static_cast<std::size_t>(calc.display_type)]);
  set_item(ITEM_OP, calc.op_text);
  set_item(ITEM_TRIG, TRIG_NAMES[static_cast<std::size_t>(calc.trig_type)]);
  set_item(ITEM_HYP, hyp_indicator());
  set_item(ITEM_INV, inv_indicator());

  draw_registers();
  note_calculator_drawn();
}

const char* button_caption(int index) {
  static char caption[8];
  const ButtonDef& button = button_table[static_cast<std::size_t>(index)];
  if (!calc.show_key_captions) {
    copy_text(caption, button.label);
    return caption;
  }
  return key_caption(button.key);
}

const char* key_caption(char key) {
  static char caption[8];
  switch (key) {
    case KEY_BACKSPACE:
      copy_text(caption, "bsp ");
      break;
    case KEY_DEL:
      copy_text(caption, "del ");
      break;
    default:
      // A control key is ^ and its letter: ^e for Ctrl-E.
      if (key > 0 && key < ' ') {
        std::snprintf(caption, sizeof caption, "^%c  ", key + 96);
      } else {
        std::snprintf(caption, sizeof caption, "%c   ", key);
      }
      break;
  }
  return caption;
}

void create_menus() {
  // The layer is handed the menus in this fixed order: 6 comes before 5.
  constexpr std::array<int, 8> MENU_ORDER = {0, 1, 2, 3, 4, 6, 5, 7};
  for (int menu : MENU_ORDER) {
    create_menu(menu);
  }
}

}  // namespace abacor
