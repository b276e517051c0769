// The option parser on arbitrary argument vectors: the input, cut at every
// NUL byte and newline, is the words after the program name.  An option that
// ends the process (the usage text, a missing argument) ends the run here:
// exit is wrapped at link time and jumps back.
//
// Afterwards the accuracy is in range and every option text is terminated
// inside its buffer; an exit has status 0 or 1.
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/calc.h"
#include "startup/startup.h"
#include "tests/fuzz/fuzz_support.h"

using namespace abacor;

namespace {

std::jmp_buf exit_jump;
bool catching_exit = false;

template <std::size_t N>
bool terminated(const char (&text)[N]) {
  return std::memchr(text, '\0', N) != nullptr;
}

}  // namespace

// The linker sends every call of exit here (-Wl,--wrap=exit); outside the
// parser it is the real exit.
extern "C" [[noreturn]] void __real_exit(int status);
extern "C" [[noreturn]] void __wrap_exit(int status) {
  if (catching_exit) {
    catching_exit = false;
    std::longjmp(exit_jump, status + 1);
  }
  __real_exit(status);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words = {"abacor"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\0' || data[i] == '\n') {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  if (!word.empty()) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  copy_text(program_name, "abacor");
  // Volatile: it is read after the jump back.
  volatile int exited = 0;
  catching_exit = true;
  if (const int jumped = setjmp(exit_jump); jumped != 0) {
    exited = jumped;
  } else {
    parse_options(static_cast<int>(words.size()), argv.data());
  }
  catching_exit = false;

  if (exited != 0) {
    fuzz::require(exited == 1 || exited == 2, "exit status 0 or 1");
    return 0;
  }
  fuzz::require(calc.accuracy >= 0 && calc.accuracy <= 9, "accuracy in range");
  fuzz::require(terminated(help_file_name) && terminated(display_name) && terminated(geometry),
                "option texts terminated");
  fuzz::require(!help_file_name_cut || std::strlen(help_file_name) == TEXT_SIZE - 1,
                "a cut help file name fills its buffer");
  return 0;
}
