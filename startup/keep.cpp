// Registers, the paper tape and the window's factor kept between runs when
// the resource "Keep" asks for it, in $XDG_STATE_HOME/abacor/ (or
// ~/.local/state/abacor/): "registers" in the start-up file's format ("r5
// 42"), "tape", one "START LENGTH TEXT" line per tape line, and "scale",
// "eighths N".  Each write goes to a new file made with O_EXCL|O_NOFOLLOW in
// the same folder, flushed and renamed over the old one, so that a crash or
// a full disk leaves the old file whole.  Without "Keep" no file is opened,
// made or written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/display.h"
#include "startup/startup.h"

namespace abacor {

namespace {

constexpr const char* REGISTERS_FILE = "registers";
constexpr const char* TAPE_FILE = "tape";
constexpr const char* SCALE_FILE = "scale";

struct Keeping {
  bool on;                 // the files are written after each step that changes them
  char folder[TEXT_SIZE];  // where they are
  unsigned serial;         // makes each new file's name its own
  int scale;               // the window's factor in eighths as last kept, or read
};

Keeping keeping = {};

// The contents of one file as it is written: the tape at its longest, a
// line's text and its two numbers.
char contents[TAPE_LINES * (TAPE_TEXT_SIZE + 24)];

// name inside the folder; false when it does not fit the buffer.
bool path_of(char (&path)[TEXT_SIZE], const char* name) {
  const int length = std::snprintf(path, sizeof path, "%s/%s", keeping.folder, name);
  return length > 0 && static_cast<std::size_t>(length) < sizeof path;
}

// The folder's name: XDG_STATE_HOME when set and absolute, else the home's
// .local/state; false when there is none or it does not fit.
bool choose_folder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  int length = 0;
  if (state != nullptr && state[0] == '/') {
    length = std::snprintf(keeping.folder, sizeof keeping.folder, "%s/abacor", state);
  } else {
    const char* home = home_directory();
    if (home == nullptr || home[0] == '\0') {
      return false;
    }
    length = std::snprintf(keeping.folder, sizeof keeping.folder, "%s/.local/state/abacor", home);
  }
  return length > 0 && static_cast<std::size_t>(length) < sizeof keeping.folder;
}

// Makes the folder and any missing folder above it, each with mode 0700.
bool make_folder() {
  char path[TEXT_SIZE];
  copy_text(path, keeping.folder);
  for (char* p = path + 1; *p != '\0'; ++p) {
    if (*p == '/') {
      *p = '\0';
      if (mkdir(path, 0700) != 0 && errno != EEXIST) {
        return false;
      }
      *p = '/';
    }
  }
  if (mkdir(path, 0700) != 0 && errno != EEXIST) {
    return false;
  }
  struct stat info = {};
  if (lstat(path, &info) != 0 || !S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return access(path, W_OK | X_OK) == 0;
}

void stop_keeping(const char* what) {
  std::fprintf(stderr, "%s: cannot keep registers and tape in %s: %s%s\n", program_name,
               keeping.folder, what, std::strerror(errno));
  keeping.on = false;
}

// Reads the tape file's lines while they are sound: at most the tape's
// length, each "START LENGTH TEXT" with its newline.
void read_tape() {
  char path[TEXT_SIZE];
  if (!path_of(path, TAPE_FILE)) {
    return;
  }
  std::FILE* file = open_regular_file(path);
  if (file == nullptr) {
    return;
  }
  char line[TAPE_TEXT_SIZE + 32];
  for (int n = 0; n < TAPE_LINES && std::fgets(line, sizeof line, file) != nullptr; ++n) {
    char* end = std::strchr(line, '\n');
    char* after_start = nullptr;
    const long start = std::strtol(line, &after_start, 10);
    if (end == nullptr || after_start == line || *after_start != ' ') {
      break;
    }
    char* after_length = nullptr;
    const long length = std::strtol(after_start + 1, &after_length, 10);
    if (after_length == after_start + 1 || *after_length != ' ' || start < 0 || length < 0 ||
        start > static_cast<long>(TAPE_TEXT_SIZE) || length > static_cast<long>(TAPE_TEXT_SIZE)) {
      break;
    }
    *end = '\0';
    add_tape_line(after_length + 1, static_cast<int>(start), static_cast<int>(length));
  }
  std::fclose(file);
}

// Writes length bytes of contents as the file name, through a new file
// renamed over it.
bool write_file(const char* name, std::size_t length) {
  char target[TEXT_SIZE];
  char fresh[TEXT_SIZE];
  if (!path_of(target, name)) {
    errno = ENAMETOOLONG;
    return false;
  }
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    const int n = std::snprintf(fresh, sizeof fresh, "%s.%ld.%u", target,
                                static_cast<long>(getpid()), keeping.serial++);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof fresh) {
      errno = ENAMETOOLONG;
      return false;
    }
    fd = open(fresh, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
      return false;
    }
  }
  if (fd < 0) {
    return false;
  }
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = write(fd, contents + done, length - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  const bool written = done == length && fsync(fd) == 0;
  const int saved = errno;
  if (close(fd) != 0 || !written || rename(fresh, target) != 0) {
    errno = written ? errno : saved;
    unlink(fresh);
    return false;
  }
  return true;
}

std::size_t format_registers() {
  std::size_t used = 0;
  for (int r = 0; r < REGISTER_COUNT; ++r) {
    const int n = std::snprintf(contents + used, sizeof contents - used, "r%d %.17g\n", r,
                                calc.memory_regs[static_cast<std::size_t>(r)]);
    if (n > 0) {
      used += static_cast<std::size_t>(n);
    }
  }
  return used;
}

std::size_t format_tape() {
  std::size_t used = 0;
  for (int n = tape_first(); n < tape_length(); ++n) {
    const TapeLine* line = tape_line(n);
    const int written = std::snprintf(contents + used, sizeof contents - used, "%d %d %s\n",
                                      line->number_start, line->number_length, line->text);
    if (written < 0 || static_cast<std::size_t>(written) >= sizeof contents - used) {
      break;
    }
    used += static_cast<std::size_t>(written);
  }
  return used;
}

}  // namespace

void read_kept_scale() {
  char path[TEXT_SIZE];
  if (!choose_folder() || !path_of(path, SCALE_FILE)) {
    return;
  }
  std::FILE* file = open_regular_file(path);
  if (file == nullptr) {
    return;
  }
  char line[32];
  // "eighths N\n", N from 8 to 64: anything else is not used.
  constexpr char WORD[] = "eighths ";
  if (std::fgets(line, sizeof line, file) != nullptr &&
      std::strncmp(line, WORD, sizeof WORD - 1) == 0) {
    const char* digits = line + sizeof WORD - 1;
    char* end = nullptr;
    const long eighths = std::strtol(digits, &end, 10);
    if (end != digits && *end == '\n' && end[1] == '\0' && eighths >= 8 && eighths <= 64) {
      kept_window_scale = static_cast<int>(eighths);
      keeping.scale = kept_window_scale;
    }
  }
  std::fclose(file);
}

bool kept_scale_changed() { return keeping.on && keeping.scale != window_scale; }

void start_keeping() {
  if (!choose_folder()) {
    std::fprintf(stderr, "%s: cannot keep registers and tape: no folder for them\n", program_name);
    return;
  }
  // What is there is read even from a folder that cannot be written.
  char path[TEXT_SIZE];
  if (path_of(path, REGISTERS_FILE)) {
    read_startup_file(path);
  }
  read_tape();
  keeping.on = true;
  // Without a kept factor the start's own is not written until a resize
  // changes it.
  if (keeping.scale == 0) {
    keeping.scale = window_scale;
  }
  if (!make_folder()) {
    stop_keeping("");
  }
}

void save_kept_state() {
  if (!keeping.on) {
    return;
  }
  if (!write_file(REGISTERS_FILE, format_registers())) {
    stop_keeping("registers: ");
    return;
  }
  if (!write_file(TAPE_FILE, format_tape())) {
    stop_keeping("tape: ");
    return;
  }
  if (keeping.scale != window_scale) {
    const int n = std::snprintf(contents, sizeof contents, "eighths %d\n", window_scale);
    if (n < 0 || !write_file(SCALE_FILE, static_cast<std::size_t>(n))) {
      stop_keeping("scale: ");
      return;
    }
    keeping.scale = window_scale;
  }
}

}  // namespace abacor
