// The operations that wait for one more key: EXCH, CON, FUN, STO, RCL, the
// two shifts, ACC and the help button.
//
// The first press records its key in pending_key; process_item then routes
// every key to pending_operation until the operation finishes.  Read
// pending_operation first: one case per starting key, and the common finish
// at the end.  FUN replays a user function's keys through process_item, so
// pending_operation is re-entered; replay_depth bounds that nesting.
#include <cstddef>
#include <utility>

#include "engine/calc.h"
#include "engine/number.h"
#include "x11/window.h"

namespace abacor {

namespace {

// How many user-function replays are running inside each other.
int replay_depth = 0;
// Replayed keys the outermost replay may still carry out.
int replay_keys_left = 0;

bool is_arithmetic(char key) { return key == '+' || key == '-' || key == 'x' || key == '/'; }

// The register, constant or function number that cur_key names; only
// meaningful when is_digit(cur_key).
std::size_t digit_of_key() { return static_cast<std::size_t>(calc.cur_key - '0'); }

void start_operation() {
  calc.pending_key = calc.cur_key;
  calc.pending_mode = '=';
  if (calc.cur_key != '?') {
    return;
  }
  set_cursor(CURSOR_HELP);
  // Without a help file, and on the first request ever, there is nothing to
  // wait for: the help about the ? button itself (or the message that there
  // is no help file) comes at once.
  if (calc.help_state == HELP_NO_FILE || calc.help_state == HELP_NEVER_SHOWN) {
    pending_operation();
  }
}

void finish_operation() {
  show_value(calc.display_value);
  copy_text(calc.op_text, calc.error_state ? "CLR" : "");
  calc.pending_key = 0;
}

// The ? button's operation for every key while it waits: the help text of
// the button whose key came goes up, or, while one is up, is dismissed.
// The display draws the one or the calculator again.
void help_step() {
  if (help_up()) {
    if (calc.help_state != HELP_NO_FILE) {
      ++calc.help_state;
    }
    calc.pending_mode = '=';
    set_cursor(CURSOR_NORMAL);
    return;
  }
  calc.help_key = calc.cur_key;
  calc.pending_mode = '?';
}

// Carries out the keys of user function n as if they were typed.  The keys
// may start pending operations of their own, FUN included, so the nesting is
// bounded: a FUN met inside MAX_REPLAY_DEPTH replays replays nothing, and
// once MAX_REPLAY_KEYS keys have been carried out the rest are skipped.
void replay_user_function(std::size_t n) {
  if (replay_depth >= MAX_REPLAY_DEPTH) {
    return;
  }
  if (replay_depth == 0) {
    replay_keys_left = MAX_REPLAY_KEYS;
  }
  ++replay_depth;
  for (const char* k = calc.user_functions[n].keys; *k != '\0' && replay_keys_left > 0; ++k) {
    --replay_keys_left;
    const int index = find_button(*k);
    if (index >= 0) {
      process_item(index);
    }
  }
  --replay_depth;

  if (help_up()) {
    // The sequence ended on a help text.  Nothing would be left pending to
    // close it, so it is closed here as the next click would close it.
    pending_operation();
  } else if (help_pending()) {
    // The help button was left waiting; the finish of FUN clears it, so the
    // pointer must not go on promising help.
    set_cursor(CURSOR_NORMAL);
  }
}

}  // namespace

void pending_operation() {
  const char key = calc.cur_key;
  switch (calc.pending_key) {
    case 0:
      start_operation();
      return;
    case '<':
    case '>':
      shift_display();
      break;
    case ctrl('F'):
      // Cleared first, so that the replayed keys are not routed back here.
      calc.pending_key = 0;
      if (is_digit(key)) {
        replay_user_function(digit_of_key());
      }
      break;
    case ctrl('E'):
      if (is_digit(key)) {
        std::swap(calc.display_value, calc.memory_regs[digit_of_key()]);
      }
      break;
    case '#':
      if (is_digit(key)) {
        calc.display_value = calc.constants[digit_of_key()].value;
        show_value(calc.display_value);
      }
      break;
    case 'A':
      if (is_digit(key)) {
        calc.accuracy = key - '0';
      }
      break;
    case '?':
      help_step();
      if (help_up()) {
        return;  // a help text is up; the next key closes it
      }
      break;
    case 'r':
    case 's':
      memory_operation();
      if (is_arithmetic(calc.pending_mode)) {
        return;  // STO or RCL waits for the register number
      }
      break;
    default:
      break;
  }
  finish_operation();
}

void shift_display() {
  if (!is_digit(calc.cur_key)) {
    return;
  }
  copy_text(calc.display_text, format_value(shifted_display(calc.pending_key, calc.cur_key - '0')));
  calc.display_value = parse_display();
  calc.last_operand = calc.display_value;
}

double shifted_display(char direction, int bits) {
  // The shift works on what the display shows, not on display_value.
  const unsigned int word = to_word32(parse_display());
  const auto count = static_cast<unsigned int>(bits);
  return from_word32(direction == '<' ? word << count : word >> count);
}

void memory_operation() {
  const char key = calc.cur_key;
  if (!is_digit(key)) {
    if (is_arithmetic(key)) {
      calc.pending_mode = key;
    }
    return;
  }
  double& reg = calc.memory_regs[digit_of_key()];
  if (calc.pending_key == 'r') {
    // An arithmetic key given before the number has no effect on RCL.
    calc.display_value = reg;
    calc.pending_mode = 0;
    return;
  }
  // Plain double arithmetic, as the register has always had: no overflow
  // tests, so a division by 0 leaves an infinity or a NaN in the register.
  const double d = calc.display_value;
  switch (calc.pending_mode) {
    case '+':
      reg += d;
      break;
    case '-':
      reg -= d;
      break;
    case 'x':
      reg *= d;
      break;
    case '/':
      reg /= d;
      break;
    default:
      reg = d;
      break;
  }
  calc.pending_mode = 0;
}

}  // namespace abacor
