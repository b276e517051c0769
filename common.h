// The few small things every layer shares: the fixed text buffers and their
// bounded copies, the key characters, the program's name and the start-up
// failure.  Any folder may include this header; it names no other.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace abacor {

// Every name, file name, line, key sequence and the display text lives in a
// fixed buffer of this many bytes: at most 255 characters and a terminator.
constexpr std::size_t TEXT_SIZE = 256;

// Copies src into the fixed buffer dst, cutting it to fit.
template <std::size_t N>
void copy_text(char (&dst)[N], const char* src) {
  std::snprintf(dst, N, "%s", src);
}

// Adds src to the end of the text in the fixed buffer dst, cutting it to fit.
template <std::size_t N>
void append_text(char (&dst)[N], const char* src) {
  const std::size_t used = std::strlen(dst);
  std::snprintf(dst + used, N - used, "%s", src);
}

// The decimal digits, and the blanks as isspace has them: what every reader
// of typed, pasted and file text takes them for.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The control characters used as keys: ctrl('S') is Ctrl-S, code 0x13.
constexpr char ctrl(char letter) { return static_cast<char>(letter & 0x1f); }
constexpr char KEY_BACKSPACE = 0x08;
constexpr char KEY_RETURN = 0x0d;
constexpr char KEY_DEL = 0x7f;

// The first command-line word, cut to 255 characters (common.cpp; start-up
// sets it).
extern char program_name[TEXT_SIZE];

// Ends the process with status 1 after a start-up failure, the message
// written to standard error as given (common.cpp).
[[noreturn]] void die(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace abacor
