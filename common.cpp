// The program's name and the start-up failure that common.h declares, here
// beside it so that every library below start-up links without it.
#include "common.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace abacor {

char program_name[TEXT_SIZE] = "";

// A printf-like list, so that the compiler checks each message against its
// arguments.
void die(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::exit(1);
}

}  // namespace abacor
