// Command-line options: read once at start-up, before anything else is
// touched, into the option variables that later steps read.
//
// parse_options scans the words left to right.  An option is chosen by its
// second character alone (and a -W sub-option by its third), so "-help" is
// -h.  Options that need a word take it through take_option_argument, which
// ends the process when it is missing; everything else that is wrong is
// reported and passed over, or shows the usage text.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "startup/startup.h"

namespace abacor {

const char* const DEFAULT_HELP_FILE = ABACOR_HELP_FILE;

char help_file_name[TEXT_SIZE] = "";
bool help_file_name_cut = false;
bool ignored_i_option = false;
IconPosition window_position = {0, 0};
bool window_position_given = false;

namespace {

// The command line as the scan walks it: the words still to scan and the
// position of the current one.
struct Scan {
  char** argv;
  int left;      // words not yet scanned, the current one included
  int position;  // index of the current word
};

// The word after the current one, or null when the command line ends there.
const char* next_word(const Scan& scan) {
  return scan.left > 1 ? scan.argv[scan.position + 1] : nullptr;
}

// Moves past count words that an option consumes, without looking at them.
void skip_words(Scan& scan, int count) {
  scan.left -= count;
  scan.position += count;
}

// The next word, which must be there, copied into dest; it is then consumed.
void take_word(Scan& scan, char (&dest)[TEXT_SIZE], const char* requirement) {
  take_option_argument(dest, next_word(scan), requirement);
  skip_words(scan, 1);
}

// The next word converted as a decimal number: leading blanks, a sign,
// digits; no digits give 0.  The word is first cut to a text's length.
int take_number(Scan& scan, const char* requirement) {
  char scratch[TEXT_SIZE];
  take_word(scan, scratch, requirement);
  const long n = std::strtol(scratch, nullptr, 10);
  return n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

IconPosition take_position(Scan& scan, const char* x_requirement, const char* y_requirement) {
  const int x = take_number(scan, x_requirement);
  const int y = take_number(scan, y_requirement);
  return {x, y};
}

// A geometry that places the window from the right or bottom edge begins
// with "-" ("-0-0"), so a word of "-" and a digit is the geometry, not a
// missing one: no option begins that way.
void take_geometry(Scan& scan) {
  const char* word = next_word(scan);
  if (word != nullptr && word[0] == '-' && std::isdigit(static_cast<unsigned char>(word[1])) != 0) {
    copy_text(geometry, word);
    skip_words(scan, 1);
    return;
  }
  take_word(scan, geometry, "-g needs geometry information");
}

void take_accuracy(Scan& scan) {
  calc.accuracy = take_number(scan, "-a needs accuracy value");
  if (calc.accuracy < 0 || calc.accuracy > 9) {
    std::fprintf(stderr, "%s: accuracy should be in the range 0-9\n", program_name);
    calc.accuracy = DEFAULT_ACCURACY;
  }
}

// The -W sub-option chosen by the word's third character.  The sub-options
// that take words without using them skip them unexamined, options or not.
void parse_w_option(Scan& scan, const char* word) {
  switch (word[2]) {
    case 'i':
      start_iconic = true;
      break;
    case 'p':
      window_position = take_position(scan, "-Wp needs x coordinate", "-Wp needs y coordinate");
      window_position_given = true;
      break;
    case 'P':
      icon_position = take_position(scan, "-WP needs x coordinate", "-WP needs y coordinate");
      icon_position_given = true;
      break;
    case 'H':
    case 'g':
    case 'n':
      break;
    case 'I':
    case 'L':
    case 'T':
    case 'h':
    case 'l':
    case 't':
    case 'w':
      skip_words(scan, 1);
      break;
    case 's':
      skip_words(scan, 2);
      break;
    case 'b':
    case 'f':
      skip_words(scan, 3);
      break;
    default:
      // The letter that chose nothing; "-W" alone has none to show, and the
      // message then names just "-W" instead of writing a NUL byte.
      std::fprintf(stderr, "%s: -W%.1s unknown argument\n", program_name, word + 2);
      break;
  }
}

void parse_option(Scan& scan, const char* word) {
  switch (word[1]) {
    case 'a':
      take_accuracy(scan);
      break;
    case 'd':
      take_word(scan, display_name, "-d needs display information");
      break;
    case 'g':
      take_geometry(scan);
      break;
    case 'h': {
      // A cut name would name some other file: it is kept for the message
      // and not looked for.
      const char* name = next_word(scan);
      help_file_name_cut = name != nullptr && std::strlen(name) >= sizeof help_file_name;
      take_word(scan, help_file_name, "-h needs helpfile name");
      break;
    }
    case 'i':
      ignored_i_option = true;
      break;
    case 'v':
      std::fprintf(stderr, "%s version 2.4.%1d\n", program_name, VERSION_PATCH_LEVEL);
      break;
    case 'W':
      parse_w_option(scan, word);
      break;
    default:
      print_usage();
  }
}

}  // namespace

void parse_options(int argc, char** argv) {
  copy_text(help_file_name, DEFAULT_HELP_FILE);
  help_file_name_cut = std::strlen(DEFAULT_HELP_FILE) >= sizeof help_file_name;
  display_name[0] = '\0';
  geometry[0] = '\0';
  calc.accuracy = DEFAULT_ACCURACY;

  Scan scan = {argv, argc - 1, 1};
  while (scan.left > 0) {
    const char* word = argv[scan.position];
    if (word[0] == '-') {
      parse_option(scan, word);
    }
    skip_words(scan, 1);
  }
}

void take_option_argument(char (&dest)[TEXT_SIZE], const char* word, const char* requirement) {
  if (word == nullptr || word[0] == '-') {
    die("%s: %s as next argument.\n", program_name, requirement);
  }
  copy_text(dest, word);
}

void print_usage() {
  std::fprintf(stderr, "Usage: %s: [-d display] [-g geometry] ", program_name);
  std::fprintf(stderr, "[-h helpfile] [-i] [-v] [-Wi] [-Wp x y] [-WP x y]\n");
  std::exit(0);
}

}  // namespace abacor
