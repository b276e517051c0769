// Event translation: X events become the event codes of x11/window.h.
//
// get_next_event takes exposures before anything else and folds every
// exposure queued at that moment into at most one repaint of each window,
// handed on as a code each: the register, tape and bit windows' first, then
// the main window's EV_REPAINT.  Everything else is one switch on the event
// type; keys are translated in keys.cpp and the selections' events handled in
// selection.cpp.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "x11/layer.h"
#include "x11/scale.h"
#include "x11/window.h"

// Xlib's interface for extensions, for XESetWireToEvent; last, because it
// defines min and max as macros, which the standard headers must not meet.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace abacor {

namespace xlayer {

LastPress last_press = {};

}  // namespace xlayer

namespace {

struct CurrentEvent {
  XEvent event;  // the one event record, reused by every call
};

// The exposures read but not yet served.  Only the last exposure of a series
// (count 0) counts; the exposed rectangles are not used, since a repaint
// redraws the whole window.
struct Exposures {
  bool main;                                    // a series of the main window has ended
  bool registers;                               // a series of the register window has ended
  bool bits;                                    // a series of the bit window has ended
  bool tape;                                    // a series of the tape window has ended
  Bool (*convert)(Display*, XEvent*, xEvent*);  // Xlib's own conversion of an exposure
};

// The main window's latest size from the server, taken as Xlib reads it:
// the exposures that follow a resize are then served at the new size.
struct Resize {
  bool pending;  // a ConfigureNotify of the main window came since the last look
  int width;     // its size
  int height;
  Bool (*convert)(Display*, XEvent*, xEvent*);  // Xlib's own conversion of the event
};

// A window the server has said was destroyed.  Until the program has
// forgotten it, it may still draw into it; after that, the requests up to
// the last one sent then may fail, and once the server has answered past
// that one no error can name the window any more and the slot is free.
struct GoneWindow {
  Window window;
  unsigned long last_request;  // NOT_FORGOTTEN until the program forgot the window
};
constexpr unsigned long NOT_FORGOTTEN = ~0UL;

// The windows the server has said were destroyed.  The program has at most
// five windows at once, and forgets each one as the event is translated, so
// that the slots are never all taken by windows that may still be named.
struct GoneWindows {
  std::array<GoneWindow, 16> slots;
  Bool (*convert)(Display*, XEvent*, xEvent*);  // Xlib's own conversion of the event
  // Xlib's own handling of BadWindow and BadDrawable, for errors that are
  // not dropped.
  std::array<Bool (*)(Display*, XErrorEvent*, xError*), 2> errors;
};

// Xlib's own conversions of the input events, by event type.
struct Input {
  std::array<Bool (*)(Display*, XEvent*, xEvent*), LASTEvent> convert;
  bool allow_sent;  // the resource allowSendEvents: other clients' input is obeyed
};

CurrentEvent current = {};
Exposures exposures = {};
Resize resize = {};
GoneWindows gone = {};
Input input = {};
bool keyboard_known = false;  // Xlib has the keyboard's map

// The exposures are folded as Xlib reads them from the connection, so they
// never wait in Xlib's queue: that is what lets each event be taken in
// constant time.  Searching the queue for an exposure before every event, as
// XCheckMaskEvent does, costs the length of the queue each time, and a paste
// or a flood of keys makes it long.  A loop of its own, such as the menu's,
// finds every other event in Xlib's queue as before, and leaves these
// exposures to the main loop.
//
// Xlib calls this for every exposure it reads, before the event would join
// its queue; returning False keeps it out of the queue (the way Xlib's
// extension hooks fold many events into one).  Exposures of other windows
// are queued as usual.  It runs inside Xlib, so it calls no Xlib function
// but the conversion.
Bool fold_exposure(Display* d, XEvent* event, xEvent* wire) {
  using namespace xlayer;
  if (exposures.convert(d, event, wire) == False) {
    return False;
  }
  const XExposeEvent& expose = event->xexpose;
  const std::array<std::pair<Window, bool*>, 4> flags = {
      {{windows.main_window, &exposures.main},
       {windows.regs_window, &exposures.registers},
       {windows.bits_window, &exposures.bits},
       {windows.tape_window, &exposures.tape}}};
  for (const auto& [window, waiting] : flags) {
    if (window != 0 && expose.window == window) {
      *waiting = *waiting || expose.count == 0;
      return False;
    }
  }
  return True;
}

// Xlib calls this for every ConfigureNotify it reads; the main window's
// are kept out of the queue, its last size noted.
Bool note_configure(Display* d, XEvent* event, xEvent* wire) {
  if (resize.convert(d, event, wire) == False) {
    return False;
  }
  const XConfigureEvent& configure = event->xconfigure;
  if (configure.window != xlayer::windows.main_window) {
    return True;
  }
  resize.pending = true;
  resize.width = configure.width;
  resize.height = configure.height;
  return False;
}

// A new size of the main window is drawn at the factor that fits it.  The
// window has no bit gravity, so the server exposes all of it after the
// ConfigureNotify: that exposure is the one repaint.
void take_resize() {
  using namespace xlayer;
  if (!resize.pending) {
    return;
  }
  resize.pending = false;
  if (resize.width == windows.main_width && resize.height == windows.main_height) {
    return;
  }
  resize_main(resize.width, resize.height);
}

// The destruction of one of the program's windows by another program is
// noted the same way: requests already sent to that window fail on their
// way, and their errors, which arrive after the news, are dropped
// (drop_gone_window_error).  The event itself is queued as usual, and
// translated into the code that hides the window.
//
// Xlib calls this for every DestroyNotify it reads.  The program asks for
// those of its own windows only, so every one the server sent is noted and
// queued; one that another client sent says nothing and is dropped.
Bool note_destroyed(Display* d, XEvent* event, xEvent* wire) {
  if (gone.convert(d, event, wire) == False || event->xany.send_event != False) {
    return False;
  }
  // A free slot, else the one whose window was forgotten longest ago.
  const unsigned long answered = LastKnownRequestProcessed(d);
  GoneWindow* slot = gone.slots.data();
  for (GoneWindow& g : gone.slots) {
    if (g.window == 0 || (g.last_request != NOT_FORGOTTEN && g.last_request <= answered)) {
      slot = &g;
      break;
    }
    if (g.last_request < slot->last_request) {
      slot = &g;
    }
  }
  *slot = {event->xdestroywindow.window, NOT_FORGOTTEN};
  return True;
}

// Events that another client sent (send_event) are weighed here too, where
// every loop's events pass: input only with the resource allowSendEvents,
// destructions and maps never.
//
// Xlib calls this for every key, button and pointer event it reads: another
// client's are dropped unless allowSendEvents is on.  XTEST's are real.
Bool filter_input(Display* d, XEvent* event, xEvent* wire) {
  const int type = wire->u.u.type & 0x7f;
  if (input.convert[static_cast<std::size_t>(type)](d, event, wire) == False) {
    return False;
  }
  return event->xany.send_event == False || input.allow_sent ? True : False;
}

// Xlib calls this for every MapNotify and UnmapNotify it reads; the
// companion windows' are noted (windows.cpp), and all are queued.
std::array<Bool (*)(Display*, XEvent*, xEvent*), 2> convert_map = {};
Bool note_mapping(Display* d, XEvent* event, xEvent* wire) {
  const bool mapped = (wire->u.u.type & 0x7f) == MapNotify;
  if (convert_map[mapped ? 0 : 1](d, event, wire) == False) {
    return False;
  }
  if (event->xany.send_event == False) {
    xlayer::note_companion_mapping(mapped ? event->xmap.window : event->xunmap.window, mapped,
                                   event->xany.serial);
  }
  return True;
}

// Xlib calls this for every BadWindow and BadDrawable before its error
// handler; False drops the error.  Only errors that name a window the server
// has said is gone, for a request sent before the program forgot it, are
// dropped: any other still ends the program through Xlib's handler, as a
// fault must.
Bool drop_gone_window_error(Display* d, XErrorEvent* error, xError* wire) {
  const auto named = [&](const GoneWindow& g) {
    return g.window != 0 && g.window == error->resourceid && error->serial <= g.last_request;
  };
  if (std::ranges::any_of(gone.slots, named)) {
    return False;
  }
  const std::size_t which = error->error_code == BadWindow ? 0 : 1;
  return gone.errors[which](d, error, wire);
}

bool exposures_waiting() {
  return exposures.main || exposures.registers || exposures.bits || exposures.tape;
}

// One waiting repaint, in a fixed order: the register, tape and bit windows,
// then the main window.
int process_expose() {
  const std::array<std::pair<bool*, int>, 4> order = {{{&exposures.registers, EV_REPAINT_REGS},
                                                       {&exposures.tape, EV_REPAINT_TAPE},
                                                       {&exposures.bits, EV_REPAINT_BITS},
                                                       {&exposures.main, EV_REPAINT}}};
  for (const auto& [waiting, code] : order) {
    if (*waiting) {
      *waiting = false;
      return code;
    }
  }
  return EV_IGNORE;
}

// Xlib fetches the keyboard's map on the first key it looks up, a round trip
// that would delay that key.  This makes the lookup once the first frame is
// shown and nothing is waiting, so that it is done before the user types.
bool learn_keyboard() {
  if (keyboard_known || !xlayer::face_shown()) {
    return false;
  }
  keyboard_known = true;
  XKeyEvent key = {};
  key.type = KeyPress;
  key.display = xlayer::connection.display;
  int min_keycode = 0;
  int max_keycode = 0;
  XDisplayKeycodes(key.display, &min_keycode, &max_keycode);
  key.keycode = static_cast<unsigned>(min_keycode);
  char text[1] = {0};
  KeySym sym = NoSymbol;
  XLookupString(&key, text, sizeof text, &sym, nullptr);
  return true;
}

// A key press in the current group and in the first: the group is in bits
// 13 and 14 of the state that the keyboard extension reports.
xlayer::KeyLook look_up_key(const XKeyEvent& key) {
  xlayer::KeyLook look;
  XKeyEvent copy = key;
  char text[1] = {0};
  KeySym sym = NoSymbol;
  XLookupString(&copy, text, sizeof text, &sym, nullptr);
  look.symbol = sym;
  look.text = text[0];
  look.first_symbol = sym;
  look.first_text = text[0];
  constexpr unsigned GROUP_BITS = 3U << 13U;
  if ((key.state & GROUP_BITS) != 0) {
    copy.state = key.state & ~GROUP_BITS;
    text[0] = 0;
    sym = NoSymbol;
    XLookupString(&copy, text, sizeof text, &sym, nullptr);
    look.first_symbol = sym;
    look.first_text = text[0];
  }
  return look;
}

// Blocks until the connection has something to read.
void wait_for_input(Display* d) {
  pollfd fd = {ConnectionNumber(d), POLLIN, 0};
  while (poll(&fd, 1, -1) < 0 && errno == EINTR) {
  }
}

// The layers above locate in scale-1 coordinates, the main window's from
// the face's corner.
void record_pointer(Window window, int x, int y) {
  using namespace xlayer;
  const bool main = window == windows.main_window;
  pointer_x = unscaled(x - (main ? windows.origin_x : 0));
  pointer_y = unscaled(y - (main ? windows.origin_y : 0));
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
      // A key acts wherever it was typed; only the main window's pointer
      // position means anything to the layers above.
      if (e.xkey.window == windows.main_window) {
        record_pointer(e.xkey.window, e.xkey.x, e.xkey.y);
      }
      return translate_key(look_up_key(e.xkey), e.xkey.state);
    }
    case ButtonPress:
      record_pointer(e.xbutton.window, e.xbutton.x, e.xbutton.y);
      if (e.xbutton.window == windows.bits_window) {
        return e.xbutton.button == Button1 ? EV_BITS_DOWN : EV_IGNORE;
      }
      if (e.xbutton.window == windows.tape_window) {
        return tape_button_code(e.xbutton.button);
      }
      last_press = {e.xbutton.x_root, e.xbutton.y_root, e.xbutton.button,
                    e.xbutton.send_event != 0};
      return button_code(e.xbutton.button, EV_LEFT_DOWN, EV_MIDDLE_DOWN, EV_RIGHT_DOWN);
    case ButtonRelease:
      record_pointer(e.xbutton.window, e.xbutton.x, e.xbutton.y);
      if (e.xbutton.window == windows.bits_window) {
        return e.xbutton.button == Button1 ? EV_BITS_UP : EV_IGNORE;
      }
      return button_code(e.xbutton.button, EV_LEFT_UP, EV_MIDDLE_UP, EV_RIGHT_UP);
    case EnterNotify:
      if (e.xcrossing.window == windows.tape_window) {
        return EV_TAPE_POINTER_IN;
      }
      return EV_ENTER;
    case LeaveNotify:
      if (e.xcrossing.window == windows.tape_window) {
        return EV_TAPE_POINTER_OUT;
      }
      return EV_LEAVE;
    case SelectionRequest:
    case SelectionClear:
    case SelectionNotify:
    case PropertyNotify:
      return handle_selection_event(e);
    case MappingNotify:
      // A new keyboard layout (setxkbmap) or a changed key: the keys are
      // looked up in the new map from now on.
      XRefreshKeyboardMapping(&e.xmapping);
      return EV_IGNORE;
    case DestroyNotify:
      return window_destroyed(e.xdestroywindow.window);
    case ClientMessage:
      // The conventions define the close request in 32-bit items only.
      if (e.xclient.message_type == atom(ATOM_WM_PROTOCOLS) && e.xclient.format == 32 &&
          static_cast<Atom>(e.xclient.data.l[0]) == atom(ATOM_WM_DELETE_WINDOW)) {
        return close_window(e.xclient.window);
      }
      return EV_IGNORE;
    default:
      return EV_IGNORE;
  }
}

}  // namespace

namespace xlayer {

void fold_exposures() {
  exposures.convert = XESetWireToEvent(connection.display, Expose, fold_exposure);
  resize.convert = XESetWireToEvent(connection.display, ConfigureNotify, note_configure);
}

void watch_windows() {
  Display* d = connection.display;
  gone.convert = XESetWireToEvent(d, DestroyNotify, note_destroyed);
  gone.errors[0] = XESetWireToError(d, BadWindow, drop_gone_window_error);
  gone.errors[1] = XESetWireToError(d, BadDrawable, drop_gone_window_error);
  input.allow_sent = resource_on("allowSendEvents");
  for (const int type : {KeyPress, KeyRelease, ButtonPress, ButtonRelease, MotionNotify}) {
    input.convert[static_cast<std::size_t>(type)] = XESetWireToEvent(d, type, filter_input);
  }
  convert_map[0] = XESetWireToEvent(d, MapNotify, note_mapping);
  convert_map[1] = XESetWireToEvent(d, UnmapNotify, note_mapping);
}

bool window_gone(Window window) {
  return window != 0 &&
         std::ranges::any_of(gone.slots, [&](const GoneWindow& g) { return g.window == window; });
}

void window_forgotten(Window window) {
  for (GoneWindow& g : gone.slots) {
    if (g.window == window && g.last_request == NOT_FORGOTTEN) {
      g.last_request = NextRequest(connection.display) - 1;
    }
  }
}

}  // namespace xlayer

// Each pass costs the same whatever the queue holds: a repaint that closes,
// a look at two flags, and Xlib's queue is read at its head.  The connection
// is read only when Xlib has nothing queued; what it brings is in Xlib's
// queue at once and its exposures in the flags.
int get_next_event() {
  Display* d = xlayer::connection.display;
  for (;;) {
    xlayer::close_frame();
    take_resize();
    if (exposures_waiting()) {
      return process_expose();
    }
    if (XEventsQueued(d, QueuedAlready) > 0) {
      XNextEvent(d, &current.event);
      return translate();
    }
    // Nothing is queued: send what is buffered, take in what has arrived, and
    // wait when nothing has.  What arrives may be exposures only, which leave
    // the queue empty, and learning the keyboard may queue events: in each
    // case look again before waiting.  The icons go after the keyboard's map,
    // whose answer a first key would otherwise wait for.
    if (XPending(d) > 0 || exposures_waiting() || resize.pending || learn_keyboard() ||
        xlayer::send_icons()) {
      continue;
    }
    wait_for_input(d);
  }
}

}  // namespace abacor
