// Copying and pasting through the X selections, as the inter-client
// conventions ask.  Read the Selection record first.  copy_to_selections
// takes PRIMARY and CLIPBOARD and keeps the text; answer_request converts it
// for another program; request_paste asks an owner for its text, and
// finish_paste reads the answer when its SelectionNotify comes through the
// ordinary loop, so nothing here waits for another program.  Only what the
// server itself says is believed where it matters, and whatever an answer
// puts in the paste property is taken away again (see finish_paste).
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "common.h"
#include "x11/layer.h"
#include "x11/window.h"

namespace abacor {

namespace xlayer {

namespace {

// Milliseconds on the monotonic clock.  (std::chrono's clock would link the
// C++ runtime, which the program otherwise does without: it costs start-up
// time and memory.)
long monotonic_ms() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000L + now.tv_nsec / 1000000L;
}

// An answer that takes longer is no longer awaited.
constexpr long PASTE_WAIT_MS = 2000;

struct Selection {
  char owned_text[TEXT_SIZE];  // the text copied last; every request gets it
  int owned_length;            // its length in bytes
  Time owned_time;             // when the selections were taken
  std::array<bool, 2> owned;   // by SelectionId: the selection is still ours
  Time input_time;             // the time of the last key or button event
  Atom paste_selection;        // the selection a paste awaits, None for none
  Atom paste_target;           // what it was asked for: UTF8_STRING, then STRING
  Time paste_time;             // the time it was asked with
  long paste_asked;            // when it was first asked for, in monotonic_ms
  bool paste_in_pieces;        // the owner is sending the awaited answer in pieces
};

Selection selections = {};

Atom selection_atom(int id) {
  return id == SELECTION_CLIPBOARD ? atom(ATOM_CLIPBOARD) : XA_PRIMARY;
}

// The SelectionId of a selection atom, or -1 for any other selections.
int selection_id(Atom a) {
  if (a == XA_PRIMARY) {
    return SELECTION_PRIMARY;
  }
  return a == atom(ATOM_CLIPBOARD) ? SELECTION_CLIPBOARD : -1;
}

// ---- Answering another program ----

// The two requests of an answer go to a window of another program, which
// may be gone by the time they arrive, or name an atom that does not exist.
// Their errors are dropped through their own cookies: for exactly these
// requests, so every other error still reaches Xlib's handler, and without
// waiting for the server.
void discard_errors(xcb_void_cookie_t request) { xcb_discard_reply(xcb(), request.sequence); }

void put_property(const XSelectionRequestEvent& request, Atom property, Atom type, int format,
                  const void* data, int count) {
  discard_errors(xcb_change_property_checked(
      xcb(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(request.requestor),
      static_cast<xcb_atom_t>(property), static_cast<xcb_atom_t>(type),
      static_cast<std::uint8_t>(format), static_cast<std::uint32_t>(count), data));
}

// The one answer every request gets: the property holding the conversion,
// or None for a refusal.
void send_notify(const XSelectionRequestEvent& request, Atom property) {
  // The server copies 32 bytes of event, more than the record has.
  union {
    xcb_selection_notify_event_t notify;
    char bytes[32];
  } event = {};
  event.notify.response_type = XCB_SELECTION_NOTIFY;
  event.notify.time = static_cast<xcb_timestamp_t>(request.time);
  event.notify.requestor = static_cast<xcb_window_t>(request.requestor);
  event.notify.selection = static_cast<xcb_atom_t>(request.selection);
  event.notify.target = static_cast<xcb_atom_t>(request.target);
  event.notify.property = static_cast<xcb_atom_t>(property);
  xcb_connection_t* c = xcb();
  discard_errors(xcb_send_event_checked(c, 0, static_cast<xcb_window_t>(request.requestor),
                                        XCB_EVENT_MASK_NO_EVENT, event.bytes));
  xcb_flush(c);
}

// X times are 32-bit and wrap around, so "not before" is a signed difference.
bool not_before(Time time, Time reference) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(time - reference)) >= 0;
}

// A request is answered only for a selection that is still ours, asked for
// with a time not before it was taken (CurrentTime is any time), and for a
// window that is not a root: no program takes a paste there, and writing a
// text into the root's properties on anyone's request would be a way to
// spoil them.
bool may_answer(const XSelectionRequestEvent& request) {
  const int id = selection_id(request.selection);
  return id >= 0 && selections.owned[static_cast<std::size_t>(id)] &&
         request.owner == windows.main_window &&
         request.requestor != RootWindow(connection.display, connection.screen) &&
         (request.time == CurrentTime || not_before(request.time, selections.owned_time));
}

// Puts the text in the form target asks for into property; false for a
// target that is not offered (MULTIPLE among them).
bool convert(const XSelectionRequestEvent& request, Atom property) {
  const Atom target = request.target;
  if (target == atom(ATOM_TARGETS)) {
    const std::array<std::uint32_t, 5> offered = {
        static_cast<std::uint32_t>(atom(ATOM_TARGETS)),
        static_cast<std::uint32_t>(atom(ATOM_UTF8_STRING)), static_cast<std::uint32_t>(XA_STRING),
        static_cast<std::uint32_t>(atom(ATOM_TEXT)),
        static_cast<std::uint32_t>(atom(ATOM_TIMESTAMP))};
    put_property(request, property, XA_ATOM, 32, offered.data(), static_cast<int>(offered.size()));
  } else if (target == atom(ATOM_TIMESTAMP)) {
    const auto time = static_cast<std::uint32_t>(selections.owned_time);
    put_property(request, property, XA_INTEGER, 32, &time, 1);
  } else if (target == atom(ATOM_UTF8_STRING)) {
    put_property(request, property, atom(ATOM_UTF8_STRING), 8, selections.owned_text,
                 selections.owned_length);
  } else if (target == XA_STRING || target == atom(ATOM_TEXT)) {
    // The display text is ASCII, which reads the same as Latin-1; TEXT
    // leaves the encoding to the owner, and STRING is the oldest one.
    put_property(request, property, XA_STRING, 8, selections.owned_text, selections.owned_length);
  } else {
    return false;
  }
  return true;
}

void answer_request(const XSelectionRequestEvent& request) {
  // A client of the oldest conventions names no property: the target's
  // name serves as one.
  const Atom property = request.property != None ? request.property : request.target;
  const bool converted = may_answer(request) && convert(request, property);
  send_notify(request, converted ? property : None);
}

// Only the server's own SelectionClear says that another program took a
// selection; one sent by a program would make the calculator refuse what the
// server still names it the owner of.
void drop_selection(const XSelectionClearEvent& clear) {
  const int id = selection_id(clear.selection);
  if (id >= 0 && clear.window == windows.main_window && clear.send_event == False) {
    selections.owned[static_cast<std::size_t>(id)] = false;
  }
}

// ---- Pasting ----

void ask_owner() {
  XConvertSelection(connection.display, selections.paste_selection, selections.paste_target,
                    atom(ATOM_PASTE_PROPERTY), windows.main_window, selections.paste_time);
}

// read_paste's result for an answer that comes in pieces.
constexpr int IN_PIECES = -2;

// The longest offer read: room for a number with a long run of blanks or
// new lines around it, as a spreadsheet or a terminal may add.  A longer
// offer is refused without being read.
constexpr long PASTE_READ_SIZE = 16L * 1024;

// The main window's paste property as XGetWindowProperty gives it: at most
// `units` 32-bit units, deleted when `erase` is set and all of it was read.
// The data, when there is any, is Xlib's, for XFree.
struct PropertyRead {
  int status;
  Atom type;
  int format;
  unsigned long count;
  unsigned long after;
  unsigned char* data;
};

PropertyRead read_paste_property(long units, bool erase) {
  PropertyRead r = {Success, None, 0, 0, 0, nullptr};
  r.status = XGetWindowProperty(connection.display, windows.main_window, atom(ATOM_PASTE_PROPERTY),
                                0, units, erase ? True : False, AnyPropertyType, &r.type, &r.format,
                                &r.count, &r.after, &r.data);
  return r;
}

// Moves the pasted text out of the main window's property into pasted_text
// and deletes the property; returns its length, -1 for an offer that is not
// text in 8-bit characters or does not fit, or IN_PIECES.  The blanks around
// the text are dropped first, so that only the number's own length is
// judged.
int read_paste() {
  // The length is counted in 32-bit units.  What is left after them is an
  // offer that does not fit.  Reading the whole deletes it; an offer in
  // pieces (INCR) is one number, and its deletion asks the owner for the
  // first piece.
  const PropertyRead r = read_paste_property(PASTE_READ_SIZE / 4, true);
  int length = -1;
  const bool text = r.type == atom(ATOM_UTF8_STRING) || r.type == XA_STRING;
  if (r.status == Success && r.data != nullptr && text && r.format == 8 && r.after == 0) {
    const unsigned char* begin = r.data;
    const unsigned char* end = r.data + r.count;
    while (begin < end && is_blank(static_cast<char>(*begin))) {
      ++begin;
    }
    while (end > begin && is_blank(static_cast<char>(end[-1]))) {
      --end;
    }
    const auto trimmed = static_cast<std::size_t>(end - begin);
    if (trimmed <= PASTE_SIZE) {
      std::memcpy(pasted_text, begin, trimmed);
      length = static_cast<int>(trimmed);
    }
  }
  // The property goes also when not all of it was read.
  if (r.status == Success && r.after > 0) {
    XDeleteProperty(connection.display, windows.main_window, atom(ATOM_PASTE_PROPERTY));
  }
  // Xlib allocated the data for this one answer.
  if (r.data != nullptr) {
    XFree(r.data);
  }
  return r.status == Success && r.type == atom(ATOM_INCR) ? IN_PIECES : length;
}

// A piece of an answer in pieces has arrived in the property.  It is only
// measured and deleted, which asks the owner for the next: the whole is
// longer than any paste the program takes.  The empty piece ends the
// transfer, and the paste is refused.
int follow_piece(const XPropertyEvent& event) {
  const Atom property = atom(ATOM_PASTE_PROPERTY);
  if (!selections.paste_in_pieces || event.window != windows.main_window ||
      event.atom != property || event.state != PropertyNewValue) {
    return EV_IGNORE;
  }
  // Nothing is read but the length that follows the first 0 units.
  const PropertyRead r = read_paste_property(0, false);
  if (r.data != nullptr) {
    XFree(r.data);
  }
  XDeleteProperty(connection.display, windows.main_window, property);
  if (r.status != Success || r.type == None || r.after > 0) {
    return EV_IGNORE;
  }
  selections.paste_in_pieces = false;
  selections.paste_selection = None;
  pasted_length = -1;
  return EV_PASTE;
}

// The answer to the paste now awaited, and no other: from the main window's
// request, in its property (or None, a refusal), for the selection and
// target asked for, with a time not before the request's.  An owner echoes
// the request's time; an answer with CurrentTime or an older time is
// another program's forgery or a late answer to an earlier request.
bool awaited(const XSelectionEvent& answer) {
  return selections.paste_selection != None && !selections.paste_in_pieces &&
         answer.requestor == windows.main_window &&
         answer.selection == selections.paste_selection &&
         answer.target == selections.paste_target &&
         (answer.property == atom(ATOM_PASTE_PROPERTY) || answer.property == None) &&
         not_before(answer.time, selections.paste_time);
}

// Other programs can send any event: a SelectionClear sent by a program is
// not the loss of a selection, and an answer counts only when it matches the
// request awaited.  After every paste the paste property is gone: an answer
// in pieces (INCR) is followed to its empty last piece and then refused, and
// a second answer's property is deleted unread.
int finish_paste(const XSelectionEvent& answer) {
  const bool ours = answer.property == atom(ATOM_PASTE_PROPERTY);
  if (!awaited(answer)) {
    // With no paste awaited, what an answer put in the property (a second
    // answer, say) is deleted unread; while one is awaited the property is
    // left to the awaited answer, which reads and deletes it.
    if (ours && selections.paste_selection == None && answer.requestor == windows.main_window) {
      XDeleteProperty(connection.display, windows.main_window, atom(ATOM_PASTE_PROPERTY));
    }
    return EV_IGNORE;
  }
  if (monotonic_ms() - selections.paste_asked > PASTE_WAIT_MS) {
    selections.paste_selection = None;
    if (ours) {
      XDeleteProperty(connection.display, windows.main_window, atom(ATOM_PASTE_PROPERTY));
    }
    return EV_IGNORE;
  }
  if (answer.property == None && selections.paste_target == atom(ATOM_UTF8_STRING)) {
    // An older owner may know only Latin-1 text.
    selections.paste_target = XA_STRING;
    ask_owner();
    return EV_IGNORE;
  }
  const int length = ours ? read_paste() : -1;
  if (length == IN_PIECES) {
    selections.paste_in_pieces = true;
    return EV_IGNORE;
  }
  selections.paste_selection = None;
  pasted_length = length;
  return EV_PASTE;
}

}  // namespace

void note_input_time(const XEvent& event) {
  // Another client's event, obeyed with allowSendEvents, may carry any time:
  // a time to come would make every later real request look stale.
  if (event.xany.send_event != False) {
    return;
  }
  switch (event.type) {
    case KeyPress:
    case KeyRelease:
      selections.input_time = event.xkey.time;
      break;
    case ButtonPress:
    case ButtonRelease:
      selections.input_time = event.xbutton.time;
      break;
    default:
      break;
  }
}

int handle_selection_event(const XEvent& event) {
  switch (event.type) {
    case SelectionRequest:
      answer_request(event.xselectionrequest);
      return EV_IGNORE;
    case SelectionClear:
      drop_selection(event.xselectionclear);
      return EV_IGNORE;
    case SelectionNotify:
      return finish_paste(event.xselection);
    case PropertyNotify:
      return follow_piece(event.xproperty);
    default:
      return EV_IGNORE;
  }
}

}  // namespace xlayer

void copy_to_selections(const char* text) {
  using namespace xlayer;
  copy_text(selections.owned_text, text);
  selections.owned_length = static_cast<int>(std::strlen(selections.owned_text));
  // The event's time, never CurrentTime: a request made before this moment
  // must not get the new text.
  selections.owned_time = selections.input_time;
  for (const int id : {SELECTION_PRIMARY, SELECTION_CLIPBOARD}) {
    XSetSelectionOwner(connection.display, selection_atom(id), windows.main_window,
                       selections.owned_time);
    selections.owned[static_cast<std::size_t>(id)] = true;
  }
}

void request_paste(int selection) {
  using namespace xlayer;
  // A newer paste replaces one still awaited, and one coming in pieces is
  // no longer followed.
  selections.paste_in_pieces = false;
  selections.paste_selection = selection_atom(selection);
  selections.paste_target = atom(ATOM_UTF8_STRING);
  selections.paste_time = selections.input_time;
  selections.paste_asked = monotonic_ms();
  ask_owner();
}

void ring_bell() { XBell(xlayer::connection.display, 0); }

}  // namespace abacor
