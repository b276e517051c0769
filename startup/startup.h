// Start-up and configuration: the start-up order and the event loop, the
// command-line options, the start-up files and the help file.  The top layer:
// it calls the others, and none of them calls it.
//
// Everything here that can fail does so before the display is opened, and
// reports on standard error; nothing is written to files.
#pragma once

#include <cstdio>

#include "engine/calc.h"
#include "x11/window.h"

namespace abacor {

// ---- Start-up and the loop (startup/startup.cpp) ----

// Brings the calculator up in its fixed order and runs the event loop.
[[noreturn]] void start_calculator(int argc, char** argv);
// Step 8 of the start-up: the state defaults, with the digit buttons
// coloured for DEC.  Draws nothing visible before the first repaint.
void init_calculator_state();
// Hands every event code to handle_event, for ever.
[[noreturn]] void run_event_loop();
// The end of the program when another program has destroyed the main
// window (EV_WINDOW_GONE): one line on standard error, status 0.
[[noreturn]] void end_without_main_window();

// ---- Command-line options (startup/options.cpp) ----

constexpr int VERSION_PATCH_LEVEL = 13;

// The options the window layer starts with are declared in x11/window.h.
extern char help_file_name[TEXT_SIZE];  // -h; the default help file otherwise
extern bool help_file_name_cut;         // the -h word did not fit help_file_name
extern bool ignored_i_option;           // -i: accepted, has no effect
extern IconPosition window_position;    // -Wp x y: accepted, has no effect
extern bool window_position_given;      // -Wp was given

// The help file name the build was configured with.
extern const char* const DEFAULT_HELP_FILE;

void parse_options(int argc, char** argv);
// Copies word into dest, or ends the process when word is missing or is an
// option.
void take_option_argument(char (&dest)[TEXT_SIZE], const char* word, const char* requirement);
[[noreturn]] void print_usage();

// ---- Start-up files (startup/startup_files.cpp) ----

constexpr const char* STARTUP_FILE_NAME = ".abacorrc";

// Opens name for reading when it is a regular file, or a symbolic link to
// one; null for anything else.  The open does not block, so a FIFO or a
// device is passed over like a missing file.
std::FILE* open_regular_file(const char* name);

// The home directory: "HOME" if set (even empty), else the user database's
// entry for this process's user; null when neither has one.
const char* home_directory();

void read_startup_files();
void read_startup_file(const char* name);
// Expands the backslash escapes of a function field into out.
void expand_key_escapes(const char* field, char (&out)[TEXT_SIZE]);

// ---- Registers and tape kept between runs (startup/keep.cpp) ----

// With the resource "Keep" on: reads the kept registers (after both
// start-up files, so they override them) and tape lines, and makes their
// folder; a folder that cannot be made or written is named on standard
// error once, and nothing is kept.
void start_keeping();
// With "Keep" on, before load_fonts: the window's factor kept from an
// earlier run, into kept_window_scale; nothing when there is none.
void read_kept_scale();
// Whether the window's factor differs from the one kept.
bool kept_scale_changed();
// Writes the registers and the tape, when they are kept; a write that
// fails is named on standard error once and keeping stops.  The event
// loop calls it after each event that changed them (kept_state_changed),
// and an exit may call it for a last write.
void save_kept_state();

// ---- The help file (startup/help_file.cpp) ----

// Opens the help file by name, then along "PATH"; a name that was cut to
// fit its buffer (name_cut) names some other file and is not looked for.
void locate_help_file(const char* name, bool name_cut = false);

}  // namespace abacor
