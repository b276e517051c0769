// Display and interaction: the display panel with its seven items, the
// button panel, the handling of the window layer's event codes, the refresh
// after each, the register, bit and tape windows and the help screen.
//
// The display draws what changed in the engine's state, through the
// primitives of x11/window.h, and never includes an X header.  Routines that
// return text use static buffers; nothing is allocated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>

#include "engine/number.h"
#include "engine/tape.h"

namespace abacor {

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
// set_item when the text, cut to what the item holds, differs from the
// item's; nothing otherwise.
void update_item(int item, const char* text);
// Draws the whole calculator; a non-zero flag first flips show_key_captions.
void draw_calculator(int toggle_captions);

// ---- The refresh after each event (display/refresh.cpp) ----

// Brings every window up to the state: carries out the window requests,
// then draws each panel item, digit button, FIX/SCI caption, register line,
// tape and bit cell that differs from what is shown, or the whole
// calculator when that is what changed.  Over a help text it draws nothing
// in the main window.  handle_event calls it after every code.
void refresh_display();
// What the full drawings leave on the screen, for the refresh to compare.
void note_calculator_drawn();
void note_help_drawn();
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

// Sets the sixteen digit buttons' colours for base, the digits it lacks
// grey, without drawing; returns the bits (1 << digit) of those changed.
unsigned colour_digit_buttons(int base);
// Draws the digit buttons of the bits again, a held press's face kept.
void draw_digit_buttons(unsigned digits);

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

// Draws the help screen of the button whose key is help_key.
void draw_help_screen();

// ---- Memory register window (display/registers.cpp) ----

// Whether the register window is shown; MEM shows and hides it.
extern bool registers_visible;
void toggle_register_window();
// The window manager's close request, or another program's destruction of
// the window, hides it; MEM shows it (anew) again.
void hide_register_window();
// Draws the title and the ten register lines; nothing while hidden.
void draw_registers();
// Whether the kept registers and tape cannot be written just now: the
// register window's title then says "not kept" after it, until a write
// succeeds again.  Redraws the window when it changes.
void show_keeping_failed(bool failed);
// The window is shown and a line reads differently from what it shows.
bool registers_behind();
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

// ---- Paper tape window (display/tape_window.cpp) ----

// Whether the tape window is shown; the Tape resource shows it at start-up.
extern bool tape_visible;
// Ctrl+P, and the window manager's close request (hide).
void toggle_tape();
void hide_tape();
// Draws the visible lines; nothing while hidden.  tape_behind: the tape is
// shown and has changed since it was drawn.
void draw_tape();
bool tape_behind();
// The wheel: lines back towards the oldest (positive) or on to the newest.
void scroll_tape(int lines);
// The tape line at y in the tape window, or null for none.
const TapeLine* tape_line_at(int y);
// A left click copies the line's number; a middle click enters it through
// the paste rules, as one step.
void copy_tape_number(int y);
void enter_tape_number(int y);
// The copied line is drawn inverted until the next key or click ends it.
void end_tape_copy_feedback();
// The pointer in the tape window (held) keeps new lines from moving the
// lines shown; once it leaves, the view goes back to the newest line.
void hold_tape(bool held);

}  // namespace abacor
