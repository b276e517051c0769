// The button panel (not yet written).
#include "display/display.h"
#include "engine/calc.h"
#include "x11/window.h"

namespace abacor {

void draw_button(int, int, int, int) {}
void draw_label(int, int, int, int) {}
void draw_button_face(int, int, int, int) {}
void locate_press(int) {}
void grey_digit_buttons(int) {}
void redraw_calculator() { draw_calculator(0); }

}  // namespace abacor
