// A number pasted from another program, entered as the keys a user would
// type for it.
//
// parse_pasted_number is the whole of the reading: a pure function from the
// text, the base and the number being typed to a key sequence, or to a
// refusal.  enter_pasted_text then carries the keys out through process_item,
// the road of every typed key, or rings the bell once and changes nothing.
// Read the rules in the order parse_pasted_number applies them.
#include <cstring>

#include "display/display.h"
#include "engine/calc.h"
#include "x11/window.h"

namespace abacor {

namespace {

bool is_blank(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
}

// The key of ch as a digit of radix, or 0 when it is none.  Hex digits may
// come in either case; their keys are the lower-case letters.
char digit_key(char ch, int radix) {
  const char lower = ch >= 'A' && ch <= 'F' ? static_cast<char>(ch - 'A' + 'a') : ch;
  const int value = digit_value(lower);
  return value >= 0 && value < radix ? lower : '\0';
}

// The key sequence under construction, with the display text's length that
// those keys build, so that a text the display cannot hold is refused
// before anything is entered rather than cut by the entry limit.
struct Builder {
  PasteKeys out;      // the keys so far
  std::size_t count;  // keys in out.keys
  int length;         // the display text's length; -1 until a text is started
  int limit;          // the longest text entry builds in the base
  bool point;         // the number has its point
  bool exponent;      // the number has its exponent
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

}  // namespace

PasteKeys parse_pasted_number(const char* text, int length, int base, const TypedNumber& typed) {
  const PasteKeys refused = {};
  if (text == nullptr || length <= 0) {
    return refused;
  }
  const int radix = BASE_VALUES[static_cast<std::size_t>(base)];
  Builder b = {};
  b.length = typed.typing ? typed.length : -1;
  b.limit = MAX_ENTRY_LENGTH[static_cast<std::size_t>(base)];
  b.point = typed.typing && typed.has_point;
  b.exponent = typed.typing && typed.has_exponent;

  // 1. White space around the number is dropped.
  const char* p = text;
  const char* end = text + length;
  while (p < end && is_blank(*p)) ++p;
  while (end > p && is_blank(end[-1])) --end;

  // 2. A leading minus, which CHS enters once the number stands; in HEX a
  //    0x prefix after it.
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  if (base == BASE_HEX && end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
  }

  // 3. The mantissa: digits of the base and at most one point; a thousands
  //    separator stands only between two digits and is skipped.
  int digits = 0;
  for (; p < end; ++p) {
    const char key = digit_key(*p, radix);
    if (key != '\0') {
      if (!emit_entry_key(b, key)) {
        return refused;
      }
      ++digits;
    } else if (*p == '.') {
      if (b.point || !emit_entry_key(b, '.')) {
        return refused;
      }
      b.point = true;
    } else if (*p == ',' || *p == '_') {
      const bool between_digits = p > text && digit_key(p[-1], radix) != '\0' && p + 1 < end &&
                                  digit_key(p[1], radix) != '\0';
      if (!between_digits) {
        return refused;
      }
    } else {
      break;
    }
  }
  if (digits == 0) {
    return refused;
  }

  // 4. In DEC an exponent: e or E, an optional sign and digits, entered with
  //    EXP, the digits and CHS for a minus, as a user types it.  EXP adds
  //    ". +" to a number without a point and " +" to one with a point.
  bool exponent_negative = false;
  if (p < end && base == BASE_DEC && (*p == 'e' || *p == 'E')) {
    ++p;
    if (b.exponent || !emit(b, 'E')) {
      return refused;
    }
    b.length += b.point ? 2 : 3;
    b.point = true;
    b.exponent = true;
    exponent_negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    int exponent_digits = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
      if (!emit_entry_key(b, *p)) {
        return refused;
      }
      ++exponent_digits;
    }
    if (exponent_digits == 0) {
      return refused;
    }
  }

  // 5. Nothing may follow.
  if (p != end) {
    return refused;
  }

  // 6. The signs.  CHS on an exponent being typed flips the exponent's sign
  //    and shows the number, so a minus of the mantissa comes after it.
  //    With a positive exponent the CHS of the mantissa would flip the
  //    exponent instead; ABS first shows the (positive) number as it is, and
  //    the CHS that follows then changes its sign.
  if (exponent_negative && !emit(b, 'C')) {
    return refused;
  }
  if (negative) {
    if (b.exponent && !exponent_negative && !emit(b, 'U')) {
      return refused;
    }
    if (!emit(b, 'C')) {
      return refused;
    }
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
  const PasteKeys keys = parse_pasted_number(text, length, calc.base, typed);
  if (!keys.valid) {
    ring_bell();
    return;
  }
  for (const char* k = keys.keys; *k != '\0'; ++k) {
    process_item(find_button(*k));
  }
}

}  // namespace abacor
