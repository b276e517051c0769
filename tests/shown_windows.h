// The fake window layers' view of the screen, shared by the recording layer
// and the headless driver: with no window manager or other program to unmap
// a window, a window is on the screen exactly when the program last showed
// it.
#pragma once

#include "display/display.h"
#include "x11/window.h"

namespace abacor {

inline bool shown_by_program(int window) {
  switch (window) {
    case WIN_REGS:
      return registers_visible;
    case WIN_BITS:
      return bit_window_shown();
    case WIN_TAPE:
      return tape_visible;
    default:
      return true;
  }
}

}  // namespace abacor
