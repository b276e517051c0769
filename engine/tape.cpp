// The paper tape: the lines of what was calculated, kept in a fixed ring and
// written by process_item's notes; the display draws them.
//
// Line n lives in slot n % TAPE_LINES.  Undo shortens the tape without
// wiping the lines it takes off, so that redo can bring them back; a new
// line after an undo makes them unreachable, as a new step makes the steps
// undone.
#include "engine/tape.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/calc.h"
#include "engine/number.h"

namespace abacor {

Tape tape = {};

namespace {

constexpr const char* RULE = "----------------";

TapeLine& slot(int n) { return tape.lines[static_cast<std::size_t>(n % TAPE_LINES)]; }

// Cuts the blanks off the end of text.
void cut_trailing_blanks(char* text) {
  for (std::size_t n = std::strlen(text); n > 0 && text[n - 1] == ' '; --n) {
    text[n - 1] = '\0';
  }
}

// A button's label without its blank padding.
const char* caption_of(int index) {
  static char caption[8];
  if (index < 0 || index >= BUTTON_COUNT) {
    caption[0] = '\0';
    return caption;
  }
  copy_text(caption, button_table[static_cast<std::size_t>(index)].label);
  cut_trailing_blanks(caption);
  return caption;
}

// A line of a prefix and a number: the number is the part clicks take.
void add_with_number(const char* prefix, const char* number, const char* suffix) {
  char text[TAPE_TEXT_SIZE];
  const int written = std::snprintf(text, sizeof text, "%s%s%s", prefix, number, suffix);
  const int start =
      std::min(static_cast<int>(std::strlen(prefix)), static_cast<int>(sizeof text) - 1);
  const int end =
      std::min(written - static_cast<int>(std::strlen(suffix)), static_cast<int>(sizeof text) - 1);
  add_tape_line(text, start, std::max(0, end - start));
}

void add_plain(const char* text) { add_tape_line(text, 0, 0); }

// The lines of an operation that waited for its digit.
void note_pending(const TapeNote& before) {
  const char key = calc.cur_key;
  if (!is_digit(key)) {
    return;
  }
  char prefix[TAPE_TEXT_SIZE];
  switch (before.pending_key) {
    case 's':
      // With the value stored (or added, taken...), which nothing else on
      // the tape shows when it was typed.
      if (before.pending_mode == '=' || before.pending_mode == 0) {
        std::snprintf(prefix, sizeof prefix, "STO %c  ", key);
      } else {
        std::snprintf(prefix, sizeof prefix, "STO%c %c  ", before.pending_mode, key);
      }
      break;
    case 'r':
      std::snprintf(prefix, sizeof prefix, "RCL %c  ", key);
      break;
    case ctrl('E'):
      std::snprintf(prefix, sizeof prefix, "EXCH %c  ", key);
      break;
    case '#':
      std::snprintf(prefix, sizeof prefix, "CON %c  ", key);
      break;
    case '<':
    case '>':
      std::snprintf(prefix, sizeof prefix, "%c %c  ", before.pending_key, key);
      break;
    default:
      return;
  }
  if (calc.error_state) {
    // The step failed (STO+ beyond the largest double): its line without a
    // value, and the display's message below it, as for a failed function.
    cut_trailing_blanks(prefix);
    add_plain(prefix);
    add_plain(calc.display_text);
    return;
  }
  add_with_number(prefix, format_register_value(calc.display_value), "");
}

}  // namespace

void set_tape_length(int length) {
  const int n = std::clamp(length, 0, tape.written);
  if (n == tape.length) {
    return;
  }
  tape.length = n;
  ++tape.version;
}

void clear_tape() {
  tape.length = tape.written = 0;
  ++tape.version;
}

void add_bit_line(int bit) {
  char prefix[TAPE_TEXT_SIZE];
  std::snprintf(prefix, sizeof prefix, "bit %d  ", bit);
  add_with_number(prefix, format_register_value(calc.display_value), "");
}

void add_tape_line(const char* text, int number_start, int number_length) {
  TapeLine& line = slot(tape.length);
  copy_text(line.text, text);
  const int size = static_cast<int>(std::strlen(line.text));
  line.number_start = std::clamp(number_start, 0, size);
  line.number_length = std::clamp(number_length, 0, size - line.number_start);
  ++tape.length;
  tape.written = tape.length;
  ++tape.version;
}

TapeNote note_before_item() {
  TapeNote note = {};
  copy_text(note.operand, format_register_value(calc.display_value));
  note.pending_key = calc.pending_key;
  note.pending_mode = calc.pending_mode;
  note.error = calc.error_state;
  note.hyperbolic = calc.hyperbolic;
  note.inverse = calc.inverse;
  return note;
}

void note_after_item(const TapeNote& before, int acting_index) {
  if (before.pending_key != 0) {
    note_pending(before);
    return;
  }
  if (acting_index < 0 || acting_index >= BUTTON_COUNT) {
    return;
  }
  const ButtonHandler handler = button_table[static_cast<std::size_t>(acting_index)].handler;
  const bool failed = calc.error_state && !before.error;
  const char key = calc.cur_key;
  if (handler == binary_operation) {
    // The key's own label: the aliases write the button they stand for.
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " %s", caption_of(find_button(key)));
    add_with_number("", before.operand, suffix);
    if (failed) {
      add_plain(calc.display_text);
    } else if (key == '=') {
      add_with_number("", calc.display_text, "");
    }
  } else if (key != 'C' && (handler == immediate_function || handler == trig_function ||
                            handler == number_portion)) {
    // CHS is part of typing a number, and leaves no line of its own.
    char prefix[TAPE_TEXT_SIZE];
    copy_text(prefix, before.inverse ? "INV " : "");
    append_text(prefix, before.hyperbolic ? "HYP " : "");
    append_text(prefix, caption_of(acting_index));
    append_text(prefix, " ");
    append_text(prefix, before.operand);
    if (failed) {
      add_plain(prefix);
      add_plain(calc.display_text);
    } else {
      append_text(prefix, " = ");
      add_with_number(prefix, calc.display_text, "");
    }
  } else if (handler == clear_all) {
    add_plain(RULE);
  } else if (failed) {
    add_plain(calc.display_text);
  }
}

}  // namespace abacor
