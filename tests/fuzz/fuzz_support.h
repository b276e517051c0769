// Support shared by the libFuzzer targets: a file whose contents come from
// the fuzzer, the input read a byte at a time, and the invariants of the
// calculator's state that must hold after every event.
//
// A broken invariant prints what broke and aborts, which libFuzzer reports as
// a finding with the input that led to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace abacor::fuzz {

// Prints the message and aborts when condition is false.
void require(bool condition, const char* what);

// The input, consumed from the front; past its end every byte reads as 0.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t next = 0;

  bool done() const { return next >= size; }
  std::uint8_t byte() { return next < size ? data[next++] : 0; }
  std::size_t left() const { return next < size ? size - next : 0; }
};

// A regular file in memory (memfd) whose contents are replaced at will; its
// name opens it anew, with an offset of its own.
struct MemoryFile {
  int fd = -1;
  std::string name;  // "/proc/self/fd/N"
};
MemoryFile make_memory_file(const char* label);
void set_contents(const MemoryFile& file, const std::uint8_t* data, std::size_t size);

// The fields of the calculator state that hold enumerations, positions and
// texts: each in its range, each text terminated inside its buffer.
void check_state();

// Every panel item's text terminated inside its buffer, and every text the
// recording layer kept likewise.
void check_texts();

}  // namespace abacor::fuzz
