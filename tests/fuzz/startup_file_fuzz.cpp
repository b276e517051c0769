// The start-up file reader on arbitrary contents: the input is the whole of
// a start-up file, read as the program reads ~/.abacorrc, and its first line
// is also expanded as a function field's key escapes.
//
// Afterwards every constant and register holds a finite value (a number that
// is not finite is unreadable), every key sequence is terminated inside its
// buffer, and the reader has read no further than its bound.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/calc.h"
#include "startup/startup.h"
#include "tests/fuzz/fuzz_support.h"

using namespace abacor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::MemoryFile file = fuzz::make_memory_file("abacorrc");
  fuzz::set_contents(file, data, size);
  calc = initial_calc_state();
  read_startup_file(file.name.c_str());

  for (std::size_t n = 0; n < REGISTER_COUNT; ++n) {
    fuzz::require(std::isfinite(calc.constants[n].value), "constant finite");
    fuzz::require(std::isfinite(calc.memory_regs[n]), "register finite");
    fuzz::require(std::memchr(calc.user_functions[n].keys, '\0', TEXT_SIZE) != nullptr,
                  "function keys terminated");
  }

  // The escapes on their own, from a field as long as a line can be.
  char field[TEXT_SIZE];
  const std::size_t length = std::min(size, sizeof field - 1);
  std::memcpy(field, data, length);
  field[length] = '\0';
  char keys[TEXT_SIZE];
  std::memset(keys, 'x', sizeof keys);
  expand_key_escapes(field, keys);
  fuzz::require(std::strlen(keys) <= std::strlen(field), "escapes never lengthen a field");
  return 0;
}
