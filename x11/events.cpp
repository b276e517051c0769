// Event translation: X events become the event codes of x11/window.h.
//
// get_next_event takes exposures before anything else and folds every
// exposure queued at that moment into at most one repaint of each window;
// the register window is repainted here, the main window's repaint is
// handed on as EV_REPAINT.  Everything else is one switch on the event type;
// keys are translated in keys.cpp and the selections' events handled in
// selection.cpp.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "display/display.h"
#include "engine/calc.h"
#include "x11/layer.h"
#include "x11/scale.h"
#include "x11/window.h"

namespace abacor {

int event_char = 0;
int pointer_x = 0;
int pointer_y = 0;

namespace xlayer {

LastPress last_press = {};

}  // namespace xlayer

namespace {

struct CurrentEvent {
  XEvent event;  // the one event record, reused by every call
};

CurrentEvent current = {};

// The exposed rectangles are not used: a repaint redraws the whole window.
int process_expose() {
  using namespace xlayer;
  bool main_exposed = false;
  bool regs_exposed = false;
  do {
    const XExposeEvent& expose = current.event.xexpose;
    if (expose.count == 0) {
      main_exposed = main_exposed || expose.window == windows.main_window;
      regs_exposed = regs_exposed || expose.window == windows.regs_window;
    }
  } while (XCheckMaskEvent(connection.display, ExposureMask, &current.event) != 0);
  if (regs_exposed && calc.registers_visible) {
    draw_registers();
  }
  return main_exposed ? EV_REPAINT : EV_IGNORE;
}

// The layers above locate in scale-1 coordinates.
void record_pointer(int x, int y) {
  pointer_x = xlayer::unscaled(x);
  pointer_y = xlayer::unscaled(y);
}

int button_code(unsigned button, int left, int middle, int right) {
  switch (button) {
    case Button1:
      return left;
    case Button2:
      return middle;
    case Button3:
      return right;
    default:
      return EV_IGNORE;
  }
}

int translate() {
  using namespace xlayer;
  XEvent& e = current.event;
  note_input_time(e);
  switch (e.type) {
    case KeyPress: {
      record_pointer(e.xkey.x, e.xkey.y);
      char text[1] = {0};
      KeySym sym = NoSymbol;
      XLookupString(&e.xkey, text, sizeof text, &sym, nullptr);
      return translate_key(sym, e.xkey.state, text[0]);
    }
    case ButtonPress:
      record_pointer(e.xbutton.x, e.xbutton.y);
      last_press = {e.xbutton.x_root, e.xbutton.y_root, e.xbutton.button};
      return button_code(e.xbutton.button, EV_LEFT_DOWN, EV_MIDDLE_DOWN, EV_RIGHT_DOWN);
    case ButtonRelease:
      record_pointer(e.xbutton.x, e.xbutton.y);
      return button_code(e.xbutton.button, EV_LEFT_UP, EV_MIDDLE_UP, EV_RIGHT_UP);
    case EnterNotify:
      return EV_ENTER;
    case LeaveNotify:
      return EV_LEAVE;
    case Expose:
      return process_expose();
    case SelectionRequest:
    case SelectionClear:
    case SelectionNotify:
      return handle_selection_event(e);
    case ClientMessage:
      if (e.xclient.message_type == windows.wm_protocols &&
          static_cast<Atom>(e.xclient.data.l[0]) == windows.wm_delete_window) {
        close_window(e.xclient.window);
      }
      return EV_IGNORE;
    default:
      return EV_IGNORE;
  }
}

}  // namespace

int get_next_event() {
  Display* d = xlayer::connection.display;
  if (XCheckMaskEvent(d, ExposureMask, &current.event) == 0) {
    XNextEvent(d, &current.event);
  }
  return translate();
}

}  // namespace abacor
