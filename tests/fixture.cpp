// Test support (see fixture.h).
#include "tests/fixture.h"

#include "display/display.h"
#include "startup/startup.h"
#include "tests/recording_window.h"
#include "x11/window.h"

namespace abacor::testing {

// Rebuilds the global calculator state for a test and feeds it keys through handle_event, leaving
// the results to be read from calc and panel_items.
void reset_calculator(int accuracy, bool colour) {
  recording::reset(colour);
  hide_bit_window();
  calc = initial_calc_state();
  // Follows the assignment to calc, which would otherwise overwrite it.
  calc.accuracy = accuracy;
  for (PanelItem& item : panel_items) {
    item.text[0] = '\0';
  }
  init_calculator_state();
  clear_all();
  set_cursor(CURSOR_NORMAL);
  handle_event(EV_REPAINT);
  // Comes last, so a test's call count leaves out the drawing done by this reset.
  recording::clear_calls();
}

void type_keys(const char* keys) {
  for (const char* k = keys; *k != '\0'; ++k) {
    // The key travels in a global, so it must be set before each event.
    event_char = event_char_value(*k);
    handle_event(EV_KEY);
  }
}

// Points into panel_items, so copy the text to keep it past a later redraw.
const char* shown_display() { return panel_items[ITEM_DISPLAY].text; }
const char* shown_op() { return panel_items[ITEM_OP].text; }

}  // namespace abacor::testing
