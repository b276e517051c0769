// The headless driver's own switch, shared by its main and its window layer.
#pragma once

namespace abacor::headless {

// --trace: print the display and operator items after every key.
extern bool trace;

}  // namespace abacor::headless
