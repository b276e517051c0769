// Undo and redo: the calculator's state before each step, in a fixed ring.
//
// A snapshot holds everything a user can see or that changes a later
// result; constants and user functions do not change at run time and are
// left out, as are the window's own flags (the register window shown, the
// key captions).  Taking one copies a few hundred bytes, so every top-level
// action takes one and compares it with the state it left: only an action
// that changed something becomes a step.
#include <array>
#include <cstring>

#include "engine/calc.h"
#include "engine/tape.h"
#include "x11/window.h"

namespace abacor {

namespace {

struct Snapshot {
  int base;
  int display_type;
  int trig_type;
  int accuracy;
  double display_value;
  char display_text[TEXT_SIZE];
  bool new_input;
  bool has_point;
  bool has_exponent;
  bool number_entered;
  int exp_sign_pos;
  char pending_key;
  char pending_mode;
  char pending_op;
  char last_op;
  double accumulator;
  double last_operand;
  bool hyperbolic;
  bool inverse;
  bool error_state;
  std::array<double, REGISTER_COUNT> memory_regs;
  std::array<double, 3> trig_results;
  char op_text[OP_TEXT_SIZE];  // the operator item
  int tape_length;             // the paper tape's lines
};

// The steps that can be undone (a ring: the oldest is dropped when it is
// full) and those that can be redone (a stack: an undo moves one step from
// the ring to it, so it never holds more than the ring).
struct Steps {
  std::array<Snapshot, UNDO_STEPS> undo;
  int undo_newest;  // the slot of the newest undoable step
  int undo_count;
  std::array<Snapshot, UNDO_STEPS> redo;
  int redo_count;
  int depth;         // begin_step calls not yet ended
  bool window_only;  // the outermost action is a key that acts on the windows only
  Snapshot before;   // the state as the outermost action began
};

Steps steps = {};
bool kept_change = false;    // a register or the tape changed since kept_state_changed
Snapshot after_action = {};  // the state at the end of an action, for the comparison

// The fields a snapshot shares with the calculator's state, under the same
// names, copied either way: one list for taking and for restoring.
template <typename To, typename From>
void copy_state(To& to, const From& from) {
  to.base = from.base;
  to.display_type = from.display_type;
  to.trig_type = from.trig_type;
  to.accuracy = from.accuracy;
  to.display_value = from.display_value;
  copy_text(to.display_text, from.display_text);
  to.new_input = from.new_input;
  to.has_point = from.has_point;
  to.has_exponent = from.has_exponent;
  to.number_entered = from.number_entered;
  to.exp_sign_pos = from.exp_sign_pos;
  to.pending_key = from.pending_key;
  to.pending_mode = from.pending_mode;
  to.pending_op = from.pending_op;
  to.last_op = from.last_op;
  to.accumulator = from.accumulator;
  to.last_operand = from.last_operand;
  to.hyperbolic = from.hyperbolic;
  to.inverse = from.inverse;
  to.error_state = from.error_state;
  to.memory_regs = from.memory_regs;
  to.trig_results = from.trig_results;
}

void capture(Snapshot& s) {
  copy_state(s, calc);
  copy_text(s.op_text, calc.op_text);
  s.tape_length = tape_length();
}

bool same_state(const Snapshot& a, const Snapshot& b) {
  return same_bits(a.memory_regs, b.memory_regs) && same_bits(a.trig_results, b.trig_results) &&
         a.base == b.base && a.display_type == b.display_type && a.trig_type == b.trig_type &&
         a.accuracy == b.accuracy && same_bits(a.display_value, b.display_value) &&
         std::strcmp(a.display_text, b.display_text) == 0 && a.new_input == b.new_input &&
         a.has_point == b.has_point && a.has_exponent == b.has_exponent &&
         a.number_entered == b.number_entered && a.exp_sign_pos == b.exp_sign_pos &&
         a.pending_key == b.pending_key && a.pending_mode == b.pending_mode &&
         a.pending_op == b.pending_op && a.last_op == b.last_op &&
         same_bits(a.accumulator, b.accumulator) && same_bits(a.last_operand, b.last_operand) &&
         a.hyperbolic == b.hyperbolic && a.inverse == b.inverse && a.error_state == b.error_state &&
         std::strcmp(a.op_text, b.op_text) == 0 && a.tape_length == b.tape_length;
}

// The registers and the tape are what is kept between runs.
bool kept_part_differs(const Snapshot& a, const Snapshot& b) {
  return !same_bits(a.memory_regs, b.memory_regs) || a.tape_length != b.tape_length;
}

void restore(const Snapshot& s) {
  copy_state(calc, s);
  copy_text(fix_sci_label, calc.display_type == TYPE_SCI ? "FIX " : "SCI ");
  copy_text(calc.op_text, s.op_text);
  set_tape_length(s.tape_length);
}

// A help text, the wait of ? for its button and the dismissal are not
// steps, and undo and redo do nothing while they last.
bool in_help(const Snapshot& s) { return s.pending_key == '?'; }

}  // namespace

void begin_step(char key) {
  if (steps.depth++ == 0) {
    capture(steps.before);
    // Under a pending operation the key is the operation's digit or other
    // key, whatever it is on its own.
    steps.window_only =
        calc.pending_key == 0 && (key == 'M' || key == 'K' || key == 'o' || key == ctrl('L'));
  }
}

void end_step() {
  if (steps.depth == 0 || --steps.depth > 0) {
    return;
  }
  capture(after_action);
  if (steps.window_only || in_help(steps.before) || in_help(after_action) ||
      same_state(steps.before, after_action)) {
    return;
  }
  steps.redo_count = 0;
  // FUN and its digit are one step: the step FUN began already holds the
  // state before it, and the replay joins it.
  if (steps.before.pending_key != ctrl('F') || steps.undo_count == 0) {
    steps.undo_newest = (steps.undo_newest + 1) % UNDO_STEPS;
    steps.undo[static_cast<std::size_t>(steps.undo_newest)] = steps.before;
    if (steps.undo_count < UNDO_STEPS) {
      ++steps.undo_count;
    }
  }
  if (kept_part_differs(steps.before, after_action)) {
    kept_change = true;
  }
}

void undo_step() {
  if (help_pending()) {
    return;
  }
  if (steps.undo_count == 0) {
    ring_bell();
    return;
  }
  capture(steps.redo[static_cast<std::size_t>(steps.redo_count++)]);
  const Snapshot& s = steps.undo[static_cast<std::size_t>(steps.undo_newest)];
  steps.undo_newest = (steps.undo_newest + UNDO_STEPS - 1) % UNDO_STEPS;
  --steps.undo_count;
  restore(s);
  if (kept_part_differs(steps.redo[static_cast<std::size_t>(steps.redo_count - 1)], s)) {
    kept_change = true;
  }
}

void redo_step() {
  if (help_pending()) {
    return;
  }
  if (steps.redo_count == 0) {
    ring_bell();
    return;
  }
  steps.undo_newest = (steps.undo_newest + 1) % UNDO_STEPS;
  capture(steps.undo[static_cast<std::size_t>(steps.undo_newest)]);
  ++steps.undo_count;
  const Snapshot& s = steps.redo[static_cast<std::size_t>(--steps.redo_count)];
  restore(s);
  if (kept_part_differs(steps.undo[static_cast<std::size_t>(steps.undo_newest)], s)) {
    kept_change = true;
  }
}

bool kept_state_changed() {
  const bool changed = kept_change;
  kept_change = false;
  return changed;
}

void forget_steps() {
  steps.undo_count = 0;
  steps.redo_count = 0;
  steps.depth = 0;
}

}  // namespace abacor
