// Command-line options (not yet written).
#include <cstdlib>

#include "startup/startup.h"

namespace abacor {

const char* const DEFAULT_HELP_FILE = ABACOR_HELP_FILE;

char help_file_name[TEXT_SIZE] = "";
char display_name[TEXT_SIZE] = "";
char geometry[TEXT_SIZE] = "";
bool start_iconic = false;
IconPosition icon_position = {0, 0};
bool icon_position_given = false;
bool ignored_i_option = false;
IconPosition window_position = {0, 0};
bool window_position_given = false;

void parse_options(int, char**) {
  copy_text(help_file_name, DEFAULT_HELP_FILE);
  calc.accuracy = DEFAULT_ACCURACY;
}

void take_option_argument(char (&)[TEXT_SIZE], const char*, const char*) {}

void print_usage() { std::exit(0); }

}  // namespace abacor
