// Binary operations: the operator buttons and '=', the overflow-checked
// arithmetic, the 32-bit words of the bitwise operations, and report_error.
//
// There is no precedence: each operator applies the one pending before it to
// the accumulator and the displayed value, shows the result and becomes the
// pending operator itself.  A repeated '=' applies the last operation again
// with its stored right operand.
#include <cmath>
#include <cstdio>

#include "engine/calc.h"
#include "engine/number.h"

namespace abacor {

namespace {

double overflow(const char* name) {
  report_error(name, "OVERFLOW");
  return 0;
}

// d percent of a, as a x d / 100: one rounding fewer than 0.01 x d first,
// whose 0.01 no double holds exactly, so that 1E15 % 7 is 7E13 to the last
// digit.  No overflow test; a product beyond the doubles is divided first,
// which keeps a result that the doubles still hold.
double percent(double a, double d) {
  const double product = a * d;
  return std::isfinite(product) ? product / 100 : (a / 100) * d;
}

// k where x is 10^k for a whole k from 1 to 22, the powers of ten that a
// double holds exactly; 0 for any other x.
int ten_exponent(double x) {
  double ten_to_k = 1;
  for (int k = 1; k <= 22; ++k) {
    ten_to_k *= 10;  // exact up to 10^22
    if (x == ten_to_k) {
      return k;
    }
  }
  return 0;
}

// a to the power d.  Where a is plus or minus 10^k and the result is plus or
// minus 10^m for a whole m, the power is power_of_ten's correctly rounded
// 10^m with its sign: pow may give the neighbour of a value that lies almost
// halfway between two doubles, (-10)^23 and 100^11.5 among them.  m must be
// k x d exactly (fma shows the product's rounding), so that a d just off a
// fraction keeps pow's answer; a negative base needs a whole d, or pow's NaN
// stands.
double power(double a, double d) {
  const int k = ten_exponent(std::fabs(a));
  if (k > 0 && std::isfinite(d)) {
    const double m = k * d;
    const bool whole = std::trunc(m) == m && std::fma(k, d, -m) == 0;
    if (whole && (a > 0 || std::trunc(d) == d)) {
      const double p = power_of_ten(m);
      return a < 0 && std::fmod(d, 2) != 0 ? -p : p;
    }
  }
  return std::pow(a, d);
}

// The pending operator applied to the accumulator a and the display d.
double apply_pending(char op, double a, double d) {
  switch (op) {
    case '+':
      return checked_add(a, d);
    case '-':
      return checked_sub(a, d);
    case 'x':
      return checked_mult(a, d);
    case '/':
      return checked_div(a, d);
    case '%':
      return percent(a, d);
    case 'Y':
      return power(a, d);
    case '&':
      return from_word32(to_word32(a) & to_word32(d));
    case '|':
      return from_word32(to_word32(a) | to_word32(d));
    case '^':
      return from_word32(to_word32(a) ^ to_word32(d));
    case 'n':
      return from_word32(~(to_word32(a) ^ to_word32(d)));
    case '?':
    case ctrl('C'):
    case ctrl('S'):
    case ctrl('T'):
      // No operator, or a trigonometric function's result: the display
      // starts the chain.
      return d;
    default:
      return a;
  }
}

}  // namespace

void binary_operation() {
  const char k = calc.cur_key;
  const bool repeated_equals = k == '=' && calc.last_op == '=';

  if (repeated_equals) {
    // A number typed after '=' becomes the left operand of the repetition.
    if (calc.number_entered) {
      calc.accumulator = calc.last_operand;
    } else {
      calc.display_value = calc.last_operand;
    }
  } else if (k != '=' && calc.last_op == '=') {
    calc.pending_op = '?';  // an operator after '=' starts a new chain
  }

  calc.accumulator = apply_pending(calc.pending_op, calc.accumulator, calc.display_value);
  show_value(calc.accumulator);
  if (!repeated_equals) {
    calc.last_operand = calc.display_value;
  }
  calc.display_value = calc.accumulator;
  if (k != '=') {
    calc.pending_op = k;
  }
  calc.last_op = k;
  calc.has_exponent = false;
  calc.number_entered = false;
}

double checked_add(double x, double y) {
  if (y > OVERFLOW_LIMIT - x) {
    return overflow("add");
  }
  return x + y;
}

double checked_sub(double x, double y) {
  if (-y > OVERFLOW_LIMIT - x) {
    return overflow("sub");
  }
  return x - y;
}

double checked_mult(double x, double y) {
  if (x == 0 || y == 0) {
    return 0;
  }
  // The magnitudes are compared as logarithms, so that the test itself
  // cannot overflow.
  const double magnitude = std::log(std::fabs(x)) + std::log(std::fabs(y));
  if (magnitude >= std::log(OVERFLOW_LIMIT)) {
    return overflow("mult");
  }
  return x * y;
}

double checked_div(double x, double y) {
  if (x == 0) {
    return 0;  // also 0 / 0
  }
  if (y == 0) {
    return overflow("div");
  }
  const double magnitude = std::log(std::fabs(x)) - std::log(std::fabs(y));
  if (magnitude >= std::log(OVERFLOW_LIMIT)) {
    return overflow("div");
  }
  return x / y;
}

void report_error(const char* name, const char* kind) {
  std::snprintf(calc.display_text, sizeof calc.display_text, "%s: %s error", name, kind);
  calc.error_state = true;
  // The message is no number being typed: once the error state is left, the
  // next digit starts a new number instead of extending the message.
  end_entry();
  copy_text(calc.op_text, "CLR");
}

}  // namespace abacor
