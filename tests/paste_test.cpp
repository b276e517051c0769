// Pasted numbers: the parser as a table of texts and the keys they stand
// for, per base, the values of texts too long for entry, and the entry of a
// pasted text through the event handling over the recording layer: what it
// shows, and that a refused text changes nothing at all but one bell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "display/display.h"
#include "engine/calc.h"
#include "tests/drawing_calls.h"
#include "tests/fixture.h"
#include "x11/window.h"

namespace abacor::testing {
namespace {

constexpr const char* REFUSED = nullptr;
constexpr TypedNumber NOTHING_TYPED = {false, 0, false, false};

struct ParseCase {
  const char* text;
  int base;
  const char* keys;  // REFUSED for a refusal
  TypedNumber typed = NOTHING_TYPED;
  char point = '.';  // ',' as with the DecimalComma resource
};

void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << "\"" << c.text << "\" in " << BASE_NAMES[static_cast<std::size_t>(c.base)];
  if (c.typed.typing) {
    *os << " after " << c.typed.length << " typed characters";
  }
  if (c.point == ',') {
    *os << " with a decimal comma";
  }
}

class ParsePastedNumber : public ::testing::TestWithParam<ParseCase> {};

// Test names by row number: the texts hold bytes that make poor names.
std::string row_name(const ::testing::TestParamInfo<ParseCase>& info) {
  return "Row" + std::to_string(info.index);
}

TEST_P(ParsePastedNumber, GivesTheKeysOrRefuses) {
  const ParseCase& c = GetParam();
  const PasteKeys keys =
      parse_pasted_number(c.text, static_cast<int>(std::strlen(c.text)), c.base, c.typed, c.point);
  if (c.keys == REFUSED) {
    EXPECT_FALSE(keys.valid);
    EXPECT_STREQ(keys.keys, "");
  } else {
    EXPECT_TRUE(keys.valid);
    EXPECT_STREQ(keys.keys, c.keys);
  }
}

// The longest texts entry builds: 12 characters in DEC and HEX, 15 in OCT
// and 32 in BIN.
const std::string TWELVE_DIGITS = "123456789012";
const std::string BIN_DIGITS(32, '1');
const std::string BIN_DIGITS_AND_ONE(33, '1');

// clang-format off
INSTANTIATE_TEST_SUITE_P(Valid, ParsePastedNumber, ::testing::Values(
  // text                  base      keys
  ParseCase{"20.00",       BASE_DEC, "20.00"},
  ParseCase{"  42\n",      BASE_DEC, "42"},
  ParseCase{"\t-7 \r\n",   BASE_DEC, "7C"},
  ParseCase{"1,234.5",     BASE_DEC, "1234.5"},
  ParseCase{"1_000_000",   BASE_DEC, "1000000"},
  ParseCase{".5",          BASE_DEC, ".5"},
  ParseCase{"5.",          BASE_DEC, "5."},
  ParseCase{"1.5e3",       BASE_DEC, "1.5E3"},
  ParseCase{"1.50000e+03", BASE_DEC, "1.50000E03"},
  ParseCase{"2E-5",        BASE_DEC, "2E5C"},
  ParseCase{"-1.5e3",      BASE_DEC, "1.5E3UC"},
  ParseCase{"-1.5e-3",     BASE_DEC, "1.5E3CC"},
  ParseCase{"1e5",         BASE_DEC, "1E5"},
  ParseCase{"123456789012", BASE_DEC, "123456789012"},
  ParseCase{"ff",          BASE_HEX, "ff"},
  ParseCase{"FF",          BASE_HEX, "ff"},
  ParseCase{"0x1F",        BASE_HEX, "1f"},
  ParseCase{"0XaB",        BASE_HEX, "ab"},
  ParseCase{"-1F",         BASE_HEX, "1fC"},
  ParseCase{"-0x10",       BASE_HEX, "10C"},
  ParseCase{"1e5",         BASE_HEX, "1e5"},
  ParseCase{"dead_beef",   BASE_HEX, "deadbeef"},
  ParseCase{"777.4",       BASE_OCT, "777.4"},
  ParseCase{"1011",        BASE_BIN, "1011"},
  ParseCase{"1,0000",      BASE_BIN, "10000"}), row_name);

INSTANTIATE_TEST_SUITE_P(Refused, ParsePastedNumber, ::testing::Values(
  // text                  base      keys
  ParseCase{"",            BASE_DEC, REFUSED},  // empty
  ParseCase{" \n\t",       BASE_DEC, REFUSED},  // white space only
  ParseCase{"-",           BASE_DEC, REFUSED},  // no digit
  ParseCase{".",           BASE_DEC, REFUSED},
  ParseCase{"1.2.3",       BASE_DEC, REFUSED},  // a second point
  ParseCase{"12a",         BASE_DEC, REFUSED},  // not a digit of the base
  ParseCase{"2",           BASE_BIN, REFUSED},
  ParseCase{"8",           BASE_OCT, REFUSED},
  ParseCase{"g",           BASE_HEX, REFUSED},
  ParseCase{"1e5",         BASE_BIN, REFUSED},  // an exponent only in DEC
  ParseCase{"1e",          BASE_DEC, REFUSED},  // an exponent without digits
  ParseCase{"1e+",         BASE_DEC, REFUSED},
  ParseCase{"e5",          BASE_DEC, REFUSED},  // an exponent without a mantissa
  ParseCase{"1e5e5",       BASE_DEC, REFUSED},
  ParseCase{"1.5e3.2",     BASE_DEC, REFUSED},
  ParseCase{"1,,000",      BASE_DEC, REFUSED},  // separators only between digits
  ParseCase{",1",          BASE_DEC, REFUSED},
  ParseCase{"1,",          BASE_DEC, REFUSED},
  ParseCase{"1_.5",        BASE_DEC, REFUSED},
  ParseCase{"+5",          BASE_DEC, REFUSED},  // no plus sign
  ParseCase{"--5",         BASE_DEC, REFUSED},
  ParseCase{"5-",          BASE_DEC, REFUSED},
  ParseCase{"1 2",         BASE_DEC, REFUSED},  // blanks only around the number
  ParseCase{"0x",          BASE_HEX, REFUSED},  // a prefix without digits
  ParseCase{"0x1F",        BASE_DEC, REFUSED},  // the prefix only in HEX
  ParseCase{"0x0x1",       BASE_HEX, REFUSED},
  ParseCase{"\xc3\xa9",    BASE_DEC, REFUSED},  // a letter outside ASCII
  ParseCase{"1\xff",       BASE_DEC, REFUSED},  // not UTF-8
  ParseCase{"\xef\xbc\x91", BASE_DEC, REFUSED},  // a full-width digit
  ParseCase{"1234567890123", BASE_DEC, REFUSED},  // longer than the display holds
  ParseCase{"123456789012e5", BASE_DEC, REFUSED},
  ParseCase{"12345678901e5", BASE_DEC, REFUSED},  // the exponent's digit has no room
  ParseCase{"1234567890123", BASE_HEX, REFUSED},
  ParseCase{"1234567012345670", BASE_OCT, REFUSED}), row_name);

// A comma or point that separates thousands groups the whole part; any
// other is refused, never skipped, so that no number is entered wrong.
INSTANTIATE_TEST_SUITE_P(Grouping, ParsePastedNumber, ::testing::Values(
  // text              base      keys
  ParseCase{"1,234",        BASE_DEC, "1234"},
  ParseCase{"12,345,678.5", BASE_DEC, "12345678.5"},
  ParseCase{"123,456",      BASE_DEC, "123456"},
  ParseCase{"-1,000",       BASE_DEC, "1000C"},
  ParseCase{"1,234e3",      BASE_DEC, "1234E3"},
  ParseCase{"3,14",         BASE_DEC, REFUSED},  // a decimal comma
  ParseCase{"0,5",          BASE_DEC, REFUSED},
  ParseCase{"-2,75",        BASE_DEC, REFUSED},
  ParseCase{"1.234,56",     BASE_DEC, REFUSED},  // a comma after the point
  ParseCase{"1,2345",       BASE_DEC, REFUSED},  // a group of four
  ParseCase{"1234,567",     BASE_DEC, REFUSED},  // a first group of four
  ParseCase{"1,234,56",     BASE_DEC, REFUSED},  // a short last group
  ParseCase{"1,23,456",     BASE_DEC, REFUSED},  // a short middle group
  ParseCase{"1,234.5,6",    BASE_DEC, REFUSED},
  ParseCase{"1,23.5",       BASE_DEC, REFUSED},
  ParseCase{"1,0000",       BASE_HEX, "10000"},  // nibbles
  ParseCase{"7,777",        BASE_OCT, "7777"},
  ParseCase{"1,01",         BASE_BIN, REFUSED},
  ParseCase{"10,1010,101",  BASE_BIN, REFUSED},  // groups of one width only
  ParseCase{"12345,0000",   BASE_HEX, REFUSED}), row_name);

// The group marks of other programs: spaces, thin spaces (U+2009, U+202F)
// and the Swiss apostrophe group the whole part by the comma's rule, and in
// DEC the fraction in threes from the point; U+2212 is a minus.
INSTANTIATE_TEST_SUITE_P(OtherPrograms, ParsePastedNumber, ::testing::Values(
  // text                           base      keys
  ParseCase{"12 345",               BASE_DEC, "12345"},
  ParseCase{"1 234 567.5",          BASE_DEC, "1234567.5"},
  ParseCase{"176.366 828 6",        BASE_DEC, "176.3668286"},
  ParseCase{"0.123 45",             BASE_DEC, "0.12345"},
  ParseCase{"1\xe2\x80\x89" "234.5",  BASE_DEC, "1234.5"},
  ParseCase{"1\xe2\x80\xaf" "234",    BASE_DEC, "1234"},
  ParseCase{"1'234.5",              BASE_DEC, "1234.5"},
  ParseCase{"-1'000'000",           BASE_DEC, "1000000C"},
  ParseCase{"\xe2\x88\x92" "12",      BASE_DEC, "12C"},
  ParseCase{"\xe2\x88\x92" "1 234",   BASE_DEC, "1234C"},
  ParseCase{"1.5e\xe2\x88\x92" "3",   BASE_DEC, "1.5E3C"},
  ParseCase{"1010 1010",            BASE_BIN, "10101010"},
  ParseCase{"dead beef",            BASE_HEX, "deadbeef"},
  ParseCase{"12 34",                BASE_DEC, REFUSED},  // a short last group
  ParseCase{"1 2345",               BASE_DEC, REFUSED},  // a group of four
  ParseCase{"1  234",               BASE_DEC, REFUSED},  // two marks together
  ParseCase{"1 234,567",            BASE_DEC, REFUSED},  // two kinds of mark
  ParseCase{"1'234 567",            BASE_DEC, REFUSED},
  ParseCase{"1\xe2\x80\x89" "234\xe2\x80\xaf" "567", BASE_DEC, REFUSED},
  ParseCase{"0.12 345",             BASE_DEC, REFUSED},  // the fraction's groups from the point
  ParseCase{"0.123 4567",           BASE_DEC, REFUSED},  // a long last group
  ParseCase{"0.123 ",               BASE_DEC, "0.123"},  // the blank after the number
  ParseCase{"1.5 e3",               BASE_DEC, REFUSED},
  ParseCase{"12'",                  BASE_DEC, REFUSED},
  ParseCase{"'123",                 BASE_DEC, REFUSED},
  ParseCase{"1,234.567,8",          BASE_DEC, REFUSED},  // the comma never in the fraction
  ParseCase{"1\xe2\x80\x89",          BASE_DEC, REFUSED},
  ParseCase{"1\xe2\x80" "234",         BASE_DEC, REFUSED},  // a cut character
  ParseCase{"\xe2\x88\x92",           BASE_DEC, REFUSED},
  ParseCase{"\xe2\x88\x92-5",         BASE_DEC, REFUSED},
  ParseCase{"5\xe2\x88\x92",          BASE_DEC, REFUSED},
  ParseCase{"0.101 1",              BASE_BIN, REFUSED}), row_name);  // fraction groups in DEC only

// With the DecimalComma resource the comma is the point, and the point
// separates thousands under the same rule.
INSTANTIATE_TEST_SUITE_P(DecimalComma, ParsePastedNumber, ::testing::Values(
  // text             base      keys      typed          point
  ParseCase{"3,14",        BASE_DEC, "3.14",       NOTHING_TYPED, ','},
  ParseCase{"1.234,5",     BASE_DEC, "1234.5",     NOTHING_TYPED, ','},
  ParseCase{"-2,75",       BASE_DEC, "2.75C",      NOTHING_TYPED, ','},
  ParseCase{"0,5",         BASE_DEC, "0.5",        NOTHING_TYPED, ','},
  ParseCase{"12.345.678",  BASE_DEC, "12345678",   NOTHING_TYPED, ','},
  ParseCase{"1,5e3",       BASE_DEC, "1.5E3",      NOTHING_TYPED, ','},
  ParseCase{"3.14",        BASE_DEC, REFUSED,      NOTHING_TYPED, ','},
  ParseCase{"1,234.5",     BASE_DEC, REFUSED,      NOTHING_TYPED, ','},
  ParseCase{"1,2,3",       BASE_DEC, REFUSED,      NOTHING_TYPED, ','},
  ParseCase{",5",          BASE_DEC, ".5",         NOTHING_TYPED, ','},
  ParseCase{"5",           BASE_DEC, "5",          {true, 3, true, false}, ','}), row_name);

INSTANTIATE_TEST_SUITE_P(AfterTypedKeys, ParsePastedNumber, ::testing::Values(
  // text  base      keys     typed: typing, length, point, exponent
  ParseCase{"34",  BASE_DEC, "34",    {true, 2, false, false}},
  ParseCase{"5",   BASE_DEC, "5",     {true, 3, true, false}},
  ParseCase{".5",  BASE_DEC, REFUSED, {true, 3, true, false}},   // a second point
  ParseCase{"1",   BASE_DEC, "1",     {true, 11, false, false}},
  ParseCase{"12",  BASE_DEC, REFUSED, {true, 11, false, false}},  // no room
  ParseCase{"3",   BASE_DEC, "3",     {true, 5, true, true}},     // into the exponent
  ParseCase{"1e3", BASE_DEC, REFUSED, {true, 5, true, true}},     // a second exponent
  ParseCase{"12",  BASE_DEC, "12",    {false, 5, true, true}}),  // a result is replaced
  row_name);
// clang-format on

INSTANTIATE_TEST_SUITE_P(
    LongestTexts, ParsePastedNumber,
    ::testing::Values(ParseCase{BIN_DIGITS.c_str(), BASE_BIN, BIN_DIGITS.c_str()},
                      ParseCase{BIN_DIGITS_AND_ONE.c_str(), BASE_BIN, REFUSED},
                      ParseCase{TWELVE_DIGITS.c_str(), BASE_HEX, TWELVE_DIGITS.c_str()}),
    row_name);

// "1", a NUL and "2".
std::string one_nul_two() {
  std::string text = "1.2";
  text[1] = '\0';
  return text;
}

// Texts longer than entry builds are read in full as values, the nearest
// double; shorter ones, and texts that are no number, give no value.
struct ValueCase {
  std::string text;
  int base;
  bool valid;
  double value;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << "\"" << c.text << "\" in " << BASE_NAMES[static_cast<std::size_t>(c.base)];
}

class ParsePastedValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ParsePastedValue, ReadsALongNumberInFull) {
  const ValueCase& c = GetParam();
  for (const char point : {'.', ','}) {
    std::string text = c.text;
    if (point == ',') {
      std::replace(text.begin(), text.end(), '.', ',');
    }
    const PasteValue v =
        parse_pasted_value(text.data(), static_cast<int>(text.size()), c.base, point);
    EXPECT_EQ(v.valid, c.valid) << text;
    if (c.valid) {
      EXPECT_EQ(v.value, c.value) << text;  // exactly the nearest double
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, ParsePastedValue, ::testing::Values(
  ValueCase{"176.366828571",           BASE_DEC, true,  176.366828571},
  ValueCase{"-176.366828571",          BASE_DEC, true,  -176.366828571},
  ValueCase{"176.366 828 571",         BASE_DEC, true,  176.366828571},
  ValueCase{"1234567890123",           BASE_DEC, true,  1234567890123.0},
  ValueCase{"0.1000000000000000055511151231257827", BASE_DEC, true, 0.1},
  ValueCase{"12345678901e5",           BASE_DEC, true,  1.2345678901e15},
  ValueCase{"\xe2\x88\x92" "1.5e\xe2\x88\x92" "30000000", BASE_DEC, true, -0.0},  // to zero
  ValueCase{std::string(400, '9'),     BASE_DEC, false, 0},  // more than a paste holds
  ValueCase{"1e999999999999",          BASE_DEC, false, 0},  // not finite
  ValueCase{"123456789012",            BASE_DEC, false, 0},  // entry builds it
  ValueCase{"12345678901a3",           BASE_DEC, false, 0},  // no number
  ValueCase{"1234567890123",           BASE_HEX, true,  320255973458211.0},
  ValueCase{"0x1ffffffffffffe.8",      BASE_HEX, true,  9007199254740990.0},  // half: to even
  ValueCase{"0x1ffffffffffffe.80001",  BASE_HEX, true,  9007199254740991.0},  // above half: up
  ValueCase{"ffff ffff ffff ffff",     BASE_HEX, true,  18446744073709551616.0},
  ValueCase{"1234567012345670",        BASE_OCT, true,  45954944846776.0},
  ValueCase{"777777777777777.4",       BASE_OCT, true,  35184372088831.5},
  ValueCase{std::string(33, '1'),      BASE_BIN, true,  8589934591.0},
  ValueCase{"1" + std::string(60, '0') + ".1", BASE_BIN, true, 1152921504606846976.0},
  ValueCase{std::string(32, '1'),      BASE_BIN, false, 0}),
  [](const auto& test) { return "Row" + std::to_string(test.index); });
// clang-format on

TEST(ParsePastedNumberBytes, ReadsExactlyTheLengthGivenAndRefusesANul) {
  // Bytes after the length are not read; a NUL inside it is refused.
  EXPECT_STREQ(parse_pasted_number("12x", 2, BASE_DEC, NOTHING_TYPED, '.').keys, "12");
  const std::string with_nul = one_nul_two();
  EXPECT_FALSE(parse_pasted_number(with_nul.data(), 3, BASE_DEC, NOTHING_TYPED, '.').valid);
  EXPECT_FALSE(parse_pasted_number("12", -1, BASE_DEC, NOTHING_TYPED, '.').valid);
  const std::string long_text(PASTE_SIZE, '1');
  EXPECT_FALSE(
      parse_pasted_number(long_text.c_str(), PASTE_SIZE, BASE_BIN, NOTHING_TYPED, '.').valid);
  // As a value, the whole paste is read: 2 to the 256th, less one, rounded.
  const PasteValue whole = parse_pasted_value(long_text.c_str(), PASTE_SIZE, BASE_BIN, '.');
  EXPECT_TRUE(whole.valid);
  EXPECT_EQ(whole.value, std::ldexp(1.0, PASTE_SIZE));
}

// ---- Entry through the event handling ----

void paste(const std::string& text) {
  std::copy_n(text.data(), text.size(), pasted_text);
  pasted_length = static_cast<int>(text.size());
  handle_event(EV_PASTE);
}

struct EntryCase {
  const char* before;  // keys typed first
  const char* pasted;
  const char* after;  // keys typed afterwards
  const char* shown;
  double value;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
  *os << "\"" << c.pasted << "\" after \"" << c.before << "\"";
}

class PastedTextTest : public CalculatorTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(PastedTextTest, IsEnteredAsTypedKeys) {
  const EntryCase& c = GetParam();
  type_keys(c.before);
  paste(c.pasted);
  type_keys(c.after);
  EXPECT_STREQ(shown_display(), c.shown);
  EXPECT_DOUBLE_EQ(calc.display_value, c.value);
  EXPECT_TRUE(recorded_calls(recording::CALL_RING_BELL).empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Entry, PastedTextTest, ::testing::Values(
  // before  pasted          after  shown          value
  EntryCase{"",    " 20.00\n",     "",    "20.00",       20},
  EntryCase{"",    "1,234.5",      "",    "1234.5",      1234.5},
  EntryCase{"",    "1.50000e+03",  "",    "1.50000 +03", 1500},
  EntryCase{"",    "-1.5e3",       "",    "-1500.00",    -1500},
  EntryCase{"",    "-1.5e-3",      "",    "-1.50e-03",   -0.0015},
  EntryCase{"",    "-12",          "",    "-12.00",      -12},
  EntryCase{"H",   "-0x1F",        "",    "-1f.00",      -31},
  EntryCase{"5+",  "3",            "=",   "8.00",        8},     // the right operand
  EntryCase{"12",  "34",           "",    "1234",        1234},  // continues the typed number
  EntryCase{"7=",  "2",            "",    "2",           2},     // replaces a result
  // Longer than entry holds: a value in the current notation, an operand.
  EntryCase{"",    "176.366828571", "",   "176.37",      176.366828571},
  EntryCase{"12",  "176.366828571", "",   "176.37",      176.366828571},  // replaces it
  EntryCase{"5+",  "176.366828571", "=",  "181.37",      181.366828571},
  EntryCase{"",    "1234567890123", "+1=", "1234567890124.00", 1234567890124},
  EntryCase{"H",   "1 ffff ffff ffff", "", "1ffffffffffff.00", 562949953421311},
  EntryCase{"",    "\xe2\x88\x92" "1 234.5", "", "-1234.50", -1234.5}),
  [](const auto& test) { return "Row" + std::to_string(test.index); });
// clang-format on

// What a refusal must leave as it was.
struct Snapshot {
  std::string display_text;
  double display_value;
  bool new_input, has_point, has_exponent, number_entered;
  char pending_key, pending_mode, pending_op, last_op;
  double accumulator, last_operand;
  std::array<double, REGISTER_COUNT> registers;
  std::string shown_display, shown_op;

  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot() {
  return {calc.display_text, calc.display_value,  calc.new_input,   calc.has_point,
          calc.has_exponent, calc.number_entered, calc.pending_key, calc.pending_mode,
          calc.pending_op,   calc.last_op,        calc.accumulator, calc.last_operand,
          calc.memory_regs,  shown_display(),     shown_op()};
}

TEST_F(CalculatorTest, ARefusedPasteRingsOnceAndChangesNothing) {
  type_keys("9s15+1.2");  // 9 in register 1, then 5 + 1.2 typed
  const Snapshot before = snapshot();
  for (const std::string& text :
       {std::string("1.5"), std::string("abc"), std::string(""), one_nul_two(),
        std::string("12 34"), std::string("\xff"), std::string("3,14"), std::string("1.234,56")}) {
    recording::clear_calls();
    paste(text);
    const auto calls = recorded_calls();
    ASSERT_EQ(calls.size(), 1u) << "\"" << text << "\"";
    EXPECT_EQ(calls[0].kind, recording::CALL_RING_BELL) << "\"" << text << "\"";
    EXPECT_TRUE(snapshot() == before) << "\"" << text << "\"";
  }
  // An offer the layer could not use arrives as length -1.
  recording::clear_calls();
  pasted_length = -1;
  handle_event(EV_PASTE);
  EXPECT_EQ(recorded_calls(recording::CALL_RING_BELL).size(), 1u);
  EXPECT_TRUE(snapshot() == before);
}

TEST_F(CalculatorTest, WithADecimalCommaAPasteReadsTheCommaAsThePoint) {
  decimal_comma = true;
  paste("1.234,5");
  EXPECT_STREQ(shown_display(), "1234.5");
  EXPECT_DOUBLE_EQ(calc.display_value, 1234.5);
  type_keys("+");
  paste("\t-0,25\n");
  type_keys("=");
  EXPECT_DOUBLE_EQ(calc.display_value, 1234.25);
  EXPECT_TRUE(recorded_calls(recording::CALL_RING_BELL).empty());
  paste("3.14");
  EXPECT_EQ(recorded_calls(recording::CALL_RING_BELL).size(), 1u);
  EXPECT_DOUBLE_EQ(calc.display_value, 1234.25);
}

TEST_F(CalculatorTest, ALongPasteWhileAnOperationWaitsIsRefused) {
  type_keys("9s");  // STO waits for its register
  const Snapshot before = snapshot();
  recording::clear_calls();
  paste("176.366828571");
  EXPECT_EQ(recorded_calls(recording::CALL_RING_BELL).size(), 1u);
  EXPECT_TRUE(snapshot() == before);
}

TEST_F(CalculatorTest, APasteInTheErrorStateEntersNothingLikeADigit) {
  type_keys("1/0=");
  ASSERT_TRUE(calc.error_state);
  const Snapshot before = snapshot();
  recording::clear_calls();
  paste("5");
  EXPECT_TRUE(recorded_calls().empty());
  EXPECT_TRUE(snapshot() == before);
  EXPECT_TRUE(calc.error_state);
}

}  // namespace
}  // namespace abacor::testing
