// Key sequences as the function tests write them, and tables of them.
//
// In a sequence "_S" stands for ctrl('S'), the SIN key, and so on for every
// control key of the table; every other character is the key itself.  '_' is
// no key of the calculator, so the notation hides none.  DEL is "\x7f".
#pragma once

#include "engine/calc.h"
#include "tests/fixture.h"

namespace abacor::testing {

// Expands the notation into dst, cut to fit.
template <std::size_t N>
void expand_keys(char (&dst)[N], const char* keys) {
  std::size_t n = 0;
  for (const char* k = keys; *k != '\0' && n + 1 < N; ++k) {
    if (*k == '_' && k[1] != '\0') {
      ++k;
      dst[n++] = ctrl(*k);
    } else {
      dst[n++] = *k;
    }
  }
  dst[n] = '\0';
}

// Types the keys through the same road as real key presses.
inline void type(const char* keys) {
  char expanded[TEXT_SIZE];
  expand_keys(expanded, keys);
  type_keys(expanded);
}

// Makes user function n the given keys.
inline void define_function(int n, const char* keys) {
  expand_keys(calc.user_functions[static_cast<std::size_t>(n)].keys, keys);
}

struct DisplayCase {
  const char* keys;
  const char* display;  // the display item afterwards
  bool error;           // the calculator is left in the error state
};

// Types each row into a fresh calculator (after setup, when given) and
// checks the display it leaves.  No row leaves an operation waiting.
template <std::size_t N>
void expect_displays(const DisplayCase (&rows)[N], int accuracy = DEFAULT_ACCURACY,
                     void (*setup)() = nullptr) {
  for (const DisplayCase& row : rows) {
    SCOPED_TRACE(row.keys);
    reset_calculator(accuracy);
    if (setup != nullptr) {
      setup();
    }
    type(row.keys);
    EXPECT_STREQ(shown_display(), row.display);
    EXPECT_EQ(calc.error_state, row.error);
    if (row.error) {
      EXPECT_STREQ(shown_op(), "CLR");
    }
    EXPECT_EQ(calc.pending_key, 0);
  }
}

}  // namespace abacor::testing
