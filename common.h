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

// No read of a start-up file, a resource file or of the help file (one
// search for a section) takes more than this many pieces of at most 255
// characters, about 4 MiB, so that a huge file cannot keep the calculator
// busy.
constexpr int MAX_FILE_PIECES = 16384;
constexpr std::size_t MAX_FILE_BYTES = MAX_FILE_PIECES * (TEXT_SIZE - 1);

// Reads the file name, when it is a regular file or a symbolic link to one,
// into buffer: at most size - 1 bytes, terminated.  Returns the bytes read,
// or -1 for a missing file and for anything else, such as a FIFO, a device
// or a directory, which are never waited for (startup/startup_files.cpp).
long read_regular_file(const char* name, char* buffer, std::size_t size);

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
