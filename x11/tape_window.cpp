// The paper tape's window: a top-level window of its own beside the
// register window, hidden until Ctrl+P or the resource "Tape" shows it.
// What it shows is drawn from above (display/tape.cpp) through the common
// primitives and shown through show_window; here are only its making and
// its mouse buttons.
#include <X11/Xlib.h>

#include "x11/layer.h"
#include "x11/window.h"

namespace abacor::xlayer {

void make_tape_window() {
  windows.tape_window =
      make_companion_window(windows.tape_x, windows.regs_y, TAPE_WIDTH, TAPE_HEIGHT);
  // Its properties are given when it is first shown (windows.cpp).
  windows.tape_described = false;
}

int tape_button_code(unsigned button) {
  switch (button) {
    case Button1:
      return EV_TAPE_COPY;
    case Button2:
      return EV_TAPE_ENTER;
    case Button4:
      return EV_TAPE_BACK;
    case Button5:
      return EV_TAPE_ON;
    default:
      return EV_IGNORE;
  }
}

}  // namespace abacor::xlayer
