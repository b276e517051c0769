// The refresh: after every event the display compares what the windows show
// with what the state says and draws the difference, as update_bits does for
// the bit window.
//
// The engine only changes the state; this is the one place that turns a
// change into drawing.  Read refresh_display first: the window requests,
// then the main window (a help text, the whole calculator, or item by item),
// then the register, tape and bit windows.
#include <cstring>

#include "display/display.h"
#include "engine/calc.h"
#include "x11/window.h"

namespace abacor {

namespace {

// What the main window shows beyond the panel items' texts, which
// panel_items keeps.
struct MainPicture {
  bool drawn;         // drawn whole at least once
  bool help;          // a help text is up on it
  char help_key;      // whose help text
  bool key_captions;  // the buttons show key characters
  char fix_sci[5];    // the FIX/SCI button's caption
};

MainPicture picture = {};

// The FIX/SCI key, both of whose halves are drawn again when its caption
// changes.
constexpr int FIX_SCI_ROW = button_row(FIX_SCI_BUTTON);
constexpr int FIX_SCI_COLUMN = button_column(FIX_SCI_BUTTON);

// Returns whether the whole calculator is asked for.
bool carry_out_requests() {
  const int requests = calc.window_requests;
  calc.window_requests = 0;
  if ((requests & REQUEST_REGISTERS) != 0) {
    toggle_register_window();
  }
  if ((requests & REQUEST_ICONIFY) != 0) {
    iconify_main_window();
  }
  return (requests & REQUEST_REDRAW) != 0;
}

// The panel items, the digit buttons' colours and the FIX/SCI caption.
void update_panel_and_buttons(unsigned digits) {
  update_item(ITEM_OP, calc.op_text);
  draw_digit_buttons(digits);
  update_item(ITEM_BASE, BASE_NAMES[static_cast<std::size_t>(calc.base)]);
  update_item(ITEM_NUMTYPE, NUMTYPE_NAMES[static_cast<std::size_t>(calc.display_type)]);
  if (std::strcmp(picture.fix_sci, fix_sci_label) != 0) {
    // The upper half first: its fill paints over the lower button.
    draw_button(FIX_SCI_ROW, FIX_SCI_COLUMN, 0, LOOK_NORMAL);
    draw_button(FIX_SCI_ROW, FIX_SCI_COLUMN, 1, LOOK_NORMAL);
    copy_text(picture.fix_sci, fix_sci_label);
  }
  update_item(ITEM_DISPLAY, calc.display_text);
  update_item(ITEM_TRIG, TRIG_NAMES[static_cast<std::size_t>(calc.trig_type)]);
  update_item(ITEM_HYP, hyp_indicator());
  update_item(ITEM_INV, inv_indicator());
}

void refresh_main(bool redraw) {
  // While an operation waits for its key every register number looks
  // available.
  const unsigned digits = colour_digit_buttons(calc.pending_key != 0 ? BASE_DEC : calc.base);
  if (help_up()) {
    if (!picture.help || picture.help_key != calc.help_key) {
      draw_help_screen();
    }
    return;
  }
  // Nothing is drawn into the main window before its first repaint, which
  // draws all of it.
  if (!picture.drawn && !picture.help && !redraw) {
    return;
  }
  if (redraw || picture.help || !picture.drawn || picture.key_captions != calc.show_key_captions) {
    draw_calculator(0);
    return;
  }
  update_panel_and_buttons(digits);
}

}  // namespace

void note_calculator_drawn() {
  picture.drawn = true;
  picture.help = false;
  picture.key_captions = calc.show_key_captions;
  copy_text(picture.fix_sci, fix_sci_label);
}

void note_help_drawn() {
  picture.help = true;
  picture.help_key = calc.help_key;
}

void refresh_display() {
  refresh_main(carry_out_requests());
  if (registers_behind()) {
    draw_registers();
  }
  if (tape_behind()) {
    draw_tape();
  }
  update_bits();
}

}  // namespace abacor
