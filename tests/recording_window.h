// The recording window layer: every call of x11/window.h is kept, in order,
// with its window, font, colour, coordinates and text, so that tests can
// assert what was drawn and where without an X server.
//
// Storage is fixed, so recording allocates nothing and the tests that check
// for allocation can run over it.  quit_program throws QuitRequested, which a
// test catches to see that the program would have ended.
#pragma once

#include <array>
#include <cstddef>

namespace abacor::recording {

enum CallKind : int {
  CALL_CLEAR_WINDOW,
  CALL_FILL_RECT,
  CALL_DRAW_LINE,
  CALL_DRAW_TEXT,          // draw_text
  CALL_DRAW_DISPLAY_TEXT,  // draw_display_text; x is as given, before the shift
  CALL_SET_CURSOR,
  CALL_CREATE_MENU,
  CALL_SHOW_MENU,
  CALL_SET_MENU_TEXT,
  CALL_INIT_WINDOW_SYSTEM,
  CALL_LOAD_FONTS,
  CALL_CREATE_WINDOWS,
  CALL_MAP_MAIN_WINDOW,
  CALL_ICONIFY_MAIN_WINDOW,
  CALL_QUIT_PROGRAM,
  CALL_COPY_TO_SELECTIONS,  // text: what was copied
  CALL_REQUEST_PASTE,       // value: the selection
  CALL_RING_BELL,
  CALL_SHOW_WINDOW,  // window; value: shown
};

constexpr std::size_t CALL_TEXT_SIZE = 64;

struct Call {
  CallKind kind;
  int window;  // WIN_MAIN, WIN_REGS or WIN_BITS; WIN_MAIN for the main-window-only calls
  int font;    // draw_text, draw_display_text
  int colour;  // clear_window, fill_rect, draw_text (draw_line: 13)
  int x;       // fill_rect, draw_line (x1), draw_text
  int y;
  int width;   // fill_rect, fill_area; draw_line: x2
  int height;  // fill_rect; draw_line: y2
  int value;   // set_cursor: cursor; create_menu, show_menu: menu; set_menu_text: line;
               // request_paste: selection
  char text[CALL_TEXT_SIZE];  // draw_text, set_menu_text, copy_to_selections, cut to fit
};

constexpr std::size_t MAX_CALLS = 8192;

struct QuitRequested {};

// Forgets every recorded call and scripted event; sets colour or monochrome.
void reset(bool colour = true);
// Forgets the recorded calls only.
void clear_calls();
std::size_t call_count();
const Call& call(std::size_t i);
// Calls beyond MAX_CALLS are counted but not kept.
bool overflowed();

// Scripted events for get_next_event, taken in order.  When none is left
// get_next_event returns EV_QUIT.
void push_event(int code, int x = 0, int y = 0);
void push_key(char key);

// The last text set_menu_text was given for line 0..10, whole.
const char* menu_text(int line);

// What show_menu returns next: a choice 1..10, MENU_DISMISSED, or
// MENU_NOT_SHOWN (0), which it returns after that.
void set_menu_choice(int choice);

}  // namespace abacor::recording
