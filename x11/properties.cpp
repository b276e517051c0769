// The atoms, and the properties by which desktops find and show the windows.
// ask_atoms asks for every atom among start-up's other questions
// (connection.cpp), and intern_atoms reads the answers.  set_desktop_properties
// and set_desktop_icon give a window what window managers, taskbars and
// launchers look for beyond the classic properties (windows.cpp): the class
// hint that window rules and StartupWMClass match, the machine and process,
// the name in UTF-8 and the icon as ARGB images.
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common.h"
#include "x11/images.h"
#include "x11/layer.h"
#include "x11/window.h"

namespace abacor::xlayer {

Atoms atoms = {};

namespace {

// The atoms' names, in AtomId order.
// clang-format off
constexpr std::array<const char*, ATOM_COUNT> ATOM_NAMES = {
    "WM_PROTOCOLS",      // ATOM_WM_PROTOCOLS
    "WM_DELETE_WINDOW",  // ATOM_WM_DELETE_WINDOW
    "WM_CHANGE_STATE",   // ATOM_WM_CHANGE_STATE
    "CLIPBOARD",         // ATOM_CLIPBOARD
    "TARGETS",           // ATOM_TARGETS
    "UTF8_STRING",       // ATOM_UTF8_STRING
    "TEXT",              // ATOM_TEXT
    "TIMESTAMP",         // ATOM_TIMESTAMP
    "_ABACOR_PASTE",     // ATOM_PASTE_PROPERTY
    "INCR",              // ATOM_INCR
    "_NET_WM_NAME",      // ATOM_NET_WM_NAME
    "_NET_WM_ICON",      // ATOM_NET_WM_ICON
    "_NET_WM_PID",       // ATOM_NET_WM_PID
    "_NET_WM_USER_TIME", // ATOM_NET_WM_USER_TIME
    "_NET_FRAME_EXTENTS", // ATOM_NET_FRAME_EXTENTS
};
// clang-format on
static_assert(ATOM_NAMES.back() != nullptr, "a name for every atom");

// The questions of ask_atoms, by ATOM_NAMES entry.
std::array<xcb_intern_atom_cookie_t, ATOM_NAMES.size()> atom_questions = {};

void set_text(Window w, Atom property, Atom type, const char* text) {
  XChangeProperty(connection.display, w, property, type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text),
                  static_cast<int>(std::strlen(text)));
}

}  // namespace

void ask_atoms() {
  xcb_connection_t* c = xcb();
  for (std::size_t i = 0; i < ATOM_NAMES.size(); ++i) {
    atom_questions[i] = xcb_intern_atom(
        c, 0, static_cast<std::uint16_t>(std::strlen(ATOM_NAMES[i])), ATOM_NAMES[i]);
  }
}

void intern_atoms() {
  xcb_connection_t* c = xcb();
  for (std::size_t i = 0; i < ATOM_NAMES.size(); ++i) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, atom_questions[i], nullptr);
    atoms.interned[i] = reply != nullptr ? reply->atom : 0;
    // The library allocated the answer; atoms are read once at start-up.
    std::free(reply);
  }
}

void set_desktop_properties(Window w) {
  Display* d = connection.display;
  char instance[TEXT_SIZE];
  instance_name(instance);
  char class_name[sizeof CLASS_NAME];
  copy_text(class_name, CLASS_NAME);
  XClassHint class_hint = {instance, class_name};
  // A name cut to the buffer need not be terminated, so the last byte is
  // kept for the terminator.
  char host[TEXT_SIZE] = {};
  gethostname(host, sizeof host - 1);
  const auto pid = static_cast<unsigned long>(getpid());

  XSetClassHint(d, w, &class_hint);
  set_text(w, XA_WM_CLIENT_MACHINE, XA_STRING, host);
  XChangeProperty(d, w, atom(ATOM_NET_WM_PID), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  set_text(w, atom(ATOM_NET_WM_NAME), atom(ATOM_UTF8_STRING), window_name(w));
}

const char* window_name(Window w) {
  if (w == windows.regs_window) {
    return REGISTER_WINDOW_NAME;
  }
  if (w == windows.bits_window) {
    return BITS_WINDOW_NAME;
  }
  if (w == windows.tape_window) {
    return TAPE_WINDOW_NAME;
  }
  return MAIN_WINDOW_NAME;
}

void set_desktop_icon(Window w) {
  XChangeProperty(connection.display, w, atom(ATOM_NET_WM_ICON), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(net_icon_words().data()),
                  static_cast<int>(net_icon_words().size()));
}

}  // namespace abacor::xlayer
