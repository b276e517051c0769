// Start-up files (not yet written).
#include "startup/startup.h"

namespace abacor {

void read_startup_files() {
  for (UserFunction& function : calc.user_functions) {
    function.keys[0] = '\0';
  }
}

void read_startup_file(const char*) {}

void expand_key_escapes(const char*, char (&out)[TEXT_SIZE]) { out[0] = '\0'; }

}  // namespace abacor
