// The kept state's readers on arbitrary files: the input is a registers
// file and a tape file, and what is read from them is written back in the
// kept format and read again, which must give the same state.
//
// The first byte sets how much of the rest is the registers file (up to
// 1 KiB); the remainder is the tape file, its lines put on the real tape.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "display/display.h"
#include "engine/calc.h"
#include "startup/startup.h"
#include "tests/fuzz/fuzz_support.h"

using namespace abacor;

namespace {

// A file as the writer makes it: the longest tape, its lines of at most
// TAPE_TEXT_SIZE characters and two numbers.
char text[TAPE_LINES * (TAPE_TEXT_SIZE + 24)];
TapeLine lines[TAPE_LINES];

bool same_value(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}

void check_registers(const char* data, std::size_t size) {
  KeptRegisters read = {};
  parse_kept_registers(data, size, read);
  std::array<double, REGISTER_COUNT> values = {};
  for (std::size_t r = 0; r < values.size(); ++r) {
    values[r] = read.present[r] ? read.values[r] : 0.0;
  }
  const std::size_t length = format_kept_registers(values, text, sizeof text);
  fuzz::require(length < sizeof text, "the registers' lines fit");
  KeptRegisters again = {};
  parse_kept_registers(text, length, again);
  for (std::size_t r = 0; r < values.size(); ++r) {
    fuzz::require(again.present[r], "every register is written");
    fuzz::require(same_value(again.values[r], values[r]), "a register reads back as written");
  }
}

void check_tape(const char* data, std::size_t size) {
  const int count = parse_kept_tape(data, size, lines, TAPE_LINES);
  fuzz::require(count >= 0 && count <= TAPE_LINES, "the tape's lines fit the tape");
  clear_tape();
  for (int n = 0; n < count; ++n) {
    const TapeLine& line = lines[n];
    fuzz::require(std::memchr(line.text, '\0', sizeof line.text) != nullptr, "a line ends");
    const int length = static_cast<int>(std::strlen(line.text));
    fuzz::require(line.number_start >= 0 && line.number_length >= 0 &&
                      line.number_start + line.number_length <= length,
                  "a line's number lies inside it");
    add_tape_line(line.text, line.number_start, line.number_length);
  }
  fuzz::require(tape_length() - tape_first() == count, "every line read is on the tape");

  // The tape as the program keeps it, written and read again.
  std::size_t used = 0;
  for (int n = tape_first(); n < tape_length(); ++n) {
    used += format_kept_tape(tape_line(n), 1, text + used, sizeof text - used);
  }
  fuzz::require(used < sizeof text, "the tape's lines fit");
  const int again = parse_kept_tape(text, used, lines, TAPE_LINES);
  fuzz::require(again == count, "every line written is read again");
  for (int n = 0; n < again; ++n) {
    const TapeLine& kept = *tape_line(tape_first() + n);
    fuzz::require(std::strcmp(lines[n].text, kept.text) == 0 &&
                      lines[n].number_start == kept.number_start &&
                      lines[n].number_length == kept.number_length,
                  "a line reads back as written");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const char* bytes = reinterpret_cast<const char*>(data) + 1;
  const std::size_t rest = size - 1;
  const std::size_t registers = std::min<std::size_t>(rest, data[0] * 4U);
  check_registers(bytes, registers);
  check_tape(bytes + registers, rest - registers);
  return 0;
}
