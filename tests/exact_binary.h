// Test support: the double nearest to an exact binary fraction n x 2^e, for
// the tests of numbers typed in BIN, OCT and HEX, whose values are all such
// fractions.  Worked out with integers alone, apart from the program's own
// conversions, so that it can judge them.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace abacor::testing {

// n x 2^e rounded once to a double, ties to even; an infinity beyond the
// largest double.  The bits that a double keeps are cut from n as an
// integer, so that the only floating-point step is ldexp of an integer of at
// most 53 bits to a place that holds it, which is exact.
inline double nearest_double(std::uint64_t n, int e) {
  if (n == 0) {
    return 0;
  }
  const long long top =
      e + static_cast<long long>(std::bit_width(n)) - 1;  // n x 2^e lies in [2^top, 2^(top+1))
  if (top > 1023) {
    return std::numeric_limits<double>::infinity();
  }
  // The place of the last bit kept: 52 below the top bit, or that of the
  // smallest subnormal where the number is smaller.
  const long long last = std::max(top - 52, -1074LL);
  const long long cut = last - e;  // bits of n below that place
  if (cut <= 0) {
    return std::ldexp(static_cast<double>(n), static_cast<int>(e));
  }
  if (cut > 64) {
    return 0;  // n < 2^64 <= 2^(cut-1): below half the last place
  }
  const std::uint64_t kept = cut == 64 ? 0 : n >> cut;
  const std::uint64_t rest = cut == 64 ? n : n & ((std::uint64_t{1} << cut) - 1);
  const std::uint64_t half = std::uint64_t{1} << (cut - 1);
  const bool up = rest > half || (rest == half && (kept & 1) != 0);
  // kept + 1 may be 2^53: at the top that is 2^1024, which ldexp makes an
  // infinity, as rounding does.
  return std::ldexp(static_cast<double>(kept + (up ? 1 : 0)), static_cast<int>(last));
}

}  // namespace abacor::testing
