// A number pasted from another program, entered as the keys a user would
// type for it, or as its value when it is longer than entry can hold.
//
// parse_pasted_number is the whole of the reading: a pure function from the
// text, the base and the number being typed to a key sequence, or to a
// refusal; parse_pasted_value reads a long number in full.  enter_pasted_text
// carries the keys out through process_item, the road of every typed key, or
// rings the bell once and changes nothing.  Read the rules in their order.
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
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
//
// As a value (as_value), the text is read the same way with no limit: the
// number's characters, without separators, go to `number` for strtod, and
// `beyond` tells that entry could not have built it.
struct Builder {
  PasteKeys out;                // the keys so far
  std::size_t count;            // keys in out.keys
  int length;                   // the display text's length; -1 until a text is started
  int limit;                    // the longest text entry builds in the base
  int radix;                    // the base's
  bool point;                   // the number has its point
  bool exponent;                // the number has its exponent
  const char* p;                // the next character to read
  const char* end;              // the end of the text, blanks excluded
  bool as_value;                // read for a value, not for keys
  bool beyond;                  // as a value: the text is longer than the limit
  bool negative;                // the number has a leading minus
  bool cut;                     // as a value: number could not hold every character
  std::size_t used;             // characters in number
  char number[PASTE_SIZE + 1];  // as a value: digits, point, e and the exponent's sign
};

bool emit(Builder& b, char key) {
  if (b.as_value) {
    return true;
  }
  if (b.count + 1 >= sizeof b.out.keys) {
    return false;
  }
  b.out.keys[b.count++] = key;
  return true;
}

// A character of the number as strtod reads it.  A text longer than any
// paste may not fit: it is refused rather than read in part.
void note(Builder& b, char ch) {
  if (!b.as_value) {
    return;
  }
  if (b.used + 1 < sizeof b.number) {
    b.number[b.used++] = ch;
  } else {
    b.cut = true;
  }
}

// A digit or the point: it starts the text, or is appended while the text
// is shorter than the limit (at the limit, entry would drop it).
bool emit_entry_key(Builder& b, char key) {
  note(b, key);
  if (b.length < 0) {
    b.length = 1;
  } else if (b.length < b.limit) {
    ++b.length;
  } else if (b.as_value) {
    b.beyond = true;
  } else {
    return false;
  }
  return emit(b, key);
}

bool next_is(const Builder& b, char ch) { return b.p < b.end && *b.p == ch; }

// Whether the bytes at p are those of text (a UTF-8 character).
bool next_are(const Builder& b, const char* text) {
  const auto n = static_cast<std::ptrdiff_t>(std::strlen(text));
  return b.end - b.p >= n && std::memcmp(b.p, text, static_cast<std::size_t>(n)) == 0;
}

// The length of the minus sign at p: '-', or U+2212, which typeset
// numbers (and some calculators) write; 0 for none.
int minus_at(const Builder& b) {
  if (next_is(b, '-')) {
    return 1;
  }
  return next_are(b, "\xe2\x88\x92") ? 3 : 0;
}

constexpr const char* THIN_SPACE = "\xe2\x80\x89";       // U+2009
constexpr const char* NARROW_NO_BREAK = "\xe2\x80\xaf";  // U+202F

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

// Whether a digit of the base follows the `width` bytes at p.
bool digit_follows(const Builder& b, int width = 1) {
  return b.end - b.p > width && digit_key(b.p[width], b.radix) != '\0';
}

// What one character of the mantissa does.
enum MantissaStep : int {
  STEP_TAKEN,    // it belongs to the mantissa
  STEP_END,      // it ends the mantissa, and is read by the next rule
  STEP_REFUSED,  // it refuses the text
};

// The mantissa being read: the number's grouping and its digits so far.
struct Mantissa {
  Grouping grouping;     // the whole part's groups
  int digits;            // digits of the mantissa, whole and fraction
  const char* start;     // the start of the text, which no separator may follow
  int base;              // the calculator's base
  char point;            // '.', or ',' for a decimal comma
  char thousands;        // the other of the two
  int mark;              // the first group mark's last byte and length, 0 before one
  int fraction;          // fraction digits since the point or the last group mark
  bool fraction_marked;  // a group mark stands after the point
};

// The length of the group mark at p other than the thousands separator: a
// space, an apostrophe (Swiss grouping), a thin space or a narrow no-break
// space; 0 for none.
int group_mark_at(const Builder& b) {
  if (next_is(b, ' ') || next_is(b, '\'')) {
    return 1;
  }
  return next_are(b, THIN_SPACE) || next_are(b, NARROW_NO_BREAK) ? 3 : 0;
}

// A group mark of width bytes at p: in the whole part by the thousands
// separator's rule, and in DEC also after the point in groups of three
// from it ("176.366 828 6").  One number has one kind of mark.
MantissaStep take_group_mark(Builder& b, Mantissa& m, int width, bool thousands) {
  const int mark = static_cast<unsigned char>(b.p[width - 1]) * 8 + width;
  if (m.mark != 0 && m.mark != mark) {
    return STEP_REFUSED;
  }
  m.mark = mark;
  bool groups = false;
  if (!b.point) {
    groups = take_separator(m.grouping, m.base);
  } else if (!thousands && m.base == BASE_DEC) {
    groups = m.fraction == 3;
    m.fraction = 0;
    m.fraction_marked = true;
  }
  if (!groups || !digit_follows(b, width)) {
    return STEP_REFUSED;
  }
  b.p += width - 1;
  return STEP_TAKEN;
}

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
    } else {
      ++m.fraction;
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
    return take_group_mark(b, m, 1, true);
  }
  if (const int width = group_mark_at(b); width > 0) {
    return take_group_mark(b, m, width, false);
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
// and only where it groups; spaces, apostrophes and thin spaces group the
// same way, and in DEC the fraction too.  An underscore stands anywhere
// between two digits.  Separators are skipped.
bool read_mantissa(Builder& b, const char* start, int base, char point) {
  Mantissa m = {{0, -1, 0}, 0, start, base, point, point == ',' ? '.' : ',', 0, 0, false};
  for (; b.p < b.end; ++b.p) {
    const MantissaStep step = mantissa_step(b, m);
    if (step == STEP_REFUSED) {
      return false;
    }
    if (step == STEP_END) {
      break;
    }
  }
  if (m.fraction_marked && m.fraction > 3) {
    return false;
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
  note(b, 'e');
  b.length += b.point ? 2 : 3;
  b.point = true;
  b.exponent = true;
  const int minus = minus_at(b);
  negative = minus > 0;
  if (negative) {
    note(b, '-');
    b.p += minus;
  } else if (next_is(b, '+')) {
    ++b.p;
  }
  int digits = 0;
  for (; b.p < b.end && is_digit(*b.p); ++b.p) {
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

// The value of a number's characters (digits of radix and at most one
// point) in BIN, OCT or HEX, the nearest double: their bits as a
// hexadecimal floating constant, which strtod rounds correctly.
double power_of_two_value(const char* digits, int radix) {
  const int width = radix == 2 ? 1 : radix == 8 ? 3 : 4;
  int count = 0;
  int fraction = 0;
  bool after_point = false;
  for (const char* d = digits; *d != '\0'; ++d) {
    if (*d == '.') {
      after_point = true;
    } else {
      ++count;
      fraction += after_point ? 1 : 0;
    }
  }
  // The bits, led by zeros to whole hexadecimal digits.
  std::array<unsigned char, PASTE_SIZE * 4 + 4> bits{};
  auto used = static_cast<std::size_t>((4 - count * width % 4) % 4);
  for (const char* d = digits; *d != '\0'; ++d) {
    if (*d == '.') {
      continue;
    }
    const int value = digit_value(*d);
    for (int bit = width - 1; bit >= 0 && used < bits.size(); --bit) {
      bits[used++] = static_cast<unsigned char>((value >> bit) & 1);
    }
  }
  char constant[PASTE_SIZE + 24] = "0x0";
  std::size_t length = 3;
  for (std::size_t at = 0; at + 4 <= used && length + 1 < sizeof constant; at += 4) {
    const int nibble = bits[at] * 8 + bits[at + 1] * 4 + bits[at + 2] * 2 + bits[at + 3];
    constant[length++] = DIGIT_CHARS[nibble];
  }
  std::snprintf(constant + length, sizeof constant - length, "p-%d", fraction * width);
  return std::strtod(constant, nullptr);
}

// The reading of the text into b, for keys or (b.as_value) for a value;
// false for a refusal.
bool parse(Builder& b, const char* text, int length, int base, const TypedNumber& typed,
           char point) {
  if (text == nullptr || length <= 0) {
    return false;
  }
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
  const int minus = minus_at(b);
  const bool negative = minus > 0;
  b.p += minus;
  if (base == BASE_HEX && b.end - b.p >= 2 && b.p[0] == '0' && (b.p[1] == 'x' || b.p[1] == 'X')) {
    b.p += 2;
  }

  // 3. The mantissa, 4. in DEC an exponent, 5. nothing after them, 6. the
  //    signs' keys.
  if (!read_mantissa(b, text, base, point)) {
    return false;
  }
  bool exponent_negative = false;
  if (base == BASE_DEC && (next_is(b, 'e') || next_is(b, 'E'))) {
    ++b.p;
    if (!read_exponent(b, exponent_negative)) {
      return false;
    }
  }
  if (b.p != b.end || !emit_signs(b, negative, exponent_negative)) {
    return false;
  }
  b.negative = negative;
  return true;
}

}  // namespace

PasteKeys parse_pasted_number(const char* text, int length, int base, const TypedNumber& typed,
                              char point) {
  Builder b = {};
  if (!parse(b, text, length, base, typed, point)) {
    return {};
  }
  b.out.valid = true;
  return b.out;
}

PasteValue parse_pasted_value(const char* text, int length, int base, char point) {
  Builder b = {};
  b.as_value = true;
  if (!parse(b, text, length, base, {}, point) || !b.beyond || b.cut) {
    return {};
  }
  b.number[b.used] = '\0';
  const double magnitude =
      base == BASE_DEC ? std::strtod(b.number, nullptr)
                       : power_of_two_value(b.number, BASE_VALUES[static_cast<std::size_t>(base)]);
  if (!std::isfinite(magnitude)) {
    return {};
  }
  return {true, b.negative ? -magnitude : magnitude};
}

void enter_pasted_text(const char* text, int length) {
  // In the error state a paste enters nothing, as a digit key would not.
  if (calc.error_state) {
    return;
  }
  const TypedNumber typed = {!calc.new_input, static_cast<int>(std::strlen(calc.display_text)),
                             calc.has_point, calc.has_exponent};
  const char point = decimal_comma ? ',' : '.';
  const PasteKeys keys = parse_pasted_number(text, length, calc.base, typed, point);
  if (keys.valid) {
    for (const char* k = keys.keys; *k != '\0'; ++k) {
      process_item(find_button(*k));
    }
    return;
  }
  // Too long to be typed: the value replaces the number being typed, as a
  // recalled register does, and is the operand of what follows.  While an
  // operation waits for its digit it is refused as any long text was.
  const PasteValue value = parse_pasted_value(text, length, calc.base, point);
  if (!value.valid || calc.pending_key != 0) {
    ring_bell();
    return;
  }
  enter_recalled_value(value.value);
}

}  // namespace abacor
