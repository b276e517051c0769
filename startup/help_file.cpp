// The help file: found and opened once at start-up, by its name and then
// along "PATH".  The help screen that reads it is the display's
// (display/help.cpp).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/display.h"
#include "startup/startup.h"

namespace abacor {

void locate_help_file(const char* name, bool name_cut) {
  calc.help_state = HELP_NEVER_SHOWN;
  help_file = name_cut ? nullptr : open_regular_file(name);
  if (help_file != nullptr) {
    return;
  }
  const char* path = std::getenv("PATH");
  if (!name_cut && path != nullptr && name[0] != '/') {
    // Every entry is tried, an empty one as the root directory.  A candidate
    // that would not fit its buffer is skipped: cut, it would name another
    // file.  So is one that is no regular file: a directory earlier in PATH
    // must not hide the help file further on.
    for (const char* entry = path;; ++entry) {
      const std::size_t length = std::strcspn(entry, ":");
      char candidate[TEXT_SIZE];
      const int written = std::snprintf(candidate, sizeof candidate, "%.*s/%s",
                                        static_cast<int>(length), entry, name);
      if (written >= 0 && static_cast<std::size_t>(written) < sizeof candidate) {
        help_file = open_regular_file(candidate);
        if (help_file != nullptr) {
          return;
        }
      }
      entry += length;
      if (*entry == '\0') {
        break;
      }
    }
  }
  std::fprintf(stderr, "%s: Help file: %s not found\r\n", program_name, name);
  calc.help_state = HELP_NO_FILE;
}

}  // namespace abacor
