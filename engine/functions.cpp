// The one-operand functions: the buttons that act at once on the displayed
// value and show the result, leaving any pending binary operator alone.
//
// immediate_function and number_portion dispatch on cur_key; the factorial
// and the change of sign have helpers of their own.  The inverse hyperbolic
// functions at the end are used by trig_function (engine/modes.cpp).
// Domains are checked before the C library is asked; what it still answers
// with a NaN or an infinity reaches show_value, which shows "Error".
#include <cmath>
#include <cstring>

#include "display/display.h"
#include "engine/calc.h"

namespace abacor {

namespace {

// x truncated toward zero, for every finite x; a NaN stays a NaN.  Adding
// zero turns the -0 of a negative fraction into the 0 that is shown.
double whole_part(double x) { return std::trunc(x) + 0.0; }

// n! for whole finite n from 0 up (0! is the empty product, 1); any other x
// is returned as it is.  The product is checked at every step, so 34 and
// above stop early with the multiplication's overflow message and a result
// of 0.  The counter is a double, which holds every whole number the display
// can show.
double factorial(double x) {
  if (!(x >= 0.0 && std::isfinite(x)) || std::trunc(x) != x) {
    return x;
  }
  double r = 1.0;
  double i = x;
  while (i >= 1.0 && !calc.error_state) {
    r = checked_mult(r, i);
    i -= 1.0;
  }
  return r;
}

// The exponent sign that EXP wrote, when it is still in the display text.
// After EXP on a shown result the next digit replaces the text, so the
// remembered position may point past it or at a digit.
char* exponent_sign() {
  if (!calc.has_exponent || calc.exp_sign_pos < 0) {
    return nullptr;
  }
  const auto pos = static_cast<std::size_t>(calc.exp_sign_pos);
  if (pos >= std::strlen(calc.display_text)) {
    return nullptr;
  }
  char* sign = &calc.display_text[pos];
  return *sign == '+' || *sign == '-' ? sign : nullptr;
}

// CHS: flips the sign of the exponent being typed, or else of the value.
void change_sign() {
  char* sign = exponent_sign();
  if (sign == nullptr) {
    calc.display_value = -calc.display_value;
    return;
  }
  *sign = *sign == '+' ? '-' : '+';
  set_item(ITEM_DISPLAY, calc.display_text);
  calc.display_value = parse_display();
  calc.has_exponent = false;
}

}  // namespace

void immediate_function() {
  const double x = calc.display_value;
  switch (calc.cur_key) {
    case '[':
      calc.display_value = from_word32(to_word32(x));
      break;
    case ']':
      calc.display_value = from_word32(to_word32(x) & 0xffffU);
      break;
    case '~':
      calc.display_value = from_word32(~to_word32(x));
      break;
    case '{':
      calc.display_value = std::exp(x);
      break;
    case '}':
      // pow, not an exponential of x ln 10: the whole powers a double holds
      // come out exact.
      calc.display_value = std::pow(10.0, x);
      break;
    case 'N':
      calc.display_value = std::log(x);
      break;
    case 'G':
      calc.display_value = std::log10(x);
      break;
    case 'S':
      calc.display_value = std::sqrt(x);
      break;
    case 'R':
      calc.display_value = checked_div(1.0, x);
      break;
    case '@':
      calc.display_value = checked_mult(x, x);
      break;
    case '!':
      calc.display_value = factorial(x);
      break;
    case 'C':
      change_sign();
      break;
    default:
      break;
  }
  show_value(calc.display_value);
}

void number_portion() {
  const double x = calc.display_value;
  switch (calc.cur_key) {
    case 'I':
      calc.display_value = whole_part(x);
      break;
    case 'F':
      calc.display_value = x - whole_part(x);
      break;
    case 'U':
      calc.display_value = std::fabs(x);
      break;
    default:
      break;
  }
  show_value(calc.display_value);
}

// The C library's inverse hyperbolic functions keep every digit at every
// magnitude, near 0 and near 1 too; only the domains are checked here.
double checked_acosh(double x) {
  if (x < 1.0) {
    report_error("acosh", "DOMAIN");
    return 0.0;
  }
  return std::acosh(x);
}

double checked_asinh(double x) { return std::asinh(x); }

double checked_atanh(double x) {
  // The inverse hyperbolic tangent has always reported under this name.
  if (x <= -1.0 || x >= 1.0) {
    report_error("atan", "DOMAIN");
    return 0.0;
  }
  return std::atanh(x);
}

}  // namespace abacor
