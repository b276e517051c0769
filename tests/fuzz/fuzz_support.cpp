// Support shared by the libFuzzer targets (see fuzz_support.h).
#include "tests/fuzz/fuzz_support.h"

#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/display.h"
#include "engine/calc.h"
#include "tests/recording_window.h"
#include "x11/window.h"

namespace abacor::fuzz {

namespace {

// Taking the array by reference keeps its size N, so the search stops at the buffer's end even
// when no terminator is there, where strlen would run past it.
template <std::size_t N>
bool terminated(const char (&text)[N]) {
  return std::memchr(text, '\0', N) != nullptr;
}

// Zero is refused first because strchr also finds a string's own terminator, so 0 would otherwise
// count as a member of every set.
bool is_one_of(int value, const char* set) {
  return value != 0 && std::strchr(set, value) != nullptr;
}

bool is_menu_key(char key) {
  return std::find(MENU_KEYS.begin(), MENU_KEYS.end(), key) != MENU_KEYS.end();
}

}  // namespace

void require(bool condition, const char* what) {
  if (!condition) {
    // The sanitizers' report goes where libFuzzer's output goes, even when
    // the targets' own standard error is closed (-close_fd_mask).
    char summary[256];
    std::snprintf(summary, sizeof summary, "abacor invariant broken: %s", what);
    __sanitizer_report_error_summary(summary);
    std::abort();
  }
}

MemoryFile make_memory_file(const char* label) {
  MemoryFile file;
  file.fd = memfd_create(label, MFD_CLOEXEC);
  require(file.fd >= 0, "memfd_create");
  // The name leads to the file only while fd stays open, and a copy of the struct shares the same
  // descriptor.
  file.name = "/proc/self/fd/" + std::to_string(file.fd);
  return file;
}

void set_contents(const MemoryFile& file, const std::uint8_t* data, std::size_t size) {
  // Emptying the file first keeps the tail of a longer earlier input from staying behind a shorter
  // new one.
  require(ftruncate(file.fd, 0) == 0, "ftruncate");
  std::size_t written = 0;
  while (written < size) {
    // pwrite may take fewer bytes than asked, so each pass goes on from what is already written;
    // it leaves the descriptor's own offset alone.
    const ssize_t n = pwrite(file.fd, data + written, size - written, static_cast<off_t>(written));
    // A result of 0 fails too, since the loop would otherwise never advance.
    require(n > 0, "pwrite");
    written += static_cast<std::size_t>(n);
  }
}

void check_state() {
  require(calc.base >= BASE_BIN && calc.base <= BASE_HEX, "base in range");
  require(calc.display_type == TYPE_FIX || calc.display_type == TYPE_SCI, "display type in range");
  require(calc.trig_type >= TRIG_DEG && calc.trig_type <= TRIG_RAD, "angle unit in range");
  require(calc.accuracy >= 0 && calc.accuracy <= 9, "accuracy in range");
  require(calc.help_state >= HELP_NO_FILE, "help state in range");
  require(terminated(calc.display_text), "display text terminated");
  require(calc.exp_sign_pos >= NO_POSITION &&
              calc.exp_sign_pos < static_cast<int>(sizeof calc.display_text),
          "exponent sign position in the text's buffer");
  // Zero needs its own test here because is_one_of rejects it; pending_op below has no such test,
  // so a zero operator breaks the invariant.
  require(calc.pending_mode == 0 || is_one_of(calc.pending_mode, "=+-x/?"), "pending mode known");
  require(calc.pending_key == 0 || calc.pending_key == '?' || is_menu_key(calc.pending_key),
          "pending key one that waits");
  // The closing NUL makes the array a string that strchr can search.
  const char binary_keys[] = {'?', '=', '+', '-', 'x',       '/',       '%',       'Y',
                              '&', '|', '^', 'n', ctrl('C'), ctrl('S'), ctrl('T'), '\0'};
  require(is_one_of(calc.pending_op, binary_keys), "pending operator known");
  require(calc.cur_row >= 0 && calc.cur_row <= NO_BUTTON_ROW, "current row in range");
  require(calc.cur_column >= 0 && calc.cur_column <= 5, "current column in range");
  require(calc.cur_half == 0 || calc.cur_half == 1, "current half in range");
  require(pressed_event == 0 || pressed_event == EV_LEFT_DOWN || pressed_event == EV_MIDDLE_DOWN ||
              pressed_event == EV_RIGHT_DOWN,
          "pressed event a press");
  require(terminated(fix_sci_label), "FIX/SCI label terminated");
  for (const UserFunction& f : calc.user_functions) {
    require(terminated(f.keys), "user function terminated");
  }
  // An error state stands only behind an error text.
  if (calc.error_state) {
    // strlen relies on the termination check of display_text above.
    const std::size_t n = std::strlen(calc.display_text);
    char what[TEXT_SIZE + 64];
    std::snprintf(what, sizeof what, "the error state shows an error, not \"%s\"",
                  calc.display_text);
    // "div: OVERFLOW error" has 19 characters, so the comparison starts at offset 13. Requiring n
    // > 6 keeps that start inside the text and demands something before " error".
    require(std::strcmp(calc.display_text, "Error") == 0 ||
                (n > 6 && std::strcmp(calc.display_text + n - 6, " error") == 0),
            what);
  }
}

void check_texts() {
  for (const PanelItem& item : panel_items) {
    require(terminated(item.text), "panel item terminated");
  }
  // Just the calls still recorded are checked, so a target that clears them before each key checks
  // that key's drawing.
  for (std::size_t i = 0; i < recording::call_count(); ++i) {
    require(terminated(recording::call(i).text), "recorded text terminated");
  }
}

}  // namespace abacor::fuzz
