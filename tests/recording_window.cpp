// The recording window layer (see recording_window.h).
#include "tests/recording_window.h"

#include <cstdio>

#include "display/display.h"
#include "engine/calc.h"
#include "tests/shown_windows.h"
#include "x11/window.h"

namespace abacor {

namespace recording {
namespace {

// Stands in for the window system: each drawing or window call fills one Call in a single fixed
// recorder, which tests then read back by index. Input runs the other way, as tests push events
// and a menu choice that get_next_event and show_menu hand to the program. The program's own
// globals, such as event_char and the pointer position, are set along the way, so reset must run
// before a test that counts on a fresh start.
struct ScriptedEvent {
  int code;
  int x;
  int y;
  char key;
};

struct Recorder {
  std::array<Call, MAX_CALLS> calls;                  // the calls kept, oldest first
  std::size_t count = 0;                              // calls made, kept or not
  std::array<ScriptedEvent, 1024> events;             // the script for get_next_event
  std::size_t event_count = 0;                        // events scripted
  std::size_t next_event = 0;                         // the next event to hand out
  int menu_choice = 0;                                // show_menu's next result
  char menu_texts[MENU_CHOICES + 1][TEXT_SIZE] = {};  // set_menu_text's last texts
};

Recorder recorder;

// The count goes up first, so call 8192 fills slot 8191 and call 8193 goes to the shared discard
// slot. Callers can thus fill in the result without checking for room.
Call& record(CallKind kind) {
  static Call discard;
  ++recorder.count;
  Call& c = recorder.count <= MAX_CALLS ? recorder.calls[recorder.count - 1] : discard;
  // Slots are used again after clear_calls, which only zeroes the count, so old fields must be
  // wiped here.
  c = Call{};
  c.kind = kind;
  return c;
}

}  // namespace

void reset(bool colour) {
  clear_calls();
  recorder.event_count = 0;
  recorder.next_event = 0;
  recorder.menu_choice = 0;
  for (auto& text : recorder.menu_texts) {
    // The texts are read as C strings, so ending each at its first byte empties it.
    text[0] = '\0';
  }
  colour_display = colour ? 1 : 0;
  char_width = 6;
  event_char = 0;
  pointer_x = 0;
  pointer_y = 0;
  pasted_length = -1;
  decimal_comma = false;
}

void clear_calls() { recorder.count = 0; }
std::size_t call_count() { return recorder.count < MAX_CALLS ? recorder.count : MAX_CALLS; }
// There is no range check: i must be below call_count(), since later slots may still hold calls
// from before the last clear.
const Call& call(std::size_t i) { return recorder.calls[i]; }
bool overflowed() { return recorder.count > MAX_CALLS; }

void push_event(int code, int x, int y) {
  // An event pushed when all 1024 places are taken is dropped.
  if (recorder.event_count < recorder.events.size()) {
    recorder.events[recorder.event_count++] = ScriptedEvent{code, x, y, 0};
  }
}

void push_key(char key) {
  if (recorder.event_count < recorder.events.size()) {
    recorder.events[recorder.event_count++] = ScriptedEvent{EV_KEY, 0, 0, key};
  }
}

const char* menu_text(int line) {
  return line >= 0 && line <= MENU_CHOICES ? recorder.menu_texts[line] : "";
}

void set_menu_choice(int choice) { recorder.menu_choice = choice; }

}  // namespace recording

using recording::record;

int init_window_system() {
  record(recording::CALL_INIT_WINDOW_SYSTEM);
  return 0;
}
void load_fonts() { record(recording::CALL_LOAD_FONTS); }
void create_windows(int, char**) { record(recording::CALL_CREATE_WINDOWS); }
void map_main_window() { record(recording::CALL_MAP_MAIN_WINDOW); }

void iconify_main_window() { record(recording::CALL_ICONIFY_MAIN_WINDOW); }

void quit_program() {
  // Recorded before the throw, so the call is still in the list when a test catches QuitRequested.
  record(recording::CALL_QUIT_PROGRAM);
  throw recording::QuitRequested{};
}

int get_next_event() {
  auto& r = recording::recorder;
  // next_event stays put here, so further calls keep returning EV_QUIT until another event is
  // pushed.
  if (r.next_event >= r.event_count) {
    return EV_QUIT;
  }
  const auto& e = r.events[r.next_event++];
  // The range below starts at EV_KEY too, so keys must be taken first; otherwise a key would move
  // the pointer to 0, 0.
  if (e.code == EV_KEY) {
    event_char = event_char_value(e.key);
  } else if ((e.code >= EV_KEY && e.code <= EV_RIGHT_UP) || e.code == EV_BITS_DOWN ||
             e.code == EV_BITS_UP) {
    pointer_x = e.x;
    pointer_y = e.y;
  }
  return e.code;
}

void clear_window(int window, int colour) {
  auto& c = record(recording::CALL_CLEAR_WINDOW);
  c.window = window;
  c.colour = colour;
}

void fill_area(int window, int x, int y, int width, int height, int colour) {
  auto& c = record(recording::CALL_FILL_RECT);
  c.window = window;
  c.x = x;
  c.y = y;
  c.width = width;
  c.height = height;
  c.colour = colour;
}

void fill_rect(int x, int y, int width, int height, int colour) {
  fill_area(WIN_MAIN, x, y, width, height, colour);
}

void show_window(int window, int shown) {
  auto& c = record(recording::CALL_SHOW_WINDOW);
  c.window = window;
  c.value = shown;
}

// Answers from the program's visibility flags, not from recorded show_window calls.
bool window_viewable(int window) { return shown_by_program(window); }

bool resource_on(const char*) { return false; }

void draw_line(int x1, int y1, int x2, int y2) {
  auto& c = record(recording::CALL_DRAW_LINE);
  c.window = WIN_MAIN;
  c.colour = 13;
  c.x = x1;
  c.y = y1;
  // The end point is stored as given, not as a size: a line from (1, 2) to (5, 9) has width 5 and
  // height 9.
  c.width = x2;
  c.height = y2;
}

namespace {

void record_text(recording::CallKind kind, int x, int y, int window, int font, int colour,
                 const char* text) {
  auto& c = record(kind);
  c.window = window;
  c.font = font;
  c.colour = colour;
  c.x = x;
  c.y = y;
  copy_text(c.text, text);
}

}  // namespace

void draw_text(int x, int y, int window, int font, int colour, const char* text) {
  record_text(recording::CALL_DRAW_TEXT, x, y, window, font, colour, text);
}

void draw_display_text(int x, int y, int font, int colour, const char* text) {
  record_text(recording::CALL_DRAW_DISPLAY_TEXT, x, y, WIN_MAIN, font, colour, text);
}

void set_cursor(int cursor) { record(recording::CALL_SET_CURSOR).value = cursor; }

void create_menu(int menu) { record(recording::CALL_CREATE_MENU).value = menu; }

void set_menu_text(int line, const char* text) {
  recording::Call& c = record(recording::CALL_SET_MENU_TEXT);
  c.value = line;
  copy_text(c.text, text);
  // A line out of range is still recorded as a call, but has no text to keep.
  if (line >= 0 && line <= MENU_CHOICES) {
    copy_text(recording::recorder.menu_texts[line], text);
  }
}

int show_menu(int menu) {
  record(recording::CALL_SHOW_MENU).value = menu;
  const int choice = recording::recorder.menu_choice;
  // A choice serves once: after set_menu_choice(3), the first call returns 3 and the next 0.
  recording::recorder.menu_choice = 0;
  return choice;
}

void copy_to_selections(const char* text) {
  copy_text(record(recording::CALL_COPY_TO_SELECTIONS).text, text);
}

void request_paste(int selection) { record(recording::CALL_REQUEST_PASTE).value = selection; }

void ring_bell() { record(recording::CALL_RING_BELL); }

}  // namespace abacor
