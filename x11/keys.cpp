// Key translation: a looked-up key press becomes an event code.  Most keys
// are their character, as XLookupString gives it.  A few are known by their
// key symbol instead: the keypad's digits and point whatever the NumLock
// state and the layout, Escape as clr's key, the main keyboard's comma as the
// point with DecimalComma, and the copy and paste keys, Ctrl+B, Ctrl+Z,
// Ctrl+Y and Ctrl+P as codes of their own.  A key is also looked up in the
// keyboard's first group (Latin in every common layout), for the layers above
// to fall back on under a non-Latin one.  The button table does not change.
#include <X11/Sunkeysym.h>
#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>

#include "common.h"
#include "x11/layer.h"
#include "x11/window.h"

namespace abacor::xlayer {

namespace {

struct SymbolKey {
  KeySym symbol;  // the key symbol of the press
  char key;       // the button key it gives
};

// The keypad's keys with NumLock off; with NumLock on they are KP_0 to KP_9,
// which give their characters already, and the decimal key.  That key is
// KP_Decimal or, in many layouts (the German one among them), KP_Separator,
// which gives a comma: both enter the point.  The operator keys of the
// keypad give their characters in both states.
// clang-format off
constexpr std::array<SymbolKey, 14> SYMBOL_KEYS = {{
  // symbol         key
  {XK_KP_Insert,    '0'},
  {XK_KP_End,       '1'},
  {XK_KP_Down,      '2'},
  {XK_KP_Next,      '3'},
  {XK_KP_Left,      '4'},
  {XK_KP_Begin,     '5'},
  {XK_KP_Right,     '6'},
  {XK_KP_Home,      '7'},
  {XK_KP_Up,        '8'},
  {XK_KP_Prior,     '9'},
  {XK_KP_Delete,    '.'},
  {XK_KP_Decimal,   '.'},
  {XK_KP_Separator, '.'},
  {XK_Escape,       KEY_DEL},  // clr
}};
// clang-format on

// Ctrl+Insert copies and Shift+Insert pastes, as in many X programs, and
// Ctrl+Shift+C copies and Ctrl+V (or Ctrl+Shift+V) pastes, as in terminals;
// Ctrl+C alone stays the key of its button.  The dedicated keys of some
// keyboards copy and paste without a modifier.
int copy_paste_code(KeySym symbol, unsigned state) {
  const bool control = (state & ControlMask) != 0;
  const bool shift = (state & ShiftMask) != 0;
  switch (symbol) {
    case XK_c:
    case XK_C:
      return control && shift ? EV_COPY : EV_IGNORE;
    case XK_v:
    case XK_V:
      return control ? EV_PASTE_CLIPBOARD : EV_IGNORE;
    case XK_Insert:
      if (control && !shift) {
        return EV_COPY;
      }
      if (shift && !control) {
        return EV_PASTE_CLIPBOARD;
      }
      return EV_IGNORE;
    case XF86XK_Copy:
    case SunXK_Copy:
      return EV_COPY;
    case XF86XK_Paste:
    case SunXK_Paste:
      return EV_PASTE_CLIPBOARD;
    default:
      return EV_IGNORE;
  }
}

// Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo, Ctrl+P shows or hides the
// tape.  No button has these keys.
int history_code(KeySym symbol, unsigned state) {
  if ((state & ControlMask) == 0) {
    return EV_IGNORE;
  }
  const bool shift = (state & ShiftMask) != 0;
  switch (symbol) {
    case XK_z:
    case XK_Z:
      return shift ? EV_REDO : EV_UNDO;
    case XK_y:
    case XK_Y:
      return EV_REDO;
    case XK_p:
    case XK_P:
      return EV_TAPE_TOGGLE;
    default:
      return EV_IGNORE;
  }
}

// The button key that a key symbol and its character give.
char key_of(KeySym symbol, char text) {
  if (symbol == XK_comma) {
    return decimal_comma ? '.' : ',';
  }
  for (const SymbolKey& k : SYMBOL_KEYS) {
    if (k.symbol == symbol) {
      return k.key;
    }
  }
  return text;
}

}  // namespace

int translate_key(const KeyLook& look, unsigned state) {
  if (look.symbol == XK_Shift_L || look.symbol == XK_Shift_R) {
    return EV_IGNORE;
  }
  for (const KeySym symbol : {look.symbol, look.first_symbol}) {
    for (const int code : {copy_paste_code(symbol, state), history_code(symbol, state)}) {
      if (code != EV_IGNORE) {
        return code;
      }
    }
  }
  // Ctrl+B, which no button has, shows or hides the bit window.
  if (look.text == ctrl('B') || look.first_text == ctrl('B')) {
    return EV_BITS;
  }
  event_char = event_char_value(key_of(look.symbol, look.text));
  event_first_char = event_char_value(key_of(look.first_symbol, look.first_text));
  return EV_KEY;
}

}  // namespace abacor::xlayer
