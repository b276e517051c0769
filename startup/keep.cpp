// Registers, the paper tape and the window's factor kept between runs when
// "Keep" asks for it, in $XDG_STATE_HOME/abacor/ (or ~/.local/state/abacor/),
// a folder of the user's own: "registers" ("r5 42"), "tape" ("START LENGTH
// TEXT" a line) and "scale" ("eighths N").  The folder is
// opened once and all else is done relative to it.  Each write takes the
// lock file, merges into the files as they stand and replaces each through a
// new file, flushed and renamed over it; a failed write is tried again.
// Without "Keep" no file is opened, made or written.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "display/display.h"
#include "engine/number.h"
#include "startup/startup.h"

namespace abacor {

namespace {

constexpr const char* REGISTERS_FILE = "registers";
constexpr const char* TAPE_FILE = "tape";
constexpr const char* SCALE_FILE = "scale";
constexpr const char* LOCK_FILE = "lock";

// Which file a kept file is, as the stamp of its inode: another program's
// rename gives the name a new one.
struct FileStamp {
  dev_t device;
  ino_t inode;
  off_t size;
  long long modified_ns;
};

bool operator==(const FileStamp& a, const FileStamp& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified_ns == b.modified_ns;
}

FileStamp stamp_of(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size,
          static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

struct Keeping {
  bool on;                 // the files are written after each step that changes them
  bool failing;            // the last write failed: the mark is shown
  int folder_fd = -1;      // the folder, opened once
  char folder[TEXT_SIZE];  // its name, for the messages
  unsigned serial;         // with the pid, makes each new file's name its own
  // The registers as this run last wrote them (or read them): the ones that
  // differ are this run's changes, merged into the file.
  std::array<double, REGISTER_COUNT> registers_written;
  bool registers_due;  // a write of the registers failed and is owed
  // Tape lines before tape_sent are in the file; those from tape_tail on
  // end it, as long as the file is still as this run left it (tape_left).
  int tape_sent;
  int tape_tail;
  FileStamp tape_left;
  bool tape_due;      // a write of the tape failed and is owed
  bool folder_tried;  // open_folder has run (once, before the fonts)
  int scale;          // the window's factor in eighths as last kept, or read
};

Keeping keeping;

// The contents of one file as it is read or written: the tape at its
// longest, a line's text and its two numbers.
constexpr std::size_t FILE_SIZE = TAPE_LINES * (TAPE_TEXT_SIZE + 24);
char contents[FILE_SIZE];
char read_buffer[FILE_SIZE];
std::array<TapeLine, TAPE_LINES> file_lines;  // the tape file as it now stands

void say(const char* what, const char* why) {
  std::fprintf(stderr, "%s: cannot keep registers and tape in %s: %s%s\n", program_name,
               keeping.folder, what, why);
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

// Folders are made only for the owner of the home folder: run as root with
// another user's HOME, the program would leave folders there that the user
// cannot write.
bool home_is_ours() {
  const char* home = home_directory();
  struct stat info = {};
  if (home == nullptr || stat(home, &info) != 0) {
    say("no home folder to make it in", "");
    return false;
  }
  if (info.st_uid != geteuid()) {
    std::fprintf(
        stderr,
        "%s: cannot keep registers and tape in %s: the home folder %s belongs to another user\n",
        program_name, keeping.folder, home);
    return false;
  }
  return true;
}

// Makes the folder and any missing folder above it, each with mode 0700.
void make_folder() {
  char path[TEXT_SIZE];
  copy_text(path, keeping.folder);
  for (char* p = path + 1; *p != '\0'; ++p) {
    if (*p == '/') {
      *p = '\0';
      mkdir(path, 0700);
      *p = '/';
    }
  }
  mkdir(path, 0700);
}

// The folder, opened without following a link in its last step, or -1
// after saying why not.  It must be the user's own and closed to others:
// anyone who can write in it could plant registers and lines.
int open_folder() {
  constexpr int FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(keeping.folder, FLAGS);
  if (fd < 0 && errno == ENOENT) {
    if (!home_is_ours()) {
      return -1;
    }
    make_folder();
    fd = open(keeping.folder, FLAGS);
  }
  if (fd < 0) {
    struct stat info = {};
    const int saved = errno;
    if (lstat(keeping.folder, &info) == 0 && S_ISLNK(info.st_mode)) {
      say("it is a symbolic link", "");
    } else {
      say("", std::strerror(saved));
    }
    return -1;
  }
  struct stat info = {};
  const char* refused = nullptr;
  if (fstat(fd, &info) != 0) {
    refused = std::strerror(errno);
  } else if (info.st_uid != geteuid()) {
    refused = "it belongs to another user";
  } else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    refused = "other users may write in it";
  }
  if (refused != nullptr) {
    say("", refused);
    close(fd);
    return -1;
  }
  return fd;
}

// Reads a kept file into read_buffer, at most its size less one, and
// terminates it; 0 for a missing file or anything but a regular file.  The
// stamp is the file's, or all zero.
std::size_t read_kept_file(const char* name, FileStamp* stamp = nullptr) {
  if (stamp != nullptr) {
    *stamp = {};
  }
  const int fd =
      openat(keeping.folder_fd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return 0;
  }
  struct stat info = {};
  std::size_t used = 0;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    if (stamp != nullptr) {
      *stamp = stamp_of(info);
    }
    while (used + 1 < sizeof read_buffer) {
      const ssize_t n = read(fd, read_buffer + used, sizeof read_buffer - 1 - used);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        break;
      }
      used += static_cast<std::size_t>(n);
    }
  }
  close(fd);
  read_buffer[used] = '\0';
  return used;
}

// A name of this program's own new files: "registers.PID.N" or
// "tape.PID.N"; the pid, or -1 for any other name.
long temporary_pid(const char* name) {
  for (const char* kept : {REGISTERS_FILE, TAPE_FILE}) {
    const std::size_t n = std::strlen(kept);
    if (std::strncmp(name, kept, n) != 0 || name[n] != '.') {
      continue;
    }
    char* end = nullptr;
    const long pid = std::strtol(name + n + 1, &end, 10);
    if (end == name + n + 1 || *end != '.' || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) {
      return -1;
    }
    const char* serial = end + 1;
    if (*serial == '\0' || std::strspn(serial, "0123456789") != std::strlen(serial)) {
      return -1;
    }
    return pid;
  }
  return -1;
}

// Removes the new files that runs killed before their rename left: those
// of a pid that no longer runs, and those of this pid, which no earlier run
// of it can still be writing.  Only regular files of the user.
void remove_stale_files() {
  const int fd = dup(keeping.folder_fd);
  DIR* folder = fd >= 0 ? fdopendir(fd) : nullptr;
  if (folder == nullptr) {
    if (fd >= 0) {
      close(fd);
    }
    return;
  }
  while (const dirent* entry = readdir(folder)) {
    const long pid = temporary_pid(entry->d_name);
    if (pid < 0 || (pid != getpid() && (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH))) {
      continue;
    }
    struct stat info = {};
    if (fstatat(keeping.folder_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == geteuid()) {
      unlinkat(keeping.folder_fd, entry->d_name, 0);
    }
  }
  closedir(folder);
}

// Writes length bytes of contents as the file name, through a new file
// renamed over it; the new file's stamp goes to stamp.
bool write_file(const char* name, std::size_t length, FileStamp& stamp) {
  char fresh[TEXT_SIZE];
  int fd = -1;
  for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
    std::snprintf(fresh, sizeof fresh, "%s.%ld.%u", name, static_cast<long>(getpid()),
                  keeping.serial++);
    fd = openat(keeping.folder_fd, fresh, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                0600);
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
      if (n == 0) {
        errno = ENOSPC;
      }
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  struct stat info = {};
  bool written = done == length && fsync(fd) == 0 && fstat(fd, &info) == 0;
  int saved = errno;
  if (close(fd) != 0 && written) {
    written = false;
    saved = errno;
  }
  if (!written || renameat(keeping.folder_fd, fresh, keeping.folder_fd, name) != 0) {
    saved = written ? errno : saved;
    unlinkat(keeping.folder_fd, fresh, 0);
    errno = saved;
    return false;
  }
  stamp = stamp_of(info);
  // The rename is in the folder's own blocks: without this a power loss
  // could bring the old file back.
  fsync(keeping.folder_fd);
  return true;
}

// The same double, bit for bit (so 0 and -0 differ), or both NaN.
bool same_value(double a, double b) { return same_bits(a, b) || (std::isnan(a) && std::isnan(b)); }

// The registers this run changed since its last write, merged into the file
// as it now stands.
bool write_registers() {
  KeptRegisters file = {};
  parse_kept_registers(read_buffer, read_kept_file(REGISTERS_FILE), file);
  std::array<double, REGISTER_COUNT> merged = {};
  for (std::size_t r = 0; r < merged.size(); ++r) {
    const bool changed = !same_value(calc.memory_regs[r], keeping.registers_written[r]);
    merged[r] = changed || !file.present[r] ? calc.memory_regs[r] : file.values[r];
  }
  FileStamp stamp = {};
  if (!write_file(REGISTERS_FILE, format_kept_registers(merged, contents, sizeof contents),
                  stamp)) {
    return false;
  }
  keeping.registers_written = calc.memory_regs;
  return true;
}

// This run's new tape lines after the file's.  When the file is as this run
// left it, its last lines are this run's own and are written anew, so that
// undo takes a line back out of the file too.
bool write_tape() {
  FileStamp now = {};
  const int count =
      parse_kept_tape(read_buffer, read_kept_file(TAPE_FILE, &now), file_lines.data(), TAPE_LINES);
  int keep_from_file = count;
  int first_own = std::min(keeping.tape_sent, tape_length());
  if (now == keeping.tape_left) {
    keep_from_file = std::max(0, count - (keeping.tape_sent - keeping.tape_tail));
    first_own = keeping.tape_tail;
  }
  first_own = std::clamp(first_own, tape_first(), tape_length());
  const int own = tape_length() - first_own;
  // The oldest lines go when the two together are longer than the tape.
  const int skip = std::max(0, keep_from_file + own - TAPE_LINES);
  std::size_t used = 0;
  const auto add = [&](const TapeLine& line) {
    used += format_kept_tape(&line, 1, contents + used, sizeof contents - used);
  };
  for (int n = std::min(skip, keep_from_file); n < keep_from_file; ++n) {
    add(file_lines[static_cast<std::size_t>(n)]);
  }
  for (int n = first_own + std::max(0, skip - keep_from_file); n < tape_length(); ++n) {
    add(*tape_line(n));
  }
  FileStamp stamp = {};
  if (!write_file(TAPE_FILE, used, stamp)) {
    return false;
  }
  keeping.tape_tail = first_own;
  keeping.tape_sent = tape_length();
  keeping.tape_left = stamp;
  return true;
}

// The lock that makes each write a merge: held while the files are read
// and replaced, never for long, so a few tries are enough.
int take_lock() {
  const int fd =
      openat(keeping.folder_fd, LOCK_FILE, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return -1;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      return fd;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      break;
    }
    const timespec pause = {0, 10000000};
    nanosleep(&pause, nullptr);
  }
  const int saved = errno;
  close(fd);
  errno = saved;
  return -1;
}

// What went wrong with a write: which file, and errno.
struct Failure {
  const char* what;
  int why;
};

// Writes the files that are owed under the lock; the first failure, if any.
Failure write_files(bool registers, bool tape) {
  Failure failure = {nullptr, 0};
  const int lock = take_lock();
  if (lock < 0) {
    keeping.registers_due = keeping.registers_due || registers;
    keeping.tape_due = keeping.tape_due || tape;
    return {"the lock: ", errno};
  }
  // Each file on its own: a tape that cannot be written keeps no register
  // from its file.
  if (registers) {
    keeping.registers_due = !write_registers();
    if (keeping.registers_due) {
      failure = {"registers: ", errno};
    }
  }
  if (tape) {
    keeping.tape_due = !write_tape();
    if (keeping.tape_due && failure.what == nullptr) {
      failure = {"tape: ", errno};
    }
  }
  close(lock);
  return failure;
}

// Writes what is owed; tell: the user hears of the first failure and of the
// recovery (not at exit, where the window is going).
void write_owed(bool tell) {
  const bool registers =
      keeping.registers_due ||
      !std::ranges::equal(calc.memory_regs, keeping.registers_written, same_value);
  const bool tape = keeping.tape_due || tape_length() != keeping.tape_sent;
  if (!registers && !tape) {
    return;
  }
  const Failure failure = write_files(registers, tape);
  const bool failing = keeping.registers_due || keeping.tape_due;
  if (failing == keeping.failing) {
    return;
  }
  keeping.failing = failing;
  if (failing) {
    std::fprintf(
        stderr, "%s: cannot keep registers and tape in %s: %s%s (tried again at the next change)\n",
        program_name, keeping.folder, failure.what != nullptr ? failure.what : "",
        std::strerror(failure.why));
  } else {
    std::fprintf(stderr, "%s: registers and tape kept in %s again\n", program_name, keeping.folder);
  }
  if (tell) {
    if (failing) {
      ring_bell();
    }
    show_keeping_failed(failing);
  }
}

void write_at_exit() {
  if (keeping.on) {
    write_owed(false);
  }
}

bool is_decimal_char(char c) {
  return is_digit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// One register's value: a finite decimal number, or one of the words the
// writer uses for the values that are not.  False for anything else, such
// as a number too large for a double.
bool read_value(const char* text, const char* end, double& value) {
  const auto length = static_cast<std::size_t>(end - text);
  const struct {
    const char* word;
    double value;
  } words[] = {{"inf", HUGE_VAL}, {"-inf", -HUGE_VAL}, {"nan", std::nan("")}};
  for (const auto& w : words) {
    if (length == std::strlen(w.word) && std::strncmp(text, w.word, length) == 0) {
      value = w.value;
      return true;
    }
  }
  char number[64];
  if (length == 0 || length >= sizeof number || !std::all_of(text, end, is_decimal_char)) {
    return false;
  }
  std::memcpy(number, text, length);
  number[length] = '\0';
  char* after = nullptr;
  const double read = std::strtod(number, &after);
  if (after != number + length || !std::isfinite(read)) {
    return false;
  }
  value = read;
  return true;
}

}  // namespace

void parse_kept_registers(const char* text, std::size_t length, KeptRegisters& out) {
  const char* end = text + length;
  for (const char* line = text; line < end;) {
    const char* stop = std::find(line, end, '\n');
    // "rD VALUE", the value up to the line's end; only registers are read
    // from this file, constants and functions never.
    if (stop - line >= 4 && line[0] == 'r' && is_digit(line[1]) && line[2] == ' ') {
      const auto r = static_cast<std::size_t>(line[1] - '0');
      if (read_value(line + 3, stop, out.values[r])) {
        out.present[r] = true;
      }
    }
    line = stop + 1;
  }
}

std::size_t format_kept_registers(const std::array<double, REGISTER_COUNT>& values, char* out,
                                  std::size_t size) {
  std::size_t used = 0;
  for (std::size_t r = 0; r < values.size(); ++r) {
    const double v = values[r];
    char number[40];
    if (std::isnan(v)) {
      copy_text(number, "nan");
    } else if (std::isinf(v)) {
      copy_text(number, v > 0 ? "inf" : "-inf");
    } else {
      // The shortest digits that read back as v, which a user may copy
      // into a start-up file.
      std::snprintf(number, sizeof number, "%.*g", shortest_precision(v), v);
    }
    const int n = std::snprintf(out + used, size - used, "r%zu %s\n", r, number);
    if (n < 0 || static_cast<std::size_t>(n) >= size - used) {
      break;
    }
    used += static_cast<std::size_t>(n);
  }
  return used;
}

int parse_kept_tape(const char* text, std::size_t length, TapeLine* lines, int max) {
  const char* end = text + length;
  int count = 0;
  for (const char* line = text; line < end && count < max;) {
    const char* stop = std::find(line, end, '\n');
    if (stop == end) {
      break;  // a last line without its newline was cut short
    }
    // Two numbers of at most three digits each, then the text.
    int numbers[2] = {0, 0};
    const char* p = line;
    bool sound = true;
    for (int& number : numbers) {
      const char* digits = p;
      while (p < stop && is_digit(*p) && p - digits < 4) {
        number = number * 10 + (*p - '0');
        ++p;
      }
      sound = sound && p > digits && p < stop && *p == ' ' &&
              number <= static_cast<int>(TAPE_TEXT_SIZE);
      ++p;
    }
    if (!sound) {
      break;
    }
    TapeLine& kept = lines[count++];
    const auto size = static_cast<std::size_t>(std::min<long>(stop - p, TAPE_TEXT_SIZE - 1));
    std::memcpy(kept.text, p, size);
    kept.text[size] = '\0';
    const int text_size = static_cast<int>(std::strlen(kept.text));
    kept.number_start = std::clamp(numbers[0], 0, text_size);
    kept.number_length = std::clamp(numbers[1], 0, text_size - kept.number_start);
    line = stop + 1;
  }
  return count;
}

std::size_t format_kept_tape(const TapeLine* lines, int count, char* out, std::size_t size) {
  std::size_t used = 0;
  for (int n = 0; n < count; ++n) {
    const TapeLine& line = lines[n];
    const int written = std::snprintf(out + used, size - used, "%d %d %s\n", line.number_start,
                                      line.number_length, line.text);
    if (written < 0 || static_cast<std::size_t>(written) >= size - used) {
      break;
    }
    used += static_cast<std::size_t>(written);
  }
  return used;
}

namespace {

// The folder, checked once, before anything in it is read; false when there
// is none or it is refused (and said why, once).
bool folder_open() {
  if (!keeping.folder_tried) {
    keeping.folder_tried = true;
    if (!choose_folder()) {
      std::fprintf(stderr, "%s: cannot keep registers and tape: no folder for them\n",
                   program_name);
      return false;
    }
    keeping.folder_fd = open_folder();
  }
  return keeping.folder_fd >= 0;
}

// The window's factor, once a resize has changed it from the one kept; a
// write that fails is tried again at the next change.
void write_scale() {
  if (keeping.scale == window_scale) {
    return;
  }
  const int n = std::snprintf(contents, sizeof contents, "eighths %d\n", window_scale);
  FileStamp stamp = {};
  if (n > 0 && write_file(SCALE_FILE, static_cast<std::size_t>(n), stamp)) {
    keeping.scale = window_scale;
  }
}

}  // namespace

void read_kept_scale() {
  if (!folder_open()) {
    return;
  }
  // "eighths N\n", N from 8 to 64: anything else is not used.
  constexpr char WORD[] = "eighths ";
  const std::size_t length = read_kept_file(SCALE_FILE);
  if (length > sizeof WORD - 1 && std::strncmp(read_buffer, WORD, sizeof WORD - 1) == 0) {
    const char* digits = read_buffer + sizeof WORD - 1;
    char* end = nullptr;
    const long eighths = std::strtol(digits, &end, 10);
    if (end != digits && *end == '\n' && end[1] == '\0' && eighths >= 8 && eighths <= 64) {
      kept_window_scale = static_cast<int>(eighths);
      keeping.scale = kept_window_scale;
    }
  }
}

bool kept_scale_changed() { return keeping.on && keeping.scale != window_scale; }

void start_keeping() {
  if (!folder_open()) {
    return;
  }
  // Without a kept factor the start's own is not written until a resize
  // changes it.
  if (keeping.scale == 0) {
    keeping.scale = window_scale;
  }
  KeptRegisters registers = {};
  parse_kept_registers(read_buffer, read_kept_file(REGISTERS_FILE), registers);
  for (std::size_t r = 0; r < registers.values.size(); ++r) {
    if (registers.present[r]) {
      calc.memory_regs[r] = registers.values[r];
    }
  }
  keeping.registers_written = calc.memory_regs;
  const int count = parse_kept_tape(read_buffer, read_kept_file(TAPE_FILE, &keeping.tape_left),
                                    file_lines.data(), TAPE_LINES);
  for (int n = 0; n < count; ++n) {
    const TapeLine& line = file_lines[static_cast<std::size_t>(n)];
    add_tape_line(line.text, line.number_start, line.number_length);
  }
  keeping.tape_sent = keeping.tape_tail = tape_length();
  // What is there is read even from a folder that cannot be written.
  if (faccessat(keeping.folder_fd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    say("", std::strerror(errno));
    return;
  }
  remove_stale_files();
  keeping.on = true;
  std::atexit(write_at_exit);
}

void save_kept_state() {
  if (keeping.on) {
    write_owed(true);
    write_scale();
  }
}

}  // namespace abacor
