// Test support: a fixture that gives every test the calculator as start-up
// leaves it, and typing through the same road as a real key.
#pragma once

#include <gtest/gtest.h>

#include "engine/calc.h"

namespace abacor::testing {

// Puts the program's state back to what start-up leaves once the window's
// first repaint is done: defaults, the built-in constants, no user functions,
// no help file, the panel drawn.  The recording layer is emptied afterwards.
void reset_calculator(int accuracy = DEFAULT_ACCURACY, bool colour = true);

// Types each character as a key: EV_KEY through handle_event.
void type_keys(const char* keys);

// The display item's text as last drawn, and the operator item's.
const char* shown_display();
const char* shown_op();

class CalculatorTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_calculator(); }
};

}  // namespace abacor::testing
