// The calculator engine: its one state record, the button table and the
// dispatch through which every button, typed key and replayed key runs.
//
// The engine changes the state and draws nothing; after each event the
// display draws what changed (display/refresh.cpp).  Of the window layer it
// uses only the bell, the cursor and quitting.  Errors enter the state only
// through report_error; nothing here throws, signals or returns error codes.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common.h"

namespace abacor {

enum Base : int { BASE_BIN = 0, BASE_OCT = 1, BASE_DEC = 2, BASE_HEX = 3 };
enum DisplayType : int { TYPE_FIX = 0, TYPE_SCI = 1 };
enum TrigType : int { TRIG_DEG = 0, TRIG_GRAD = 1, TRIG_RAD = 2 };
// help_state: no help file, or the help file open and never shown; each
// dismissal of a help text adds one to the second.
enum HelpState : int { HELP_NO_FILE = 0, HELP_NEVER_SHOWN = 1 };

constexpr int DEFAULT_ACCURACY = 2;
constexpr int REGISTER_COUNT = 10;
// The operator item's text: a four-character label or "CLR".
constexpr std::size_t OP_TEXT_SIZE = 8;

// What the keys that act on the windows only ask of the display, which
// carries it out after the event: bits of window_requests.  MEM toggles its
// bit, so that pressed twice in one replay it asks nothing.
enum WindowRequest : int {
  REQUEST_REGISTERS = 1,  // MEM: show or hide the register window
  REQUEST_ICONIFY = 2,    // OFF: iconify the main window
  REQUEST_REDRAW = 4,     // ^L: draw the whole calculator again
};

// exp_sign_pos when no exponent sign is in the display text.
constexpr int NO_POSITION = -1;

struct Constant {
  double value;                 // recalled by CON
  char description[TEXT_SIZE];  // what the constant is, for the reader
};

struct UserFunction {
  char keys[TEXT_SIZE];         // key characters replayed by FUN
  char description[TEXT_SIZE];  // what the function does, for the reader
};

struct CalcState {
  int base;                      // Base: the radix of entry and display
  int display_type;              // DisplayType: FIX or SCI
  int trig_type;                 // TrigType: the angle unit
  int accuracy;                  // digits shown after the point, 0..9
  double display_value;          // the value the display stands for
  char display_text[TEXT_SIZE];  // the display as typed or as formatted
  bool new_input;                // the next digit or point starts a new text
  bool has_point;                // the text being typed holds (or refuses) a point
  bool has_exponent;             // the text being typed has an exponent part
  bool number_entered;           // a digit or EXP came since the last binary operation
  int exp_sign_pos;              // index of the exponent's sign, or NO_POSITION
  char cur_key;                  // key of the button being processed, aliases mapped
  char pending_key;              // key of the operation waiting for a key, 0 for none
  char pending_mode;             // '=' started, + - x / under STO/RCL, '?' help shown, 0 done
  char pending_op;               // binary operator waiting for its right operand, '?' none
  char last_op;                  // key with which binary_operation last ran
  double accumulator;            // left operand and running result
  double last_operand;           // right operand of the last operation, for a repeated '='
  bool hyperbolic;               // HYP is on
  bool inverse;                  // INV is on
  bool error_state;              // an error stands in the display; only ERROR_KEYS work
  char op_text[OP_TEXT_SIZE];    // the operator item: the pending operator's label, "CLR" or ""
  std::array<double, REGISTER_COUNT> memory_regs;           // registers 0..9
  std::array<Constant, REGISTER_COUNT> constants;           // constants 0..9
  std::array<UserFunction, REGISTER_COUNT> user_functions;  // user functions 0..9
  std::array<double, 3> trig_results;  // last trigonometric result in DEG, GRAD, RAD
  int cur_row;                         // current button: row 0..5 (6 and above: none)
  int cur_column;                      // current button: column 0..5
  int cur_half;                        // current button: 0 upper, 1 lower
  bool show_key_captions;              // button faces show key characters, not labels
  int help_state;                      // HelpState; above HELP_NEVER_SHOWN once shown
  char help_key;                       // the key whose help text is up while pending_mode is '?'
  int window_requests;                 // WindowRequest bits the display has yet to carry out
};

// The one calculator state, for the whole run.
extern CalcState calc;

// A help text is up: the ? button's operation has put the section of the
// button whose key is help_key in the main window, and the next key or click
// dismisses it.  Only under help_pending.
inline bool help_up() { return calc.pending_mode == '?'; }
// The ? button waits for the button whose help to show, or shows it: no
// step is taken, undone or redone and no menu is offered meanwhile.
inline bool help_pending() { return calc.pending_key == '?'; }

// The state before start-up: zero everywhere but the built-in constants and
// the exponent sign position.  The start-up routine builds on it.
CalcState initial_calc_state();

// The built-in constants, replaced entry by entry by start-up files.
constexpr std::array<double, REGISTER_COUNT> BUILTIN_CONSTANTS = {
    0.621,               // kilometres per hour to miles per hour
    1.4142135623730951,  // square root of 2
    2.718281828459045,   // e
    3.141592653589793,   // pi
    2.54,                // centimetres in an inch
    57.29577951308232,   // degrees in a radian
    1048576,             // 2 to the power 20
    0.0353,              // ounces in a gram
    0.948,               // British thermal units in a kilojoule
    0.061,               // cubic inches in a cubic centimetre
};

// What the built-in constants are, as CON's menu shows them.
constexpr std::array<const char*, REGISTER_COUNT> BUILTIN_DESCRIPTIONS = {
    "km/h to mph",
    "square root of 2",
    "e",
    "pi",
    "cm in an inch",
    "degrees in a radian",
    "2 to the power 20",
    "ounces in a gram",
    "Btu in a kJ",
    "cubic inches in a cubic cm",
};

// What process_item does with the operator item before the handler runs.
enum OpDisplay : int {
  OP_SHOW = 0,   // show the button's label
  OP_CLEAR = 1,  // clear it
  OP_KEEP = 2,   // leave it as it is
};

using ButtonHandler = void (*)();

struct ButtonDef {
  const char* label;      // caption: four characters, blank-padded
  char key;               // the key character that identifies the button
  OpDisplay op_display;   // what happens to the operator item
  int colour;             // palette index of the face; digits change at run time
  ButtonHandler handler;  // the operation
};

constexpr int BUTTON_COUNT = 77;    // entries of button_table
constexpr int SCREEN_BUTTONS = 72;  // entries 0..71 are on the screen
constexpr int FIX_SCI_BUTTON = 10;  // the entry whose label is writable

// Entries 0..71 are on screen at index 12 * row + 2 * column + half; 72..76
// are keyboard aliases.  Not const: the digit colours change with the base.
extern std::array<ButtonDef, BUTTON_COUNT> button_table;

// The FIX/SCI button's writable label: "SCI " while FIX, "FIX " while SCI.
extern char fix_sci_label[5];

// Keys accepted in the error state.
constexpr std::array<char, 7> ERROR_KEYS = {'M', 'K', '?', KEY_DEL, 'q', 'o', ctrl('L')};

// Keys whose buttons offer a menu of register numbers; a menu is its position.
constexpr std::array<char, 8> MENU_KEYS = {'A', '#', ctrl('E'), ctrl('F'), '<', '>', 'r', 's'};

// The first table entry whose key is key, or -1.  A lookup in the table,
// inline so that the display's key lookup is no call into the engine.
inline int find_button(char key) {
  for (int i = 0; i < BUTTON_COUNT; ++i) {
    if (button_table[static_cast<std::size_t>(i)].key == key) {
      return i;
    }
  }
  return -1;
}

// Carries out the table entry at index: key mapping, the error filter, the
// pending-operation redirection, the operator item, then the handler.
// Re-entered by the user-function replay.
void process_item(int index);
// A typed key or a click on the button at index: process_item as one step
// (begin_step with the button's key, end_step), the one call the display
// makes for it.
void press_button(int index);
// A register-choice menu's choice, as one step: the operation of the menu
// button whose key is key, finished with the digit (0..9).
void choose_register(char key, int digit);
// A value set as RCL sets the display (a bit window click), and counted as
// an entered number, as a typed one is.
void enter_recalled_value(double value);

// Handlers, grouped by the file that defines them.

// engine/entry.cpp: number entry and editing.
void enter_digit();
void enter_point();
void enter_exponent();
void backspace();
void clear_all();
void reset_accumulator();
// Ends the number being typed (new_input set, no point, no exponent), as
// every formatted value, cleared display and error report does.
void end_entry();

// engine/binary.cpp: binary operations, checked arithmetic and errors.
void binary_operation();
double checked_add(double x, double y);
double checked_sub(double x, double y);
double checked_mult(double x, double y);
double checked_div(double x, double y);
void report_error(const char* name, const char* kind);
// The low 32 bits of x's whole part, 0 for one outside the 64-bit range or
// a NaN, and back.  Pure conversions, inline so that the bit window reads
// the display's word without a call into the engine.
inline unsigned int to_word32(double x) {
  // The bounds of the signed 64-bit range as doubles; both are exact.
  constexpr double INT64_LOW = -9223372036854775808.0;
  constexpr double INT64_END = 9223372036854775808.0;
  const double t = std::trunc(x);
  if (!(t >= INT64_LOW && t < INT64_END)) {  // also a NaN
    return 0;
  }
  return static_cast<unsigned int>(static_cast<std::uint64_t>(static_cast<std::int64_t>(t)) &
                                   0xffffffffU);
}
inline double from_word32(unsigned int w) { return static_cast<double>(w); }
// Doubles compared by their bits: a NaN left in a register is the same as
// itself, and -0 differs from 0 as the display shows.
inline bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
template <std::size_t N>
bool same_bits(const std::array<double, N>& a, const std::array<double, N>& b) {
  return std::ranges::equal(a, b, [](double x, double y) { return same_bits(x, y); });
}
constexpr double OVERFLOW_LIMIT = 1.7014117331926443e38;

// engine/functions.cpp: one-operand functions and number portions.
void immediate_function();
void number_portion();
// 10 to the power x; for whole x the double nearest to the exact power.
double power_of_ten(double x);
double checked_acosh(double x);
double checked_asinh(double x);
double checked_atanh(double x);

// engine/modes.cpp: trigonometry, angle units, bases, FIX/SCI, HYP and INV.
void trig_function();
void set_trig_type();
void change_base();
void toggle_mode();

// engine/pending.cpp: operations that wait for one more key.
void pending_operation();
void shift_display();
// The display's 32-bit word shifted by bits (0..9): left for '<', right for
// any other direction.
double shifted_display(char direction, int bits);
void memory_operation();
// Replays nested deeper than this replay nothing.
constexpr int MAX_REPLAY_DEPTH = 10;
// One FUN carries out at most this many replayed keys in all, nested replays
// included: as many as ten nested functions of full length.  A function that
// calls itself several times would otherwise multiply its keys by the
// nesting depth and keep the calculator busy for ever.
constexpr int MAX_REPLAY_KEYS = MAX_REPLAY_DEPTH * static_cast<int>(TEXT_SIZE - 1);

// engine/paste.cpp: a number pasted from another program.
// The number being typed, which a paste continues as typed keys would.
struct TypedNumber {
  bool typing;        // a number is being typed (new_input is not set)
  int length;         // its display text's length
  bool has_point;     // it has its point
  bool has_exponent;  // it has its exponent
};
// The keys a pasted text stands for; valid is false and keys empty for a
// text that is refused.
struct PasteKeys {
  bool valid;
  char keys[TEXT_SIZE];  // ended by a NUL
};
// Reads length bytes of text (not necessarily terminated) as a number in
// base: blanks around it, a leading minus, in HEX a 0x prefix, digits of the
// base with at most one point, and in DEC an exponent.  The point is `point`,
// '.' or ','; the other of the two separates thousands where it groups the
// whole part (1,234,567: groups of three, in the other bases of three or
// four); a space, an apostrophe, a thin space (U+2009) or a narrow no-break
// space (U+202F) group the same way, and in DEC the fraction too in groups
// of three from the point; _ may stand between any two digits.  The minus
// may be '-' or U+2212.  Anything else, or a number the display cannot hold
// after what is typed, is refused.  Pure: it reads nothing else.
PasteKeys parse_pasted_number(const char* text, int length, int base, const TypedNumber& typed,
                              char point);
// A pasted number that is longer than entry can build in base (by the
// rules above, nothing typed before it): its value, the nearest double.
// valid is false for any other text and for a value that is not finite.
struct PasteValue {
  bool valid;
  double value;
};
PasteValue parse_pasted_value(const char* text, int length, int base, char point);
// Enters a pasted text through process_item, or, when it is too long for
// entry, as a value shown in the current notation; rings the bell once and
// changes nothing when it is refused; in the error state it does nothing.
// The point is ',' when decimal_comma is set (x11/window.h), else '.'.
void enter_pasted_text(const char* text, int length);

// engine/undo.cpp: the steps kept for undo and redo.
// A step is one top-level action that changed the calculator: a key or
// click, a menu choice, a paste or a whole user-function replay.  The
// action runs between begin_step and end_step, which may nest (the keys of
// a paste or a replay are inside the paste or the FUN that runs them);
// the outermost end_step keeps the state as it was before the action when
// the action changed it.  A help text and its dismissal are never steps,
// nor the keys that act on the windows only (MEM, KEYS, OFF, ^L), whose
// operator item is all they change.  key is the key of a key or click, 0
// for anything else.
constexpr int UNDO_STEPS = 64;
void begin_step(char key = 0);
void end_step();
// Brings back the state before the last step (undo) or the state the last
// undo left (redo), which the display then draws; with nothing to bring back,
// or while help waits for a button or is shown, rings the bell or does
// nothing.
void undo_step();
void redo_step();
// Forgets every step; start-up's state is the first that can be returned to.
void forget_steps();
// Whether a step, undo or redo changed a register or the tape since the
// last call: what is kept between runs must then be written.  The event
// loop asks after each event.
bool kept_state_changed();

// engine/state.cpp: the keys that act on the windows only.  MEM, OFF and
// ^L leave a WindowRequest; KEYS flips the key captions, which the display
// then draws.  QUIT is the window layer's (x11/window.h).
void window_key();

}  // namespace abacor
