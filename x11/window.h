// The window-system layer's interface.  x11/ is the only code that includes
// Xlib; it hands up event codes and never calls up.  Everything above speaks
// to the window system through this header: small integer selectors for
// windows, fonts, cursors and colours, the event codes, the drawing
// primitives and the start-up operations; no X type appears here.  Three
// implementations: the Xlib one in this folder, the unit tests' recording
// layer and the headless driver's scripted one (both in tests/).
#pragma once

#include "common.h"

namespace abacor {

// Window selectors.
enum WindowId : int {
  WIN_MAIN = 0,  // the calculator window
  WIN_REGS = 1,  // the memory register window
  WIN_BITS = 2,  // the bit window: the display value's 32-bit word
  WIN_TAPE = 3,  // the paper tape
};

// Font selectors.
enum FontId : int {
  FONT_SMALL = 0,   // "6x10": the panel's indicator items
  FONT_NORMAL = 1,  // "fixed": display value, long captions, help, registers
  FONT_BIG = 2,     // "helvetica-bold-14": one-character captions
};

// Cursor selectors.
enum CursorId : int {
  CURSOR_HELP = 0,    // the question mark shown while ? waits for a button
  CURSOR_NORMAL = 1,  // the top-left arrow
};

// The colour indices with a meaning of their own; 1 to 12 are button faces.
enum ColourIndex : int {
  COLOUR_WHITE = 0,   // backgrounds; a text drawn again in it is erased
  COLOUR_GREY = 10,   // the main window's background in colour; digits not valid in the base
  COLOUR_BLACK = 13,  // text, lines and outlines
};

// The codes get_next_event hands to handle_event.
enum EventCode : int {
  EV_REPAINT = 100,          // the main window needs a full repaint
  EV_REPAINT_REGS = 101,     // the register window needs a repaint
  EV_ENTER = 102,            // the pointer entered the main window
  EV_LEAVE = 103,            // the pointer left the main window
  EV_KEY = 104,              // a key was typed; event_char holds its character
  EV_LEFT_DOWN = 105,        // mouse button 1 pressed at pointer_x, pointer_y
  EV_LEFT_UP = 106,          // mouse button 1 released
  EV_MIDDLE_DOWN = 107,      // mouse button 2 pressed
  EV_MIDDLE_UP = 108,        // mouse button 2 released
  EV_RIGHT_DOWN = 109,       // mouse button 3 pressed
  EV_RIGHT_UP = 110,         // mouse button 3 released
  EV_UNUSED_111 = 111,       // reserved; never produced by this window system
  EV_UNUSED_112 = 112,       // reserved; never produced by this window system
  EV_QUIT = 113,             // end the program; never produced by this window system
  EV_IGNORE = 114,           // everything else
  EV_COPY = 115,             // Ctrl+Insert or a Copy key: copy the display
  EV_PASTE_CLIPBOARD = 116,  // Shift+Insert or a Paste key: paste the clipboard
  EV_PASTE = 117,            // a pasted text arrived: pasted_text, pasted_length
  EV_BITS = 118,             // Ctrl+B: show or hide the bit window
  EV_BITS_DOWN = 119,        // mouse button 1 pressed in the bit window at pointer_x, pointer_y
  EV_BITS_UP = 120,          // mouse button 1 released in the bit window
  EV_WINDOW_GONE = 121,      // another program destroyed the main window: the program ends
  EV_UNDO = 122,             // Ctrl+Z: undo the last step
  EV_REDO = 123,             // Ctrl+Y or Ctrl+Shift+Z: redo the step last undone
  EV_TAPE_TOGGLE = 124,      // Ctrl+P: show or hide the paper tape
  EV_TAPE_COPY = 125,        // mouse button 1 pressed on the tape at pointer_y
  EV_TAPE_ENTER = 126,       // mouse button 2 pressed on the tape at pointer_y
  EV_TAPE_BACK = 127,        // the wheel turned up (button 4) over the tape: older lines
  EV_TAPE_FORWARD = 128,     // the wheel turned down (button 5) over the tape: newer lines
  EV_REPAINT_TAPE = 129,     // the tape window needs a repaint
  EV_REPAINT_BITS = 130,     // the bit window needs a repaint
  // The window manager asked to close the window, or another program
  // destroyed it: it is to be hidden (and made anew when next shown).
  EV_HIDE_REGS = 131,
  EV_HIDE_BITS = 132,
  EV_HIDE_TAPE = 133,
  EV_TAPE_POINTER_IN = 134,   // the pointer entered the tape window
  EV_TAPE_POINTER_OUT = 135,  // the pointer left the tape window
};

// Selection selectors: the two selections the calculator copies to and
// pastes from.
enum SelectionId : int {
  SELECTION_PRIMARY = 0,    // what was last selected; pasted with the middle button
  SELECTION_CLIPBOARD = 1,  // what was last copied explicitly
};

// The sizes of the two windows at scale 1, in pixels; the layer draws them
// at its factor.
constexpr int MAIN_WIDTH = 309;
constexpr int MAIN_HEIGHT = 387;
constexpr int REGS_WIDTH = 309;
constexpr int REGS_HEIGHT = 200;

// The register window stands this far to the right of the main window.
constexpr int REGS_X_OFFSET = 324;

// The bit window: as wide as the register window, below it.
constexpr int BITS_WIDTH = 309;
constexpr int BITS_HEIGHT = 130;
constexpr int BITS_Y_OFFSET = 230;

// The paper tape: as tall as the main window, right of the register window.
constexpr int TAPE_WIDTH = 309;
constexpr int TAPE_HEIGHT = 387;
constexpr int TAPE_X_OFFSET = 648;

// The key grid at scale 1: the key in row r and column c has its frame's
// top-left corner at (GRID_LEFT + KEY_PITCH_X * c, GRID_TOP + KEY_PITCH_Y * r).
// The button panel lays its keys out on it, and smooth text finds the key a
// caption belongs to by it.
constexpr int GRID_LEFT = 10;
constexpr int GRID_TOP = 40;
constexpr int KEY_PITCH_X = 49;
constexpr int KEY_PITCH_Y = 57;

// draw_display_text draws this much further right than the x it is given.
constexpr int DISPLAY_SHIFT = 100;

// The two drawing settings fixed at start-up and the data that comes with
// each event: defined, with what each means, in x11/window_data.cpp, which
// the program and both test layers link.
extern int colour_display;
extern int char_width;
extern int event_char;
// The character of the same key in the keyboard's first group, taken when
// event_char names no button (the same value when the group is the first).
extern int event_first_char;
// The value event_char holds for a typed character: its code as a signed
// 8-bit number, -128 to 127, whatever the signedness of char.
constexpr int event_char_value(char c) {
  const int code = static_cast<unsigned char>(c);
  return code < 128 ? code : code - 256;
}
extern int pointer_x;
extern int pointer_y;
constexpr int PASTE_SIZE = 256;
extern char pasted_text[PASTE_SIZE];
extern int pasted_length;
// The "DecimalComma" resource is on: a pasted text has ',' for its point
// and '.' between its thousands.  Fixed at start-up.
extern bool decimal_comma;
// The factor the main window is drawn at, in eighths of scale 1 (8 is
// scale 1); the layer changes it when a resize changes the factor.
extern int window_scale;
// A factor kept from an earlier run, in eighths, for load_fonts to start
// at; 0 when none.  A size in the geometry wins over it.
extern int kept_window_scale;

// The options the layer starts with, defined in x11/window_data.cpp and set
// by the command line (startup/options.cpp) before init_window_system.
struct IconPosition {
  int x;
  int y;
};
extern char display_name[TEXT_SIZE];  // -d; empty for the default display
extern char geometry[TEXT_SIZE];      // -g, else the "Geometry" resource
extern bool start_iconic;             // -Wi
extern IconPosition icon_position;    // -WP x y
extern bool icon_position_given;      // -WP was given

// Start-up, in this order.  init_window_system opens the display and fills
// in the default geometry; it returns 0 or ends the process itself.
int init_window_system();
void load_fonts();
void create_windows(int argc, char** argv);
void map_main_window();

// Maps (shown 1) or unmaps (0) the register, bit or tape window, making it
// first when it has none; its content is drawn when its exposure arrives.
// The main window is not shown or hidden this way.
void show_window(int window, int shown);

// Whether a window is on the screen: for the register, bit and tape
// windows, shown by the program and not unmapped since by the window
// manager (iconified) or by another program.  Their keys show a window
// that is not and hide one that is.
bool window_viewable(int window);

// Whether the program's resource name is set to on, true or yes (in any
// case), by instance or by the class Abacor (x11/resources.cpp).
bool resource_on(const char* name);

// OFF asks for the main window to be iconified; QUIT ends the program.
void iconify_main_window();
[[noreturn]] void quit_program();

// Blocks until there is an event and returns its code; exposures come first,
// those of the register, tape and bit windows before the main window's.
int get_next_event();

// Drawing.  Colours are palette indices 0..15; text positions are baselines.
void clear_window(int window, int colour);
void fill_rect(int x, int y, int width, int height, int colour);
// fill_rect in the selected window.
void fill_area(int window, int x, int y, int width, int height, int colour);
void draw_line(int x1, int y1, int x2, int y2);
void draw_text(int x, int y, int window, int font, int colour, const char* text);
// The display panel's value text (and its erasure): drawn in the main window
// DISPLAY_SHIFT pixels right of x.  No other text is shifted.
void draw_display_text(int x, int y, int font, int colour, const char* text);
void set_cursor(int cursor);

// Copying and pasting.  copy_to_selections makes text the content of both
// selections, with the time of the event being handled; the selections'
// requests are then answered inside the layer.  request_paste asks the
// owner of a selection for its text, which arrives later as EV_PASTE (or
// never, when the owner does not answer within two seconds).
void copy_to_selections(const char* text);
void request_paste(int selection);
// The keyboard bell, for an input that is refused.
void ring_bell();

// The register-choice menus of the eight menu buttons, menu 0..7 being the
// position in MENU_KEYS.  They are shown only when the X resource "Menus" is
// on; otherwise create_menu and set_menu_text do nothing and show_menu
// returns MENU_NOT_SHOWN.
//
// A menu's texts come from above, as plain text, just before show_menu: line
// MENU_TITLE is the title, lines 1..MENU_CHOICES the choices for the digits
// 0..9.  The layer keeps a copy, cut to fit; it knows nothing of what the
// lines mean.
constexpr int MENU_TITLE = 0;
// A menu offers this many choices, 1 to 10 for the digits 0 to 9.
constexpr int MENU_CHOICES = 10;
// show_menu's results besides a choice 1..MENU_CHOICES.
enum MenuResult : int {
  MENU_NOT_SHOWN = 0,   // no menu appeared: the press that asked is still held
  MENU_DISMISSED = -1,  // a menu was shown and closed without a choice
};
void create_menu(int menu);
void set_menu_text(int line, const char* text);
// Blocks until the menu closes; a choice, or one of the MenuResult values.
int show_menu(int menu);

}  // namespace abacor
