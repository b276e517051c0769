// The start-up order and the event loop.
//
// start_calculator is the whole life of the program: configuration that needs
// no display, the window system, the state defaults, the first display, and
// then the loop, which never returns.  Each step is an operation of another
// file; only their order lives here.
#include "startup/startup.h"

#include <cstdio>
#include <cstdlib>

#include "display/display.h"
#include "engine/calc.h"
#include "x11/window.h"

namespace abacor {

void init_calculator_state() {
  calc.pending_key = 0;
  registers_visible = false;
  calc.window_requests = 0;
  calc.show_key_captions = false;
  calc.hyperbolic = false;
  calc.inverse = false;
  calc.base = BASE_DEC;
  grey_digit_buttons(BASE_DEC);
  calc.trig_type = TRIG_DEG;
  calc.display_type = TYPE_FIX;
  copy_text(fix_sci_label, "SCI ");
  pressed_event = 0;
  tape_visible = false;
  clear_tape();
  forget_steps();
}

void run_event_loop() {
  for (;;) {
    const int code = get_next_event();
    // The start-up layer ends the program itself when the main window is
    // gone, so that the layers below never call up into it.
    if (code == EV_WINDOW_GONE) {
      end_without_main_window();
    }
    handle_event(code);
    if (kept_state_changed() || kept_scale_changed()) {
      save_kept_state();
    }
  }
}

void end_without_main_window() {
  std::fprintf(stderr, "%s: the main window was destroyed\n", program_name);
  save_kept_state();
  std::exit(0);
}

void start_calculator(int argc, char** argv) {
  // Configuration first, before any connection to the display, so that every
  // message of these steps goes to standard error whatever the display.
  copy_text(program_name, argc > 0 && argv[0] != nullptr ? argv[0] : "abacor");
  parse_options(argc, argv);
  locate_help_file(help_file_name, help_file_name_cut);
  read_startup_files();

  // The window system.  The X layer ends the process itself when the display
  // cannot be opened, so this branch is only a guard for other layers.
  if (init_window_system() != 0) {
    die("Error initialising window system.\n");
  }
  if (resource_on("Keep")) {
    read_kept_scale();
  }
  load_fonts();
  create_windows(argc, argv);
  create_menus();

  // The state defaults, then the first display.  The panel's other items
  // appear with the first exposure's repaint.
  init_calculator_state();
  if (resource_on("Keep")) {
    start_keeping();
  }
  map_main_window();
  if (resource_on("Bits")) {
    toggle_bit_window();
  }
  if (resource_on("Tape")) {
    toggle_tape();
  }
  clear_all();
  set_cursor(CURSOR_NORMAL);

  run_event_loop();
}

}  // namespace abacor
