// The help file search and the help screen on arbitrary files and keys.  The
// first byte chooses how the help file is named: by its own name, or as
// "abacor.help" along a PATH of folders holding a directory, a FIFO, links
// to /dev/null and /dev/zero, or the file.  The next byte counts the keys
// after it; the rest is the file.  Each key is typed, or is a repaint or a
// click; after each the state's invariants hold and the file has been read
// no further than the bound allows.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "display/display.h"
#include "engine/calc.h"
#include "startup/startup.h"
#include "tests/fixture.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/recording_window.h"
#include "x11/window.h"

using namespace abacor;

namespace {

// The folders along PATH, by kind, each with an "abacor.help" of its kind.
constexpr std::array<const char*, 5> KINDS = {"directory", "fifo", "null", "zero", "file"};

struct Places {
  std::string root;  // a private temporary folder
  fuzz::MemoryFile file;
};

void remove_places(const std::string& root) {
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

const Places& places() {
  static const Places made = [] {
    Places p;
    char name[] = "/tmp/abacor-help-fuzz-XXXXXX";
    fuzz::require(mkdtemp(name) != nullptr, "mkdtemp");
    p.root = name;
    p.file = fuzz::make_memory_file("abacor.help");
    for (const char* kind : KINDS) {
      const std::string dir = p.root + "/" + kind;
      std::filesystem::create_directory(dir);
      const std::string help = dir + "/abacor.help";
      const std::string k = kind;
      if (k == "directory") {
        std::filesystem::create_directory(help);
      } else if (k == "fifo") {
        fuzz::require(mkfifo(help.c_str(), 0600) == 0, "mkfifo");
      } else if (k == "null") {
        std::filesystem::create_symlink("/dev/null", help);
      } else if (k == "zero") {
        std::filesystem::create_symlink("/dev/zero", help);
      } else {
        std::filesystem::create_symlink(p.file.name, help);
      }
    }
    static std::string root_to_remove = p.root;
    std::atexit([] { remove_places(root_to_remove); });
    return p;
  }();
  return made;
}

// PATH from the bits of choice: two entries of the five kinds, the file's
// folder last or not at all.
std::string path_from(std::uint8_t choice) {
  const Places& p = places();
  std::string path =
      p.root + "/" + KINDS[choice % 4] + ":" + p.root + "/" + KINDS[(choice / 4) % 4];
  if ((choice & 0x10) != 0) {
    path += ":" + p.root + "/file";
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const Places& p = places();
  const std::uint8_t naming = in.byte();
  std::size_t keys = in.byte() % 64;
  const std::uint8_t* key_bytes = data + std::min(in.next, size);
  keys = std::min(keys, in.left());
  in.next += keys;
  fuzz::set_contents(p.file, data + std::min(in.next, size), in.left());

  abacor::testing::reset_calculator();
  copy_text(program_name, "abacor");
  if (help_file != nullptr) {
    std::fclose(help_file);
    help_file = nullptr;
  }
  if ((naming & 0x80) != 0) {
    setenv("PATH", path_from(naming).c_str(), 1);
    locate_help_file("abacor.help", (naming & 0x40) != 0);
  } else {
    const std::string name = (naming & 0x20) != 0
                                 ? p.root + "/" + KINDS[naming % KINDS.size()] + "/abacor.help"
                                 : p.file.name;
    locate_help_file(name.c_str(), (naming & 0x40) != 0);
  }
  fuzz::require(help_file == nullptr || calc.help_state == HELP_NEVER_SHOWN,
                "an open help file has not been shown");

  try {
    for (std::size_t k = 0; k < keys; ++k) {
      recording::clear_calls();
      const std::uint8_t key = key_bytes[k];
      if (key == 0xff) {
        handle_event(EV_REPAINT);
      } else if (key == 0xfe) {
        pointer_x = 150;
        pointer_y = 200;
        handle_event(EV_LEFT_DOWN);
        handle_event(EV_LEFT_UP);
      } else {
        event_char = event_char_value(static_cast<char>(key));
        handle_event(EV_KEY);
      }
      fuzz::check_state();
      fuzz::check_texts();
      if (help_file != nullptr) {
        fuzz::require(std::ftell(help_file) <= static_cast<long>(MAX_FILE_PIECES) * 255,
                      "the help file read no further than the bound");
      }
    }
  } catch (const recording::QuitRequested&) {
    // QUIT ends the program; so it ends the run.
  }
  return 0;
}
