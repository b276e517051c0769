// Trigonometry and the buttons that change a mode: the angle unit, the number
// base, FIX/SCI and the HYP and INV flags.
//
// trig_function keeps its result in all three angle units (trig_results), so
// that set_trig_type can offer the same result in the new unit as long as no
// binary operation has run since; pending_op holding the function's key is
// the sign of that.  The circular functions in degrees and grads reduce the
// angle in its own unit first (circular_in_unit).
#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/calc.h"
#include "engine/number.h"

namespace abacor {

namespace {

constexpr double PI = 3.141592653589793;

// Half a circle in degrees, grads and radians, indexed by TrigType.
constexpr std::array<double, 3> HALF_CIRCLE = {180.0, 200.0, PI};

std::size_t trig_index() { return static_cast<std::size_t>(calc.trig_type); }

bool is_trig_key(char key) { return key == ctrl('S') || key == ctrl('C') || key == ctrl('T'); }

// SIN, COS or TAN (^S, ^C, ^T; trig_function runs for no other key) of an
// argument in radians, circular or hyperbolic.
double direct_function(char key, bool hyp, double radians) {
  switch (key) {
    case ctrl('S'):
      return hyp ? std::sinh(radians) : std::sin(radians);
    case ctrl('C'):
      return hyp ? std::cosh(radians) : std::cos(radians);
    default:
      return hyp ? std::tanh(radians) : std::tan(radians);
  }
}

// The sine and cosine of an angle of the first half-quadrant, given in the
// unit whose quarter circle is quarter.  Where the exact values are known
// they are the correctly rounded ones: at the half-quadrant (45 degrees, 50
// grads) sine and cosine are the same double, so that the tangent is exactly
// 1, and at a third of a quadrant (30 degrees; no double is a third of 100
// grads) the sine is exactly a half.
std::array<double, 2> half_quadrant_sine_cosine(double angle, double quarter, double half) {
  if (angle == quarter / 2) {
    return {std::sqrt(0.5), std::sqrt(0.5)};
  }
  // fma gives 3 * angle - quarter without rounding: zero only at an exact
  // third.
  if (std::fma(angle, 3, -quarter) == 0) {
    return {0.5, std::sqrt(0.75)};
  }
  const double radians = (PI * angle) / half;
  return {std::sin(radians), std::cos(radians)};
}

// SIN, COS or TAN of an angle in degrees or grads.  The angle is reduced in
// its own unit, where fmod and the steps below are exact, and folded by
// symmetry into the first half-quadrant; only that small angle becomes
// radians.  So every multiple of a quadrant gives an exact 0 or 1, a large
// angle keeps its digits, and the tangent at an odd multiple of a quadrant is
// an infinity: it has no value there.
double circular_in_unit(char key, double x) {
  if (!std::isfinite(x)) {  // no angle: the C library's NaN
    return direct_function(key, false, x);
  }
  const double half = HALF_CIRCLE[trig_index()];
  const double quarter = half / 2;
  const double angle = std::fmod(std::fabs(x), 2 * half);
  const double within = std::fmod(angle, quarter);
  const int quadrant = static_cast<int>((angle - within) / quarter);
  // Past the half-quadrant the complement, quarter - within, is exact and
  // swaps sine and cosine.
  const bool complement = within > quarter / 2;
  const auto [sin_folded, cos_folded] =
      half_quadrant_sine_cosine(complement ? quarter - within : within, quarter, half);
  const double s = complement ? cos_folded : sin_folded;
  const double c = complement ? sin_folded : cos_folded;
  // Each quadrant turns (s, c) a quarter further; the sine is odd.
  const std::array<double, 4> sines = {s, c, -s, -c};
  const std::array<double, 4> cosines = {c, -s, -c, s};
  const double sine = x < 0 ? -sines[static_cast<std::size_t>(quadrant)]
                            : sines[static_cast<std::size_t>(quadrant)];
  const double cosine = cosines[static_cast<std::size_t>(quadrant)];
  switch (key) {
    case ctrl('S'):
      return sine;
    case ctrl('C'):
      return cosine;
    default:
      return cosine == 0 ? std::numeric_limits<double>::infinity() : sine / cosine;
  }
}

// The inverse of direct_function, in radians.
double inverse_function(char key, bool hyp, double x) {
  switch (key) {
    case ctrl('S'):
      return hyp ? checked_asinh(x) : std::asin(x);
    case ctrl('C'):
      return hyp ? checked_acosh(x) : std::acos(x);
    default:
      return hyp ? checked_atanh(x) : std::atan(x);
  }
}

}  // namespace

void trig_function() {
  const char key = calc.cur_key;
  const double x = calc.display_value;
  if (!calc.inverse && !calc.hyperbolic && calc.trig_type != TRIG_RAD) {
    calc.trig_results.fill(circular_in_unit(key, x));
  } else if (!calc.inverse) {
    // The hyperbolic functions take their argument in the current unit too.
    const double radians = calc.trig_type == TRIG_RAD ? x : (PI * x) / HALF_CIRCLE[trig_index()];
    calc.trig_results.fill(direct_function(key, calc.hyperbolic, radians));
  } else {
    const double r = inverse_function(key, calc.hyperbolic, x);
    calc.trig_results = {(HALF_CIRCLE[TRIG_DEG] * r) / PI, (HALF_CIRCLE[TRIG_GRAD] * r) / PI, r};
  }
  // The function's key replaces any pending operator, which is dropped.
  calc.pending_op = key;
  calc.display_value = calc.trig_results[trig_index()];
  show_value(calc.display_value);
}

void set_trig_type() {
  switch (calc.cur_key) {
    case ctrl('D'):
      calc.trig_type = TRIG_DEG;
      break;
    case ctrl('G'):
      calc.trig_type = TRIG_GRAD;
      break;
    case ctrl('R'):
      calc.trig_type = TRIG_RAD;
      break;
    default:
      return;
  }
  if (is_trig_key(calc.pending_op)) {
    calc.display_value = calc.trig_results[trig_index()];
    show_value(calc.display_value);
  }
}

void change_base() {
  switch (calc.cur_key) {
    case 'B':
      calc.base = BASE_BIN;
      break;
    case 'O':
      calc.base = BASE_OCT;
      break;
    case 'D':
      calc.base = BASE_DEC;
      break;
    case 'H':
      calc.base = BASE_HEX;
      break;
    default:
      return;
  }
  show_value(calc.display_value);
}

void toggle_mode() {
  switch (calc.cur_key) {
    case ctrl('N'):
      calc.display_type = calc.display_type == TYPE_FIX ? TYPE_SCI : TYPE_FIX;
      // The label names the notation that the next press switches to.
      copy_text(fix_sci_label, calc.display_type == TYPE_SCI ? "FIX " : "SCI ");
      show_value(calc.display_value);
      break;
    case 'h':
      calc.hyperbolic = !calc.hyperbolic;
      break;
    case 'i':
      calc.inverse = !calc.inverse;
      break;
    default:
      break;
  }
}

}  // namespace abacor
