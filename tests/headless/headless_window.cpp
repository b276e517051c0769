// A scripted window layer: standard input is the keyboard, nothing is drawn.
//
// The first event is the repaint a real window gets when it is mapped, so the
// panel items hold what the program would show.  Every later event is one
// byte of input, delivered as a typed key through handle_event, the road a
// real key takes.  The end of the input, like QUIT, prints the report.
#include <cstdio>
#include <cstdlib>

#include "display/display.h"
#include "engine/calc.h"
#include "tests/headless/headless.h"
#include "tests/shown_windows.h"
#include "x11/window.h"

namespace abacor {

bool headless::trace = false;

namespace {

bool repainted = false;  // the first event, the map's repaint, was given
// A companion window was shown: a real one would now be exposed, and its
// repaint is the next event.
int exposure_owed = 0;
bool key_given = false;  // a key was handed out, so a trace line is owed

void print_trace() {
  if (headless::trace && key_given) {
    std::printf("display=%s\nop=%s\n", panel_items[ITEM_DISPLAY].text, panel_items[ITEM_OP].text);
  }
  key_given = false;
}

[[noreturn]] void report_and_exit() {
  print_trace();
  std::printf("display=%s\n", panel_items[ITEM_DISPLAY].text);
  std::printf("op=%s\n", panel_items[ITEM_OP].text);
  std::printf("base=%s\n", BASE_NAMES[static_cast<std::size_t>(calc.base)]);
  std::printf("trig=%s\n", TRIG_NAMES[static_cast<std::size_t>(calc.trig_type)]);
  std::printf("numtype=%s\n", NUMTYPE_NAMES[static_cast<std::size_t>(calc.display_type)]);
  std::printf("hyp=%d\n", calc.hyperbolic ? 1 : 0);
  std::printf("inv=%d\n", calc.inverse ? 1 : 0);
  std::printf("error=%d\n", calc.error_state ? 1 : 0);
  std::printf("accuracy=%d\n", calc.accuracy);
  std::printf("value=%.17g\n", calc.display_value);
  std::printf("regs=");
  for (int r = 0; r < REGISTER_COUNT; ++r) {
    std::printf("%s%s", r > 0 ? "|" : "", register_line(r));
  }
  std::printf("\n");
  std::fflush(stdout);
  std::exit(0);
}

}  // namespace

int init_window_system() {
  colour_display = 1;  // the scripted screen is a colour one
  return 0;
}
void load_fonts() {}
void create_windows(int, char**) {}
void map_main_window() {}

void iconify_main_window() {}

void quit_program() { report_and_exit(); }

int get_next_event() {
  if (!repainted) {
    repainted = true;
    return EV_REPAINT;
  }
  if (exposure_owed != 0) {
    const int code = exposure_owed;
    exposure_owed = 0;
    return code;
  }
  print_trace();
  const int c = std::getchar();
  if (c == EOF) {
    report_and_exit();
  }
  key_given = true;
  // Ctrl+Z and Ctrl+Y, which no button has, are undo and redo as in the
  // window.
  if (c == ctrl('Z')) {
    return EV_UNDO;
  }
  if (c == ctrl('Y')) {
    return EV_REDO;
  }
  event_char = event_char_value(static_cast<char>(c));
  return EV_KEY;
}

void clear_window(int, int) {}
void fill_rect(int, int, int, int, int) {}
void fill_area(int, int, int, int, int, int) {}
void show_window(int window, int shown) {
  if (shown == 0) {
    return;
  }
  switch (window) {
    case WIN_REGS:
      exposure_owed = EV_REPAINT_REGS;
      break;
    case WIN_BITS:
      exposure_owed = EV_REPAINT_BITS;
      break;
    case WIN_TAPE:
      exposure_owed = EV_REPAINT_TAPE;
      break;
    default:
      break;
  }
}
bool window_viewable(int window) { return shown_by_program(window); }

bool resource_on(const char*) { return false; }
void draw_line(int, int, int, int) {}
void draw_text(int, int, int, int, int, const char*) {}
void draw_display_text(int, int, int, int, const char*) {}
void set_cursor(int) {}
void create_menu(int) {}
void set_menu_text(int, const char*) {}
int show_menu(int) { return 0; }
// The driver has no other programs to copy to or paste from.
void copy_to_selections(const char*) {}
void request_paste(int) {}
void ring_bell() {}

}  // namespace abacor
