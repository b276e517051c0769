// Display and interaction: the display text and its number formats, the
// display panel with its seven items, the button panel, the handling of the
// window layer's event codes, the memory register window and the help
// screen.
//
// Everything here draws through the primitives of x11/window.h and never
// includes an X header.  Formatting routines return static buffers that their
// next call overwrites; nothing is allocated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>

namespace abacor {

// ---- Number formatting (display/format.cpp) ----

constexpr std::array<int, 4> BASE_VALUES = {2, 8, 10, 16};
constexpr const char* DIGIT_CHARS = "0123456789abcdef";

// BASE_POWERS[k][base] is radix^k for k = 0..10, exactly.
extern const std::array<std::array<double, 4>, 11> BASE_POWERS;
// FIX_SMALL_LIMIT[accuracy][base]: smaller non-zero magnitudes are shown in
// scientific form in FIX mode.
extern const std::array<std::array<double, 4>, 10> FIX_SMALL_LIMIT;
// Larger magnitudes are shown in scientific form in FIX mode.
extern const std::array<double, 4> FIX_LARGE_LIMIT;
// The longest display text that digit and point entry may build, by base.
constexpr std::array<int, 4> MAX_ENTRY_LENGTH = {32, 15, 12, 12};
// The largest digit value that entry accepts, by base.
constexpr std::array<int, 4> MAX_DIGIT = {1, 7, 9, 15};

// 0..15 for "0".."9" and "a".."f", -1 for anything else.
int digit_value(char ch);
// Fixed and scientific forms of value in the current base and accuracy.
// Both end the entry (new_input set, no point, no exponent).
const char* format_fixed(double value, int max_len);
const char* format_scientific(double value);
// The form the current notation chooses; a NaN or infinity writes "Error"
// into display_text and enters the error state.
const char* format_value(double value);
// Formats like format_value into display_text and shows it; does nothing in
// the error state.  Does not store display_value.
void show_value(double value);
// The value display_text shows, read in the current base.
double parse_display();
// The cleared display: "0." and accuracy zeros, HYP and INV off, value 0.
void clear_display();
// The text a register line shows for value: the chosen form, or "Error",
// without touching any state.  Returns a static buffer.
const char* format_register_value(double value);

// ---- Display panel (display/panel.cpp) ----

enum ItemId : int {
  ITEM_BASE = 0,     // "BIN", "OCT", "DEC", "HEX"
  ITEM_DISPLAY = 1,  // the display text, right-aligned
  ITEM_TRIG = 2,     // "DEG", "GRAD", "RAD"
  ITEM_NUMTYPE = 3,  // "FIX", "SCI"
  ITEM_HYP = 4,      // "HYP " or four blanks
  ITEM_INV = 5,      // "INV " or four blanks
  ITEM_OP = 6,       // the pending operator's label, "CLR" or empty
};
constexpr int ITEM_COUNT = 7;
constexpr std::size_t ITEM_TEXT_SIZE = 60;

struct PanelItem {
  int font;                   // FONT_SMALL or FONT_NORMAL
  int x;                      // start of the text; computed for ITEM_DISPLAY
  int y;                      // baseline
  char text[ITEM_TEXT_SIZE];  // the text now shown
};
extern std::array<PanelItem, ITEM_COUNT> panel_items;

// The display panel's height; the line under it is drawn at this y.
constexpr int PANEL_HEIGHT = 30;

// The display item is right-aligned in a field of this many characters.
constexpr int DISPLAY_FIELD = 32;
constexpr int DISPLAY_LEFT = 5;

constexpr std::array<const char*, 4> BASE_NAMES = {"BIN", "OCT", "DEC", "HEX"};
constexpr std::array<const char*, 2> NUMTYPE_NAMES = {"FIX", "SCI"};
constexpr std::array<const char*, 3> TRIG_NAMES = {"DEG", "GRAD", "RAD"};
constexpr const char* HYP_TEXT = "HYP ";
constexpr const char* INV_TEXT = "INV ";
constexpr const char* BLANK_INDICATOR = "    ";
// The HYP and INV items' texts for the current flags.
const char* hyp_indicator();
const char* inv_indicator();

// Erases the item's old text, draws the new one and remembers it.
void set_item(int item, const char* text);
// Draws the whole calculator; a non-zero flag first flips show_key_captions.
void draw_calculator(int toggle_captions);
// The caption the button at index shows: its label, or its key character.
const char* button_caption(int index);
// Announces the eight register-choice menus to the window layer.
void create_menus();
// The acknowledgement of a copy: the display value drawn inverted, and put
// back pixel for pixel by the end (which does nothing when none is shown).
void show_copy_feedback();
void end_copy_feedback();

// ---- Button panel (display/buttons.cpp) ----

enum Look : int {
  LOOK_NORMAL = 0,
  LOOK_PRESSED = 1,
};

// The place of an on-screen button and its button_table index: 12 buttons a
// row, 2 a column, the upper half first.
constexpr int button_index(int row, int column, int half) { return 12 * row + 2 * column + half; }
constexpr int button_row(int index) { return index / 12; }
constexpr int button_column(int index) { return index % 12 / 2; }
constexpr int button_half(int index) { return index % 2; }

// The current button's row while no on-screen button is current.
constexpr int NO_BUTTON_ROW = 6;

void draw_button(int row, int column, int half, int look);
void draw_label(int row, int column, int half, int look);
void draw_button_face(int row, int column, int half, int look);
// Hit-tests the pointer position of a mouse-button press.
void locate_press(int event);
// Colours the sixteen digit buttons for base and redraws them.
void grey_digit_buttons(int base);
// Makes no on-screen button current (after a full redraw or a missed press).
void clear_current_button();

// ---- Event handling (display/events.cpp) ----

// The press that awaits its release (EV_LEFT_DOWN, EV_MIDDLE_DOWN or
// EV_RIGHT_DOWN), 0 for none.
extern int pressed_event;

void handle_event(int code);
// Ends the press held: the press is over and the current button back in its
// normal look.  A release, the menu step and a key that acts end it so.
void end_press();
void apply_menu_choice(int menu, int choice);

// ---- Register-choice menus (display/menus.cpp) ----

// Offers the window layer's menu of the menu button at position menu of
// MENU_KEYS, with its texts for the calculator as it is now, and returns
// show_menu's result.  In the error state and while ? waits for a button no
// menu is offered (MENU_NOT_SHOWN): the right press stays a click.
int choose_from_menu(int menu);
// Hands the layer the title and the ten lines of menu: what choosing each
// digit would give.  Changes no state.
void set_menu_texts(int menu);
// The caption KEYS shows for key, blank-padded to four characters.  Static
// buffer.
const char* key_caption(char key);

// ---- Help screen (display/help.cpp) ----

constexpr const char* HELP_MARKER = "_abacor.help_\n";

// The help file, opened by start-up for the whole run, or null.
extern std::FILE* help_file;

// The ? button's pending operation, for every key while it waits: draws the
// section of the button whose key is cur_key, or leaves the help screen.
void show_help();
// Draws the help screen of the button whose key is cur_key, as show_help
// does; a repaint while it is shown calls it again.
void draw_help_screen();

// ---- Memory register window (display/registers.cpp) ----

// Draws the title and the ten register lines; nothing while hidden.
void draw_registers();
// Whether the kept registers and tape cannot be written just now: the
// register window's title then says "not kept" after it, until a write
// succeeds again.  Redraws the window when it changes.
void show_keeping_failed(bool failed);
// The line of register r as the register window shows it.  Static buffer.
const char* register_line(int r);

// ---- Bit window (display/bits.cpp) ----

// The display value as the bitwise operations see it: its 32-bit word
// (to_word32), whether the value had to be reduced to get it (a fraction, a
// negative number, 2^32 or more), and blank when there is nothing to show (a
// NaN, an infinity, the error state).
struct BitWord {
  bool blank;
  bool reduced;
  unsigned int word;
};
BitWord display_word();

// The four readings of a word under the cells, by line: unsigned, signed
// 32-bit, signed 16- and 8-bit of its low bits, hexadecimal.
constexpr int BIT_READINGS = 4;
constexpr std::size_t READING_SIZE = 32;
// The value text of reading line (empty for a blank word).  Static buffer.
const char* bit_reading(const BitWord& w, int line);

// Shows or hides the bit window (Ctrl+B); hide_bit_window hides it when it
// is shown (the window manager's close request).
void toggle_bit_window();
void hide_bit_window();
bool bit_window_shown();
// Draws the whole bit window; nothing while it is hidden.
void draw_bits();
// Brings the bit window up to the display: draws only the cells and
// readings that changed since it was last drawn, nothing while it is hidden
// or waits for its first exposure.  handle_event calls it after every code.
void update_bits();
// The bit of the cell at x, y of the bit window, or -1 for none.
int bit_at(int x, int y);
// A left press and release in the bit window: a release on the cell of
// the press flips that bit of the display's word and shows the result as a
// finished, entered number.  Refused in the error state (with the bell),
// and while an operation, ? or a help text waits for a key.
void press_bit(int x, int y);
void release_bit(int x, int y);

// ---- Paper tape (display/tape.cpp) ----

// What was calculated, one line per entry, newest last: each operand with
// the operator that followed it, the result of = on a line of its own, a
// function with its caption, operand and result, the memory operations, clr
// as a rule and an error as its message.  Numbers are written as the
// display shows them at that moment.
constexpr int TAPE_LINES = 512;             // lines kept; older ones are dropped
constexpr std::size_t TAPE_TEXT_SIZE = 96;  // one line, cut to fit

struct TapeLine {
  char text[TAPE_TEXT_SIZE];
  int number_start;   // where the line's number begins in text
  int number_length;  // its length, 0 for a line without a number
};

// Lines are numbered from the first ever written.  tape_length is one past
// the newest; tape_first the oldest still kept.
int tape_length();
int tape_first();
// Line n, or null when it is not on the tape.
const TapeLine* tape_line(int n);
// Undo takes the lines after length off the tape; redo brings lines back,
// up to the newest written, as long as no new line has replaced them.
void set_tape_length(int length);
// An empty tape, scrolled to its end.
void clear_tape();
// Adds a line whose number is number_length characters from number_start.
void add_tape_line(const char* text, int number_start, int number_length);
// process_item's two calls round a handler: what the display showed before
// it, and the lines that the handler's work writes.  The note is the
// caller's, since a replay runs process_item inside process_item.
struct TapeNote {
  char operand[TAPE_TEXT_SIZE];  // the display's value as it is shown
  char pending_key;              // the operation waiting for this key
  char pending_mode;             // STO's arithmetic
  bool error;                    // an error stood in the display
  bool hyperbolic;
  bool inverse;
};
TapeNote note_before_item();
void note_after_item(const TapeNote& before, int acting_index);

// Whether the tape window is shown; the Tape resource shows it at start-up.
extern bool tape_visible;
// Ctrl+P, and the window manager's close request (hide).
void toggle_tape();
void hide_tape();
// Draws the visible lines; nothing while hidden.
void draw_tape();
// The wheel: lines back towards the oldest (positive) or on to the newest.
void scroll_tape(int lines);
// The tape line at y in the tape window, or null for none.
const TapeLine* tape_line_at(int y);
// A left click copies the line's number; a middle click enters it through
// the paste rules, as one step.
void copy_tape_number(int y);
void enter_tape_number(int y);

}  // namespace abacor
