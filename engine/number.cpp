// The number text: the display text's fixed and scientific forms, the choice
// between them, reading the text back and the cleared display.  Read
// write_fixed and write_scientific first: they touch no state, and round the
// value's digits half up (in DEC those of the shortest decimal that reads
// back as the value, elsewhere every digit of the value).  The public
// routines add what the engine relies on: formatting ends the number typed,
// and a value that is no number enters the error state.
// format_register_value adds nothing, so a register repaint changes nothing.
#include "engine/number.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "engine/calc.h"

namespace abacor {

// clang-format off
const std::array<std::array<double, 4>, 11> BASE_POWERS = {{
  //  BIN     OCT           DEC    HEX
  {{1,      1,            1,     1}},
  {{2,      8,            10,    16}},
  {{4,      64,           100,   256}},
  {{8,      512,          1e3,   4096}},
  {{16,     4096,         1e4,   65536}},
  {{32,     32768,        1e5,   1048576}},
  {{64,     262144,       1e6,   16777216}},
  {{128,    2097152,      1e7,   268435456}},
  {{256,    16777216,     1e8,   4294967296}},
  {{512,    134217728,    1e9,   68719476736}},
  {{1024,   1073741824,   1e10,  1099511627776}},
}};

// radix^-(accuracy - 1), kept to ten significant digits as the calculator has
// always compared with them.
const std::array<std::array<double, 4>, 10> FIX_SMALL_LIMIT = {{
  //  BIN          OCT              DEC      HEX
  {{1,           1,               1,       1}},
  {{1,           1,               1,       1}},
  {{0.5,         0.125,           0.1,     0.0625}},
  {{0.25,        0.015625,        0.01,    0.00390625}},
  {{0.125,       0.001953125,     0.001,   0.000244140625}},
  {{0.0625,      0.000244140625,  0.0001,  1.525878906e-05}},
  {{0.03125,     3.051757813e-05, 1e-05,   9.536743164e-07}},
  {{0.015625,    3.814697266e-06, 1e-06,   5.960464478e-08}},
  {{0.0078125,   4.768371582e-07, 1e-07,   3.725290298e-09}},
  {{0.00390625,  5.960464478e-08, 1e-08,   2.328306437e-10}},
}};
// clang-format on

// radix^36 to ten significant digits.
const std::array<double, 4> FIX_LARGE_LIMIT = {6.871947674e10, 3.245185537e32, 1e36, 2.23007452e43};

namespace {

// Every shown value is formatted with this budget: the display field's width.
constexpr int VALUE_LENGTH = 32;
// The scientific mantissa's budget.
constexpr int MANTISSA_LENGTH = 26;

// FIX mode shows magnitudes up to FIX_LARGE_LIMIT, which lies a little above
// radix^36, so an integer part has up to 37 digits.  They are all written;
// only fraction digits give way to the budget.
constexpr int MAX_INTEGER_DIGITS = 37;
constexpr std::size_t FIXED_SIZE = 1 + MAX_INTEGER_DIGITS + 1;  // sign, digits, end
static_assert(FIXED_SIZE >= 1 + (VALUE_LENGTH - 2) + 1 + 1);    // sign, 30 digits, point, end

// A sign, a mantissa of up to twelve characters, "e", a sign and the exponent
// digits: eleven in BIN for the smallest doubles, three in the other bases.
constexpr std::size_t SCIENTIFIC_SIZE = 1 + 12 + 1 + 1 + 11 + 1;

constexpr const char* ERROR_TEXT = "Error";

// Every double reads back from a decimal of this many significant digits.
constexpr int ROUND_TRIP_DIGITS = 17;
// The most significant digits a double has in any base shown: one for each
// bit of its significand in BIN, fewer in the others.
constexpr int MAX_DIGITS = DBL_MANT_DIG;
static_assert(MAX_DIGITS >= ROUND_TRIP_DIGITS);

int radix() { return BASE_VALUES[static_cast<std::size_t>(calc.base)]; }

double base_power(int k) {
  return BASE_POWERS[static_cast<std::size_t>(k)][static_cast<std::size_t>(calc.base)];
}

// A fixed buffer being filled; what does not fit is dropped, and the text is
// always terminated.
struct TextOut {
  char* text;
  std::size_t size;
  std::size_t length;
};

template <std::size_t N>
TextOut text_out(char (&buffer)[N]) {
  buffer[0] = '\0';
  return {buffer, N, 0};
}

void write_char(TextOut& out, char c) {
  if (out.length + 1 < out.size) {
    out.text[out.length++] = c;
    out.text[out.length] = '\0';
  }
}

void write_text(TextOut& out, const char* s) {
  for (; *s != '\0'; ++s) {
    write_char(out, *s);
  }
}

// The significant digits of a value in the current base, most significant
// first and without trailing zeros: the value is d0.d1d2... times the radix
// to the power exponent.  Each digit is its value, 0 to the radix less one.
// Zero has no digits.
struct Digits {
  std::array<int, MAX_DIGITS> digits;
  int count;
  int exponent;
};

}  // namespace

int shortest_precision(double v) {
  // A decimal of up to DBL_DIG digits comes back unchanged from the nearest
  // normal double, so the search starts there.  A subnormal holds fewer
  // digits: a shorter decimal may read back as it where DBL_DIG digits do not
  // give that decimal (1e-323 reads back as 9.88131291682493e-324).
  const double magnitude = std::fabs(v);
  char text[32];  // "d.", sixteen digits, "e-308"
  int precision = magnitude != 0 && magnitude < DBL_MIN ? 1 : DBL_DIG;
  for (; precision < ROUND_TRIP_DIGITS; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision - 1, v);
    if (std::strtod(text, nullptr) == v) {
      break;
    }
  }
  return precision;
}

namespace {

// The digits of the shortest decimal that reads back as m (finite, not
// negative).
Digits shortest_decimal(double m) {
  Digits d{};
  if (m == 0) {
    return d;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.*e", shortest_precision(m) - 1, m);
  const char* p = text;
  for (; *p != '\0' && *p != 'e'; ++p) {
    if (is_digit(*p) && d.count < MAX_DIGITS) {
      d.digits[static_cast<std::size_t>(d.count++)] = *p - '0';
    }
  }
  d.exponent = *p == 'e' ? static_cast<int>(std::strtol(p + 1, nullptr, 10)) : 0;
  while (d.count > 0 && d.digits[static_cast<std::size_t>(d.count - 1)] == 0) {
    --d.count;
  }
  return d;
}

// v (not negative) scaled into [1, radix) by powers of the radix, exact in
// BIN, OCT and HEX; e counts the places.
double scaled_mantissa(double v, int& e) {
  const int r = radix();
  const double big = base_power(10);
  if (v != 0) {
    // Ten places at a time first, so that no magnitude needs hundreds of
    // single steps.
    if (v >= big) {
      do {
        e += 10;
        v = v * (1 / big);
      } while (v >= big);
    }
    while (v >= r) {
      v = v / r;
      ++e;
    }
    if (v < 1 / big) {
      do {
        e -= 10;
        v = v * big;
      } while (v < 1 / big);
    }
    while (v < 1) {
      v = v * r;
      --e;
    }
  }
  return v;
}

// Every digit of m (finite, not negative) in BIN, OCT or HEX.  A double's
// fraction ends in these bases, and scaling by the radix and taking off the
// whole part are exact, so the digits are the value's own, at most one for
// each bit of its significand.
Digits exact_digits(double m) {
  Digits d{};
  int e = 0;
  double v = scaled_mantissa(m, e);
  d.exponent = e;
  const int r = radix();
  while (v != 0 && d.count < MAX_DIGITS) {
    const int digit = static_cast<int>(v);
    d.digits[static_cast<std::size_t>(d.count++)] = digit;
    v = (v - digit) * r;
  }
  return d;
}

// The digits that stand for m (finite, not negative) in the current base.
Digits value_digits(double m) {
  return calc.base == BASE_DEC ? shortest_decimal(m) : exact_digits(m);
}

// Half a unit of the digit at the radix to the power -places added, and
// every digit below that place cut: rounding half up on the digits
// themselves, so that the shown digits are the value's correctly rounded.
void round_at(Digits& d, int places) {
  const int r = radix();
  const int kept = d.exponent + 1 + places;  // the digits at that place and above
  if (kept >= d.count) {
    return;
  }
  const bool up = kept >= 0 && 2 * d.digits[static_cast<std::size_t>(kept)] >= r;
  d.count = std::max(kept, 0);
  if (!up) {
    return;
  }
  int last = d.count - 1;
  while (last >= 0 && d.digits[static_cast<std::size_t>(last)] == r - 1) {
    --last;
  }
  if (last < 0) {  // the highest digits only, or no digit kept: a 1 one place higher
    d.digits[0] = 1;
    d.count = 1;
    ++d.exponent;
  } else {
    ++d.digits[static_cast<std::size_t>(last)];
    d.count = last + 1;
  }
}

// The digit character of d at the radix to the power p.
char digit_at(const Digits& d, int p) {
  const int i = d.exponent - p;
  return i >= 0 && i < d.count ? DIGIT_CHARS[d.digits[static_cast<std::size_t>(i)]] : '0';
}

// The fixed form of d's digits rounded at the accuracy: the integer digits
// (a "0" when there are none) and fraction digits up to the accuracy as the
// budget max_len allows; integer digits never give way to it.
void write_digits(TextOut& out, Digits d, int max_len) {
  round_at(d, calc.accuracy);
  const int n = d.count > 0 && d.exponent >= 0 ? d.exponent + 1 : 0;
  if (n == 0) {
    write_char(out, '0');
    --max_len;
  }
  const int digits = std::max(n, std::min(n + calc.accuracy, max_len - 2));
  for (int i = 0; i < digits; ++i) {
    if (i == n) {
      write_char(out, '.');
    }
    write_char(out, digit_at(d, n - 1 - i));
  }
}

void write_fixed(TextOut& out, double value, int max_len) {
  if (!std::isfinite(value)) {  // no digits to write
    write_text(out, ERROR_TEXT);
    return;
  }
  if (value < 0) {
    write_char(out, '-');
  }
  write_digits(out, value_digits(std::fabs(value)), max_len);
}

// The exponent's magnitude in base r, never fewer than two digits: the base
// digit and the units digit always, higher digits only when not zero.
void write_exponent(TextOut& out, int e, int r) {
  char reversed[16];
  std::size_t count = 0;
  do {
    reversed[count++] = DIGIT_CHARS[e % r];
    e /= r;
  } while (e > 0 && count < sizeof reversed);
  if (count < 2) {
    reversed[count++] = '0';
  }
  while (count > 0) {
    write_char(out, reversed[--count]);
  }
}

void write_scientific(TextOut& out, double value) {
  if (!std::isfinite(value)) {  // no scaling loop would end
    write_text(out, ERROR_TEXT);
    return;
  }
  if (value < 0) {
    write_char(out, '-');
  }
  // The value's own digits are the mantissa.  One that rounds up to the
  // radix keeps two digits ("10.00"); the exponent is not changed for it.
  Digits d = value_digits(std::fabs(value));
  int e = d.exponent;
  d.exponent = 0;
  write_digits(out, d, MANTISSA_LENGTH);
  write_char(out, 'e');
  if (e < 0) {
    write_char(out, '-');
    e = -e;
  } else {
    write_char(out, '+');
  }
  write_exponent(out, e, radix());
}

enum Form : int { FORM_ERROR, FORM_FIXED, FORM_SCIENTIFIC };

Form form_of(double value) {
  if (!std::isfinite(value)) {
    return FORM_ERROR;
  }
  if (calc.display_type == TYPE_SCI) {
    return FORM_SCIENTIFIC;
  }
  if (calc.display_type == TYPE_FIX && value != 0) {
    const auto base = static_cast<std::size_t>(calc.base);
    const double m = std::fabs(value);
    if (m > FIX_LARGE_LIMIT[base] ||
        m < FIX_SMALL_LIMIT[static_cast<std::size_t>(calc.accuracy)][base]) {
      return FORM_SCIENTIFIC;
    }
  }
  return FORM_FIXED;
}

// Where a formatted result's exponent starts.  Outside HEX "e" is no digit,
// so it always starts one (a shown result cut short by bsp may have lost the
// sign after it).  In HEX "e" is also a digit; there only the sign that
// follows tells them apart, since entry never puts a sign right after a digit.
bool at_result_exponent(const char* p) {
  return p[0] == 'e' && (p[1] == '+' || p[1] == '-' || calc.base != BASE_HEX);
}

// The digit at p that belongs to the mantissa, or -1.
int mantissa_digit(const char* p) { return at_result_exponent(p) ? -1 : digit_value(*p); }

// Copies a DEC mantissa's digits and point from p onwards into digits, for
// strtod to read with the exponents that follow.
void copy_decimal_mantissa(const char*& p, char (&digits)[TEXT_SIZE]) {
  std::size_t n = 0;
  bool point = false;
  for (; is_digit(*p) || (*p == '.' && !point); ++p) {
    point = point || *p == '.';
    if (n + 1 < sizeof digits) {
      digits[n++] = *p;
    }
  }
  digits[n] = '\0';
}

// A DEC number read whole: strtod of the mantissa's text with the power of
// ten after it gives the double nearest to the decimal, where rounding the
// mantissa and the power apart and multiplying them would round three
// times.  An exponent beyond the doubles gives an infinity or 0, as strtod
// reads it, and 0 with any exponent stays 0.
double decimal_value(const char* mantissa, long long exponent) {
  char text[TEXT_SIZE + 24];  // the mantissa, "e" and a 64-bit exponent
  std::snprintf(text, sizeof text, "%se%lld", mantissa, exponent);
  return std::strtod(text, nullptr);
}

// The bits a digit holds in BIN, OCT and HEX.
int digit_bits() {
  constexpr std::array<int, 4> DIGIT_BITS = {1, 3, 0, 4};
  return DIGIT_BITS[static_cast<std::size_t>(calc.base)];
}

// A BIN, OCT or HEX mantissa read whole: every digit's four bits and room
// for the carries, and its hexadecimal digits with the terminator.
constexpr std::size_t MANTISSA_BITS = 4 * TEXT_SIZE + 8;
constexpr std::size_t MANTISSA_HEX = MANTISSA_BITS / 4 + 1;

// Reads a BIN, OCT or HEX mantissa's digits and point from p onwards as one
// whole number, written into hex in hexadecimal, and returns the power of two
// that scales it to the mantissa.  The number is built exactly as
// value x radix + digit, bit by bit: a digit is not compared with the radix,
// so the letters of a message read back add their whole values, as they
// always have, and each radix being a power of two, strtod can then round
// the whole number once.
long long read_mantissa_bits(const char*& p, char (&hex)[MANTISSA_HEX]) {
  const auto shift = static_cast<std::size_t>(digit_bits());
  std::array<unsigned char, MANTISSA_BITS> bit{};  // the lowest first
  std::size_t top = 0;                             // bits at and above it are 0
  long long power = 0;
  const auto add_digit = [&](int d) {
    if (top + shift + 4 > bit.size()) {
      return false;  // longer than any display text: the low digits are dropped
    }
    std::copy_backward(bit.begin(), bit.begin() + static_cast<std::ptrdiff_t>(top),
                       bit.begin() + static_cast<std::ptrdiff_t>(top + shift));
    std::fill_n(bit.begin(), shift, 0);
    top += shift;
    std::size_t i = 0;
    for (auto carry = static_cast<unsigned>(d); carry != 0; ++i) {
      carry += bit[i];
      bit[i] = static_cast<unsigned char>(carry & 1U);
      carry >>= 1;
    }
    top = std::max(top, i);
    return true;
  };
  for (int d = mantissa_digit(p); d >= 0; d = mantissa_digit(++p)) {
    if (!add_digit(d)) {
      power += static_cast<long long>(shift);
    }
  }
  if (*p == '.') {
    ++p;
    for (int d = mantissa_digit(p); d >= 0; d = mantissa_digit(++p)) {
      if (add_digit(d)) {
        power -= static_cast<long long>(shift);
      }
    }
  }
  std::size_t n = 0;
  for (std::size_t nibble = (top + 3) / 4; nibble-- > 0;) {
    unsigned value = 0;
    for (std::size_t b = 4; b-- > 0;) {
      value = value << 1U | bit[4 * nibble + b];
    }
    if (n > 0 || value != 0) {
      hex[n++] = DIGIT_CHARS[value];
    }
  }
  if (n == 0) {
    hex[n++] = '0';
  }
  hex[n] = '\0';
  return power;
}

// A BIN, OCT or HEX number read whole: strtod of the hexadecimal-float text
// 0x hex p power gives the double nearest to it, where multiplying the
// mantissa by powers of the radix rounded at each step and let a power
// overflow or underflow before the product was formed.  Only a number
// beyond the largest double is an infinity, and 0 with any exponent is 0.
double radix_value(const char* hex, long long power) {
  char text[MANTISSA_HEX + 28];  // "0x", the digits, "p" and a 64-bit power
  std::snprintf(text, sizeof text, "0x%sp%lld", hex, power);
  return std::strtod(text, nullptr);
}

// Reads exponent digits from p onwards.  The value saturates at INT_MAX: a
// text of any length reads without overflow, as a power no double holds.
int read_exponent(const char*& p, int r) {
  int e = 0;
  for (int d = digit_value(*p); d >= 0; d = digit_value(*++p)) {
    e = e > (INT_MAX - d) / r ? INT_MAX : e * r + d;
  }
  return e;
}

// The exponent sign at p, then its digits; p moves past them.
int read_signed_exponent(const char*& p, int r) {
  const int sign = *p == '-' ? -1 : 1;
  ++p;
  return sign * read_exponent(p, r);
}

// The powers of the radix that follow a mantissa.
struct Exponents {
  int shown;  // a formatted result's own exponent, 0 for none
  int typed;  // the exponent typed after EXP, 0 while the entry has none
};

// Reads the exponents from p onwards.  The exponent of a formatted result
// always counts: it is part of the value the text shows.  The exponent being
// typed after EXP (a blank, a sign, digits) counts only while the entry has
// one; whatever stands there is read as the sign.
Exponents read_exponents(const char*& p, int r) {
  Exponents e{0, 0};
  if (at_result_exponent(p)) {
    ++p;
    const int sign = *p == '-' ? -1 : 1;
    if (*p == '+' || *p == '-') {
      ++p;
    }
    e.shown = sign * read_exponent(p, r);
  }
  while (*p == ' ') {
    ++p;
  }
  if (*p != '\0') {
    const int typed = read_signed_exponent(p, r);
    e.typed = calc.has_exponent ? typed : 0;
  }
  return e;
}

// The error form: a value that is no number ends the entry in the error state.
const char* enter_error_form() {
  copy_text(calc.display_text, ERROR_TEXT);
  calc.error_state = true;
  end_entry();
  copy_text(calc.op_text, "CLR");
  return calc.display_text;
}

}  // namespace

int digit_value(char ch) {
  if (is_digit(ch)) {
    return ch - '0';
  }
  if (ch >= 'a' && ch <= 'f') {
    return ch - 'a' + 10;
  }
  return -1;
}

const char* format_fixed(double value, int max_len) {
  static char fixed[FIXED_SIZE];
  TextOut out = text_out(fixed);
  write_fixed(out, value, max_len);
  end_entry();
  return fixed;
}

const char* format_scientific(double value) {
  static char scientific[SCIENTIFIC_SIZE];
  TextOut out = text_out(scientific);
  write_scientific(out, value);
  end_entry();
  return scientific;
}

const char* format_value(double value) {
  switch (form_of(value)) {
    case FORM_ERROR:
      return enter_error_form();
    case FORM_SCIENTIFIC:
      return format_scientific(value);
    case FORM_FIXED:
      break;
  }
  return format_fixed(value, VALUE_LENGTH);
}

void show_value(double value) {
  if (calc.error_state) {
    return;
  }
  const char* text = format_value(value);
  if (text != calc.display_text) {
    copy_text(calc.display_text, text);
  }
}

const char* format_register_value(double value) {
  static char line[std::max(FIXED_SIZE, SCIENTIFIC_SIZE)];
  TextOut out = text_out(line);
  switch (form_of(value)) {
    case FORM_ERROR:
      write_text(out, ERROR_TEXT);
      break;
    case FORM_SCIENTIFIC:
      write_scientific(out, value);
      break;
    case FORM_FIXED:
      write_fixed(out, value, VALUE_LENGTH);
      break;
  }
  return line;
}

void format_registers(RegisterTexts& texts) {
  for (std::size_t r = 0; r < texts.size(); ++r) {
    std::snprintf(texts[r].data(), texts[r].size(), "%s",
                  format_register_value(calc.memory_regs[r]));
  }
}

double parse_display() {
  const int r = radix();
  const char* p = calc.display_text;

  // A formatted result may be negative; typed numbers never are.
  const bool negative = *p == '-';
  if (negative) {
    ++p;
  }

  double value = 0;
  if (calc.base == BASE_DEC) {
    char mantissa[TEXT_SIZE];
    copy_decimal_mantissa(p, mantissa);
    const Exponents e = read_exponents(p, r);
    value = decimal_value(mantissa, static_cast<long long>(e.shown) + e.typed);
  } else {
    char hex[MANTISSA_HEX];
    const long long scale = read_mantissa_bits(p, hex);
    const Exponents e = read_exponents(p, r);
    value = radix_value(hex, scale + digit_bits() * (static_cast<long long>(e.shown) + e.typed));
  }
  return negative ? -value : value;
}

void clear_display() {
  end_entry();
  std::snprintf(calc.display_text, sizeof calc.display_text, "0.%.*s", calc.accuracy, "000000000");
  calc.inverse = false;
  calc.hyperbolic = false;
  calc.display_value = 0.0;
}

}  // namespace abacor
