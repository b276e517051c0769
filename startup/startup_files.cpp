// Start-up files: ".abacorrc" in the home directory, then in the current one.
// read_startup_file reads one file a line at a time and hands each line to
// read_entry, which knows the format: a kind letter (c, f or r, either case),
// an index digit, one blank, the field, and for constants and functions a
// description.  Nothing here reports anything: a missing file, a name too
// long, a file that is no regular file and a line that is no entry are all
// passed over.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "display/display.h"
#include "startup/startup.h"

namespace abacor {

namespace {

// getcwd's buffer.  A directory that fills it cannot fit the file name's
// buffer with "/.abacorrc" added, so such a directory is passed over anyway.
constexpr std::size_t CWD_SIZE = 260;

}  // namespace

const char* home_directory() {
  if (const char* home = std::getenv("HOME")) {
    return home;
  }
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr ? entry->pw_dir : nullptr;
}

namespace {

// Reads directory/.abacorrc.  A name that would not fit its buffer is
// skipped rather than cut, since a cut name is some other file.
void read_file_in(const char* directory) {
  char name[TEXT_SIZE];
  const int length = std::snprintf(name, sizeof name, "%s/%s", directory, STARTUP_FILE_NAME);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof name) {
    return;
  }
  read_startup_file(name);
}

// The length of the decimal number at the start of text: an optional sign,
// digits with an optional point, and an optional exponent; 0 when there is
// none.  strtod alone would also take "inf", "nan" and hexadecimal numbers,
// and a field of letters must leave its entry as it is.
std::size_t decimal_length(const char* text) {
  std::size_t n = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  std::size_t digits = 0;
  for (; is_digit(text[n]); ++n) {
    ++digits;
  }
  if (text[n] == '.') {
    for (++n; is_digit(text[n]); ++n) {
      ++digits;
    }
  }
  if (digits == 0) {
    return 0;
  }
  if (text[n] == 'e' || text[n] == 'E') {
    std::size_t e = n + 1;
    if (text[e] == '+' || text[e] == '-') {
      ++e;
    }
    if (is_digit(text[e])) {
      while (is_digit(text[e])) {
        ++e;
      }
      n = e;
    }
  }
  return n;
}

// A number field: stored only when one could be read, and as a finite
// value: a number too large for a double ("1e400") is unreadable.  Returns
// where the text after the number starts, or null when there was none.
const char* read_number(const char* field, double& value) {
  while (is_blank(*field)) {
    ++field;
  }
  const std::size_t length = decimal_length(field);
  if (length == 0) {
    return nullptr;
  }
  // The number alone, so that strtod reads nothing past it.
  char number[TEXT_SIZE];
  std::snprintf(number, sizeof number, "%.*s", static_cast<int>(length), field);
  const double read = std::strtod(number, nullptr);
  if (!std::isfinite(read)) {
    return nullptr;
  }
  value = read;
  return field + length;
}

// A function field: its first word, expanded, replaces the key sequence;
// a line without a word leaves the function as it was.  Returns where the
// text after the word starts, or null when there was none.
const char* read_function(const char* field, char (&keys)[TEXT_SIZE]) {
  while (is_blank(*field)) {
    ++field;
  }
  char word[TEXT_SIZE];
  std::size_t n = 0;
  while (field[n] != '\0' && !is_blank(field[n]) && n + 1 < sizeof word) {
    word[n] = field[n];
    ++n;
  }
  word[n] = '\0';
  if (n == 0) {
    return nullptr;
  }
  expand_key_escapes(word, keys);
  return field + n;
}

// The free text after the field of a constant or a function describes it:
// blanks around it and the line's end are dropped.  An entry without such
// text leaves an empty description.
void read_description(const char* rest, char (&description)[TEXT_SIZE]) {
  if (rest == nullptr) {
    return;
  }
  while (is_blank(*rest)) {
    ++rest;
  }
  std::size_t n = std::strlen(rest);
  while (n > 0 && is_blank(rest[n - 1])) {
    --n;
  }
  std::snprintf(description, sizeof description, "%.*s", static_cast<int>(n), rest);
}

// One line (or one piece of a long line).  The first three characters must
// be the kind, the index digit and a blank; anything else is no entry.
void read_entry(const char* line) {
  if (line[0] == '\0' || line[1] < '0' || line[1] > '9' || line[2] != ' ') {
    return;
  }
  const auto index = static_cast<std::size_t>(line[1] - '0');
  const char* field = line + 3;
  switch (line[0]) {
    case 'c':
    case 'C':
      read_description(read_number(field, calc.constants[index].value),
                       calc.constants[index].description);
      break;
    case 'r':
    case 'R':
      read_number(field, calc.memory_regs[index]);
      break;
    case 'f':
    case 'F':
      read_description(read_function(field, calc.user_functions[index].keys),
                       calc.user_functions[index].description);
      break;
    default:
      break;
  }
}

}  // namespace

void read_startup_files() {
  for (UserFunction& function : calc.user_functions) {
    function.keys[0] = '\0';
    function.description[0] = '\0';
  }
  const char* home = home_directory();
  if (home == nullptr) {
    return;
  }
  read_file_in(home);

  // A current directory whose path does not fit is passed over like a
  // missing file.
  char cwd[CWD_SIZE];
  if (getcwd(cwd, sizeof cwd) != nullptr) {
    read_file_in(cwd);
  }
}

std::FILE* open_regular_file(const char* name) {
  // O_NONBLOCK keeps the open of a FIFO without a writer from waiting; on a
  // regular file it changes nothing.  O_NOCTTY keeps a terminal device from
  // becoming the process's controlling terminal before it is passed over.
  const int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return nullptr;
  }
  struct stat info = {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "r");
  if (file == nullptr) {
    close(fd);
  }
  return file;
}

long read_regular_file(const char* name, char* buffer, std::size_t size) {
  std::FILE* file = open_regular_file(name);
  if (file == nullptr || size == 0) {
    if (file != nullptr) {
      std::fclose(file);
    }
    return -1;
  }
  const std::size_t read = std::fread(buffer, 1, size - 1, file);
  buffer[read] = '\0';
  std::fclose(file);
  return static_cast<long>(read);
}

void read_startup_file(const char* name) {
  std::FILE* file = open_regular_file(name);
  if (file == nullptr) {
    return;
  }
  // fgets hands a line longer than the buffer over in pieces, and each piece
  // is read as a line of its own.  A NUL byte in a line only ends the text
  // early: nothing here looks past the buffer's terminator.
  char line[TEXT_SIZE];
  for (int pieces = 0; pieces < MAX_FILE_PIECES && std::fgets(line, sizeof line, file) != nullptr;
       ++pieces) {
    read_entry(line);
  }
  std::fclose(file);
}

void expand_key_escapes(const char* field, char (&out)[TEXT_SIZE]) {
  std::size_t n = 0;
  bool escaped = false;
  for (const char* p = field; *p != '\0' && n + 1 < sizeof out; ++p) {
    if (*p == ' ') {
      continue;
    }
    if (*p == '\\') {
      escaped = true;
      continue;
    }
    if (escaped) {
      // Backslash-a to backslash-z give the control characters 1 to 26; a
      // result of 0 (backslash-grave) ends the sequence there.
      out[n] = static_cast<char>((static_cast<unsigned char>(*p) - 96) & 0xff);
      escaped = false;
      if (out[n] == '\0') {
        return;
      }
    } else {
      out[n] = *p;
    }
    ++n;
  }
  out[n] = '\0';
}

}  // namespace abacor
