// parse_display and every formatter, in every base, notation and accuracy.
//
// The input's first bytes choose the base, the notation, the accuracy and a
// budget for format_fixed, then eight bytes are the value (any bit pattern:
// NaNs, infinities, subnormals); the rest is a display text for
// parse_display on its own.  Every text must be terminated inside its
// buffer, and a value's shown form must read back within the precision it
// shows: one unit of its last digit, plus the rounding of the arithmetic.
#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "display/display.h"
#include "engine/calc.h"
#include "tests/fixture.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/recording_window.h"

using namespace abacor;

namespace {

// The number of digits after the point in a mantissa, which ends at the
// text's end or at the exponent's "e" and sign.
int fraction_digits(const char* text) {
  const char* point = std::strchr(text, '.');
  if (point == nullptr) return 0;
  int n = 0;
  for (const char* p = point + 1; digit_value(*p) >= 0; ++p) {
    if (*p == 'e' && (p[1] == '+' || p[1] == '-')) break;
    ++n;
  }
  return n;
}

// The scientific form's exponent is an "e" and a sign; in HEX a fixed form
// may hold the digit e, but never a sign after it.
bool is_scientific_form(const char* text) {
  return std::strstr(text, "e+") != nullptr || std::strstr(text, "e-") != nullptr;
}

// Reads text back as the display would, and checks it against value.  In
// the scientific form one unit of the last digit scales with the power of
// the radix; the estimate of that power may be one short, so the unit is
// taken one power up.  A value that rounds past the largest double reads
// back as an infinity.
void check_round_trip(const char* text, double value, bool scientific) {
  copy_text(calc.display_text, text);
  calc.has_exponent = false;
  const double parsed = parse_display();
  const long double r = BASE_VALUES[static_cast<std::size_t>(calc.base)];
  const long double magnitude = std::fabs(static_cast<long double>(value));
  long double unit = std::pow(r, -static_cast<long double>(fraction_digits(text)));
  if (scientific && magnitude > 0) {
    unit *= std::pow(r, std::floor(std::log(magnitude) / std::log(r)) + 1);
  }
  const long double tolerance = unit + magnitude * 1e-12L + 1e-320L;
  if (std::isinf(parsed)) {
    fuzz::require(magnitude + tolerance > DBL_MAX,
                  "only a value past the largest double reads as infinite");
    return;
  }
  const long double error = std::fabs(static_cast<long double>(parsed) - value);
  if (error > tolerance) {
    char report[TEXT_SIZE + 128];
    std::snprintf(report, sizeof report, "value %.17g shown as \"%s\" reads back as %.17g", value,
                  text, parsed);
    __sanitizer_report_error_summary(report);
  }
  fuzz::require(error <= tolerance, "a shown value reads back within its precision");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  abacor::testing::reset_calculator();
  calc.base = in.byte() % 4;
  calc.display_type = in.byte() % 2;
  calc.accuracy = in.byte() % 10;
  const int budget = in.byte() % 48;
  double value = 0;
  std::uint8_t bits[sizeof value] = {};
  for (std::uint8_t& b : bits) b = in.byte();
  std::memcpy(&value, bits, sizeof value);

  // Every form, with every budget, stays in its buffer.
  const char* fixed = format_fixed(value, budget);
  fuzz::require(std::strlen(fixed) < 64, "fixed form terminated");
  const char* scientific = format_scientific(value);
  fuzz::require(std::strlen(scientific) < 64, "scientific form terminated");
  const char* line = format_register_value(value);
  fuzz::require(std::strlen(line) < 64, "register form terminated");

  if (std::isfinite(value)) {
    char shown[TEXT_SIZE];
    copy_text(shown, format_scientific(value));
    check_round_trip(shown, value, true);
    // The form the notation chooses, as the display and the register window
    // show it.
    copy_text(shown, format_value(value));
    fuzz::require(std::strcmp(shown, format_register_value(value)) == 0,
                  "the register window shows the display's form");
    check_round_trip(shown, value, is_scientific_form(shown));
  } else {
    fuzz::require(std::strcmp(format_value(value), "Error") == 0 && calc.error_state,
                  "a value that is no number is an error");
  }
  show_value(value);
  fuzz::check_state();
  fuzz::check_texts();

  // Any text at all, read as the display's.
  calc = initial_calc_state();
  calc.base = bits[0] % 4;
  calc.has_exponent = (bits[1] & 1) != 0;
  char text[TEXT_SIZE];
  const std::size_t n = std::min(in.left(), sizeof text - 1);
  std::memcpy(text, data + in.next, n);
  text[n] = '\0';
  copy_text(calc.display_text, text);
  (void)parse_display();
  return 0;
}
