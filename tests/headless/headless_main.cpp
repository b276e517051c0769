// abacor-headless: the calculator without a display, for tests and scripts.
//
// It takes the program's own options (and --trace, which it removes before
// they are parsed), then reads standard input as typed keys, one byte a key.
// When the input ends, or on QUIT, it prints the calculator's state.
#include <cstring>

#include "startup/startup.h"
#include "tests/headless/headless.h"

int main(int argc, char** argv) {
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "--trace") == 0) {
      abacor::headless::trace = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argv[kept] = nullptr;
  abacor::start_calculator(kept, argv);
}
