// Start-up and configuration: the start-up order and the event loop, the
// command-line options, the start-up files and the help file.  The top layer:
// it calls the others, and none of them calls it.
//
// Everything here that can fail does so before the display is opened, and
// reports on standard error; nothing is written to files but the kept
// state, when the resource "Keep" asks for it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>

#include "display/display.h"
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

// With the resource "Keep" on: checks the folder (the user's own, closed to
// others; made only in a home folder of the user's), then reads the kept
// registers (after both start-up files, so they override them) and tape
// lines; a folder that is refused is named on standard error once, and
// nothing is kept.
void start_keeping();
// With "Keep" on, before load_fonts: the window's factor kept from an
// earlier run, into kept_window_scale; nothing when there is none.  The
// folder is checked here, once, for start_keeping too.
void read_kept_scale();
// Whether the window's factor differs from the one kept.
bool kept_scale_changed();
// Writes what changed since the last write, merged into the files as they
// now stand; a write that fails is tried again at the next change and at
// exit, and while writes fail the register window's title says so (the
// bell rings once, and one line goes to standard error).  The event loop
// calls it after each event that changed them (kept_state_changed), or
// that changed the window's factor (kept_scale_changed).
void save_kept_state();

// The kept files' formats, for reading, writing and the fuzz target.  A
// register's line is "rD VALUE", a finite decimal number or inf, -inf or
// nan; the last line of a register wins and every other line is passed
// over.
struct KeptRegisters {
  std::array<double, REGISTER_COUNT> values;
  std::array<bool, REGISTER_COUNT> present;  // the file has a sound line for it
};
void parse_kept_registers(const char* text, std::size_t length, KeptRegisters& out);
// Writes all registers' lines into out (size bytes); returns their length.
std::size_t format_kept_registers(const std::array<double, REGISTER_COUNT>& values, char* out,
                                  std::size_t size);
// The tape's lines, "START LENGTH TEXT" each with its newline, as far as
// they are sound and at most max; returns how many were read into lines.
int parse_kept_tape(const char* text, std::size_t length, TapeLine* lines, int max);
std::size_t format_kept_tape(const TapeLine* lines, int count, char* out, std::size_t size);

// ---- The help file (startup/help_file.cpp) ----

// Opens the help file by name, then along "PATH"; a name that was cut to
// fit its buffer (name_cut) names some other file and is not looked for.
void locate_help_file(const char* name, bool name_cut = false);

}  // namespace abacor
