// The paper tape's window: a top-level window of its own beside the
// register window, hidden until Ctrl+P or the resource "Tape" shows it;
// and the resources "Tape" and "Keep".
// What it shows is drawn from above (display/tape.cpp) through the common
// primitives; here are only its making, its mapping and its mouse buttons.
#include <X11/Xlib.h>
#include <strings.h>

#include "display/display.h"
#include "startup/startup.h"
#include "x11/layer.h"
#include "x11/scale.h"
#include "x11/window.h"

namespace abacor {

namespace xlayer {

namespace {

constexpr int BORDER_WIDTH = 2;

}  // namespace

void create_tape_window(int x, int y) {
  Display* d = connection.display;
  windows.tape_window = XCreateSimpleWindow(
      d, RootWindow(d, connection.screen), x, y, static_cast<unsigned>(scaled(TAPE_WIDTH)),
      static_cast<unsigned>(scaled(TAPE_HEIGHT)), static_cast<unsigned>(scaled(BORDER_WIDTH)),
      connection.black_pixel, connection.white_pixel);
}

namespace {

// A resource of the program's name that is on, true or yes, in any case.
bool resource_is_on(const char* name) {
  const char* value = XGetDefault(connection.display, program_name, name);
  return value != nullptr && (strcasecmp(value, "on") == 0 || strcasecmp(value, "true") == 0 ||
                              strcasecmp(value, "yes") == 0);
}

}  // namespace

bool tape_wanted() { return resource_is_on("Tape"); }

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

}  // namespace xlayer

int keep_wanted() { return xlayer::resource_is_on("Keep") ? 1 : 0; }

void show_tape_window(int shown) {
  using namespace xlayer;
  if (shown != 0) {
    XMapWindow(connection.display, windows.tape_window);
  } else {
    XUnmapWindow(connection.display, windows.tape_window);
  }
}

}  // namespace abacor
