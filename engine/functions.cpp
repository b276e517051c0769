// The one-operand functions: the buttons that act at once on the displayed
// value, leaving any pending binary operator alone.  immediate_function and
// number_portion dispatch on cur_key.  The power of ten is also y^x's with
// y = 10 (binary.cpp), the inverse hyperbolic functions trig_function's
// (modes.cpp).  Domains are checked before the C library is asked; a NaN or
// an infinity it still answers with reaches show_value, which writes "Error".
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/calc.h"
#include "engine/number.h"

namespace abacor {

namespace {

// x truncated toward zero, for every finite x; a NaN stays a NaN.  Adding
// zero turns the -0 of a negative fraction into the 0 that is shown.
double whole_part(double x) { return std::trunc(x) + 0.0; }

// n! for n from 0 to 33, the largest below the overflow limit: the exact
// products, each rounded once by the compiler.  Multiplied out step by step
// in doubles, the products from 23! on would round at every step and end up
// to three units in the last place off.
constexpr std::array<double, 34> FACTORIALS = {
    1.0,                                      // 0!
    1.0,                                      // 1!
    2.0,                                      // 2!
    6.0,                                      // 3!
    24.0,                                     // 4!
    120.0,                                    // 5!
    720.0,                                    // 6!
    5040.0,                                   // 7!
    40320.0,                                  // 8!
    362880.0,                                 // 9!
    3628800.0,                                // 10!
    39916800.0,                               // 11!
    479001600.0,                              // 12!
    6227020800.0,                             // 13!
    87178291200.0,                            // 14!
    1307674368000.0,                          // 15!
    20922789888000.0,                         // 16!
    355687428096000.0,                        // 17!
    6402373705728000.0,                       // 18!
    121645100408832000.0,                     // 19!
    2432902008176640000.0,                    // 20!
    51090942171709440000.0,                   // 21!
    1124000727777607680000.0,                 // 22!
    25852016738884976640000.0,                // 23!
    620448401733239439360000.0,               // 24!
    15511210043330985984000000.0,             // 25!
    403291461126605635584000000.0,            // 26!
    10888869450418352160768000000.0,          // 27!
    304888344611713860501504000000.0,         // 28!
    8841761993739701954543616000000.0,        // 29!
    265252859812191058636308480000000.0,      // 30!
    8222838654177922817725562880000000.0,     // 31!
    263130836933693530167218012160000000.0,   // 32!
    8683317618811886495518194401280000000.0,  // 33!
};

// n! for whole finite n from 0 up (0! is the empty product, 1); any other x
// is returned as it is.  Above the table the product is checked at every
// step, so it stops early with the multiplication's overflow message and a
// result of 0.  The counter is a double, which holds every whole number the
// display can show.
double factorial(double x) {
  if (!(x >= 0.0 && std::isfinite(x)) || std::trunc(x) != x) {
    return x;
  }
  if (x < static_cast<double>(FACTORIALS.size())) {
    return FACTORIALS[static_cast<std::size_t>(x)];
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
      calc.display_value = power_of_ten(x);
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

// pow, not an exponential of x ln 10, so that the whole powers a double holds
// come out exact; the other whole powers come from strtod, which rounds
// correctly where pow may take the wrong neighbour of a value that lies
// almost halfway (10^23).  Beyond 400 either way every whole power is an
// infinity or 0, as pow gives it.
double power_of_ten(double x) {
  if (std::trunc(x) == x && std::fabs(x) <= 400) {
    char text[8];  // "1e-400"
    std::snprintf(text, sizeof text, "1e%d", static_cast<int>(x));
    return std::strtod(text, nullptr);
  }
  return std::pow(10.0, x);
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
