// The paper tape's window: a top-level window of its own beside the
// register window, hidden until Ctrl+P or the resource "Tape" shows it.
// What it shows is drawn from above (display/tape.cpp) through the common
// primitives, and the window is made and shown with the register and bit
// windows (windows.cpp); here are only its mouse buttons.
#include <X11/Xlib.h>

#include "x11/layer.h"
#include "x11/window.h"

namespace abacor::xlayer {

int tape_button_code(unsigned button) {
  switch (button) {
    case Button1:
      return EV_TAPE_COPY;
    case Button2:
      return EV_TAPE_ENTER;
    case Button4:
      return EV_TAPE_BACK;
    case Button5:
      return EV_TAPE_FORWARD;
    default:
      return EV_IGNORE;
  }
}

}  // namespace abacor::xlayer
