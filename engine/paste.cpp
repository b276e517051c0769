// A number pasted from another program, entered as the keys a user would
// type for it.
//
// parse_pasted_number is the whole of the reading: a pure function from the
// text, the base and the number being typed to a key sequence, or to a
// refusal.  enter_pasted_text then carries the keys out through process_item,
// the road of every typed key, or rings the bell once and changes nothing.
// Read the rules in the order parse_pasted_number applies them.
#include <cctype>
#include <cstring>

#include "engine/calc.h"
#include "engine/number.h"
#include "x11/window.h"

namespace abacor {

namespace {

// The program keeps the C locale, where these are the six blanks of C.
// The key of ch as a digit of radix, or 0 when it is none.  Hex digits may
// come in either case; their keys are the lower-case letters.
char digit_key(char ch, int radix) {
  const char lower = ch >= 'A' && ch <= 'F' ? static_cast<char>(ch - 'A' + 'a') : ch;
  const int value = digit_value(lower);
  return value >= 0 && value < radix ? lower : '\0';
}

// The key sequence under construction, with the display text's length that
// those keys build, so that a text the display cannot hold is refused
// before anything is entered rather than cut by the entry limit.  The
// steps below read the text from p to end, and each returns false for a
// refusal.
struct Builder {
  PasteKeys out;      // the keys so far
  std::size_t count;  // keys in out.keys
  int length;         // the display text's length; -1 until a text is started
  int limit;          // the longest text entry builds in the base
  int radix;          // the base's
  bool point;         // the number has its point
  bool exponent;      // the number has its exponent
  const char* p;      // the next character to read
  const char* end;    // the end of the text, blanks excluded
};

bool emit(Builder& b, char key) {
  if (b.count + 1 >= sizeof b.out.keys) {
    return false;
  }
  b.out.keys[b.count++] = key;
  return true;
}

// A digit or the point: it starts the text, or is appended while the text
// is shorter than the limit (at the limit, entry would drop it).
bool emit_entry_key(Builder& b, char key) {
  if (b.length < 0) {
    b.length = 1;
  } else if (b.length < b.limit) {
    ++b.length;
  } else {
    return false;
  }
  return emit(b, key);
}

bool next_is(const Builder& b, char ch) { return b.p < b.end && *b.p == ch; }

// Thousands separators group the whole part: one group of one to `width`
// digits, then groups of exactly `width`, the same for the whole number.  A
// comma or a point that does not group is read as a mistake, never skipped:
// "3,14" is refused rather than entered as 314.
struct Grouping {
  int digits;  // digits of the whole part since its start or the last separator
  int lead;    // the first group's digits, once a separator is seen; else -1
  int width;   // the groups' width, once one group after a separator is complete
};

// In DEC the groups are thousands; in the other bases groups of three or
// four digits (octal triples, nibbles), all the same width.
bool group_ends(Grouping& g, int base) {
  if (g.lead < 0) {
    return true;
  }
  if (g.width == 0) {
    const bool allowed = g.digits == 3 || (base != BASE_DEC && g.digits == 4);
    if (!allowed || g.lead > g.digits) {
      return false;
    }
    g.width = g.digits;
  }
  return g.digits == g.width;
}

bool take_separator(Grouping& g, int base) {
  if (g.lead < 0) {
    if (g.digits == 0 || g.digits > 4) {
      return false;
    }
    g.lead = g.digits;
  } else if (!group_ends(g, base)) {
    return false;
  }
  g.digits = 0;
  return true;
}

// Whether a digit of the base follows the character at p.
bool digit_follows(const Builder& b) {
  return b.p + 1 < b.end && digit_key(b.p[1], b.radix) != '\0';
}

// What one character of the mantissa does.
enum MantissaStep : int {
  STEP_TAKEN,    // it belongs to the mantissa
  STEP_END,      // it ends the mantissa, and is read by the next rule
  STEP_REFUSED,  // it refuses the text
};

// The mantissa being read: the number's grouping and its digits so far.
struct Mantissa {
  Grouping grouping;  // the whole part's groups
  int digits;         // digits of the mantissa, whole and fraction
  const char* start;  // the start of the text, which no separator may follow
  int base;           // the calculator's base
  char point;         // '.', or ',' for a decimal comma
  char thousands;     // the other of the two
};

MantissaStep mantissa_step(Builder& b, Mantissa& m) {
  const char ch = *b.p;
  const char key = digit_key(ch, b.radix);
  if (key != '\0') {
    if (!emit_entry_key(b, key)) {
      return STEP_REFUSED;
    }
    ++m.digits;
    if (!b.point) {
      ++m.grouping.digits;
    }
    return STEP_TAKEN;
  }
  if (ch == m.point) {
    if (b.point || !group_ends(m.grouping, m.base) || !emit_entry_key(b, '.')) {
      return STEP_REFUSED;
    }
    b.point = true;
    return STEP_TAKEN;
  }
  if (ch == m.thousands) {
    const bool groups = !b.point && take_separator(m.grouping, m.base) && digit_follows(b);
    return groups ? STEP_TAKEN : STEP_REFUSED;
  }
  if (ch == '_') {
    const bool between_digits =
        b.p != m.start && digit_key(b.p[-1], b.radix) != '\0' && digit_follows(b);
    return between_digits ? STEP_TAKEN : STEP_REFUSED;
  }
  return STEP_END;
}

// The mantissa: digits of the base and at most one point, at least one
// digit.  The point is `point` ('.' or, for a decimal comma, ','); the other
// of the two is the thousands separator, which stands only in the whole part
// and only where it groups.  An underscore stands anywhere between two digits.
// Separators are skipped.
bool read_mantissa(Builder& b, const char* start, int base, char point) {
  Mantissa m = {{0, -1, 0}, 0, start, base, point, point == ',' ? '.' : ','};
  for (; b.p < b.end; ++b.p) {
    const MantissaStep step = mantissa_step(b, m);
    if (step == STEP_REFUSED) {
      return false;
    }
    if (step == STEP_END) {
      break;
    }
  }
  return m.digits > 0 && (b.point || group_ends(m.grouping, base));
}

// The exponent after its e or E: an optional sign and at least one digit,
// entered with EXP and the digits; negative tells whether CHS must follow.
// EXP adds ". +" to a number without a point and " +" to one with a point.
bool read_exponent(Builder& b, bool& negative) {
  if (b.exponent || !emit(b, 'E')) {
    return false;
  }
  b.length += b.point ? 2 : 3;
  b.point = true;
  b.exponent = true;
  negative = next_is(b, '-');
  if (negative || next_is(b, '+')) {
    ++b.p;
  }
  int digits = 0;
  for (; b.p < b.end && *b.p >= '0' && *b.p <= '9'; ++b.p) {
    if (!emit_entry_key(b, *b.p)) {
      return false;
    }
    ++digits;
  }
  return digits > 0;
}

// The signs, once the digits are in.  CHS on an exponent being typed flips
// the exponent's sign and shows the number, so a minus of the mantissa
// comes after it.  With a positive exponent the CHS of the mantissa would
// flip the exponent instead; ABS first shows the (positive) number as it
// is, and the CHS that follows then changes its sign.
bool emit_signs(Builder& b, bool negative, bool exponent_negative) {
  if (exponent_negative && !emit(b, 'C')) {
    return false;
  }
  if (!negative) {
    return true;
  }
  if (b.exponent && !exponent_negative && !emit(b, 'U')) {
    return false;
  }
  return emit(b, 'C');
}

}  // namespace

PasteKeys parse_pasted_number(const char* text, int length, int base, const TypedNumber& typed,
                              char point) {
  const PasteKeys refused = {};
  if (text == nullptr || length <= 0) {
    return refused;
  }
  Builder b = {};
  b.length = typed.typing ? typed.length : -1;
  b.limit = MAX_ENTRY_LENGTH[static_cast<std::size_t>(base)];
  b.radix = BASE_VALUES[static_cast<std::size_t>(base)];
  b.point = typed.typing && typed.has_point;
  b.exponent = typed.typing && typed.has_exponent;

  // 1. White space around the number is dropped.
  b.p = text;
  b.end = text + length;
  while (b.p < b.end && is_blank(*b.p)) {
    ++b.p;
  }
  while (b.end > b.p && is_blank(b.end[-1])) {
    --b.end;
  }

  // 2. A leading minus; in HEX a 0x prefix after it.
  const bool negative = next_is(b, '-');
  if (negative) {
    ++b.p;
  }
  if (base == BASE_HEX && b.end - b.p >= 2 && b.p[0] == '0' && (b.p[1] == 'x' || b.p[1] == 'X')) {
    b.p += 2;
  }

  // 3. The mantissa, 4. in DEC an exponent, 5. nothing after them, 6. the
  //    signs' keys.
  if (!read_mantissa(b, text, base, point)) {
    return refused;
  }
  bool exponent_negative = false;
  if (base == BASE_DEC && (next_is(b, 'e') || next_is(b, 'E'))) {
    ++b.p;
    if (!read_exponent(b, exponent_negative)) {
      return refused;
    }
  }
  if (b.p != b.end || !emit_signs(b, negative, exponent_negative)) {
    return refused;
  }
  b.out.valid = true;
  return b.out;
}

void enter_pasted_text(const char* text, int length) {
  // In the error state a paste enters nothing, as a digit key would not.
  if (calc.error_state) {
    return;
  }
  const TypedNumber typed = {!calc.new_input, static_cast<int>(std::strlen(calc.display_text)),
                             calc.has_point, calc.has_exponent};
  const PasteKeys keys =
      parse_pasted_number(text, length, calc.base, typed, decimal_comma ? ',' : '.');
  if (!keys.valid) {
    ring_bell();
    return;
  }
  for (const char* k = keys.keys; *k != '\0'; ++k) {
    process_item(find_button(*k));
  }
}

}  // namespace abacor
