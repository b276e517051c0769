// The paper tape's lines: a fixed ring of what was calculated, written by
// process_item's notes and shortened by undo.  The tape window's drawing,
// scrolling and clicks are the display's (display/tape_window.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace abacor {

// What was calculated, one line per entry, newest last: each operand with
// the operator that followed it, the result of = on a line of its own, a
// function with its caption, operand and result, the memory operations with
// their values, a flipped bit with the value it gave, clr as a rule and an
// error as its message.  Numbers are written as the
// display shows them at that moment.
constexpr int TAPE_LINES = 512;             // lines kept; older ones are dropped
constexpr std::size_t TAPE_TEXT_SIZE = 96;  // one line, cut to fit

struct TapeLine {
  char text[TAPE_TEXT_SIZE];
  int number_start;   // where the line's number begins in text
  int number_length;  // its length, 0 for a line without a number
};

// The ring: line n lives in slot n % TAPE_LINES.  Written only by the
// functions below; read through the inline readers, which the display runs
// itself, so that drawing the tape makes no call into the engine.
struct Tape {
  std::array<TapeLine, TAPE_LINES> lines;
  int length;        // one past the newest line on the tape
  int written;       // one past the newest line stored; above length only after an undo
  unsigned version;  // counts the changes of the lines on the tape
};
extern Tape tape;

// Lines are numbered from the first ever written.  tape_length is one past
// the newest; tape_first the oldest still kept: the slots of older ones
// hold newer lines.
inline int tape_length() { return tape.length; }
inline int tape_first() { return std::max(0, std::min(tape.length, tape.written - TAPE_LINES)); }
// Line n, or null when it is not on the tape.
inline const TapeLine* tape_line(int n) {
  if (n < tape_first() || n >= tape.length) {
    return nullptr;
  }
  return &tape.lines[static_cast<std::size_t>(n % TAPE_LINES)];
}
// Undo takes the lines after length off the tape; redo brings lines back,
// up to the newest written, as long as no new line has replaced them.
void set_tape_length(int length);
// An empty tape, scrolled to its end.
void clear_tape();
// Adds a line whose number is number_length characters from number_start.
void add_tape_line(const char* text, int number_start, int number_length);
// The line of a bit flipped in the bit window: "bit 31  " and the display's
// value that the flip gave.
void add_bit_line(int bit);
// process_item's two calls round a handler: what the display showed before
// it, and the lines that the handler's work writes.  The note is the
// caller's, since a replay runs process_item inside process_item.
struct TapeNote {
  char operand[TAPE_TEXT_SIZE];  // the display's value as it is shown
  char pending_key;              // the operation waiting for this key
  char pending_mode;             // STO's arithmetic
  bool error;                    // an error stood in the display
  bool hyperbolic;
  bool inverse;
};
TapeNote note_before_item();
void note_after_item(const TapeNote& before, int acting_index);
// Counts every change of the lines on the tape, so that the display can
// tell whether what it drew is still what the tape holds.
inline unsigned tape_version() { return tape.version; }

}  // namespace abacor
