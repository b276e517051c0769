// The register-choice menus' texts over the recording layer: what each line
// of each of the eight menus says, that a line says what choosing it then
// gives, that writing them changes nothing, and texts too long for a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "display/display.h"
#include "tests/drawing_calls.h"
#include "tests/fixture.h"
#include "tests/recording_window.h"
#include "x11/window.h"

namespace abacor::testing {
namespace {

// Menus by their position in MENU_KEYS.
constexpr int ACC = 0;
constexpr int CON = 1;
constexpr int EXCH = 2;
constexpr int FUN = 3;
constexpr int SHIFT_LEFT = 4;
constexpr int SHIFT_RIGHT = 5;
constexpr int RCL = 6;
constexpr int STO = 7;

// The text the layer was given for the choice of digit.
std::string line(int digit) { return recording::menu_text(digit + 1); }
std::string title() { return recording::menu_text(MENU_TITLE); }

struct TextCase {
  const char* name;
  int menu;
  const char* keys;  // typed first
  int digit;
  const char* title;
  const char* line;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class MenuTextTest : public CalculatorTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(MenuTextTest, SaysWhatTheDigitGives) {
  const TextCase& c = GetParam();
  calc.memory_regs[3] = 255;
  calc.memory_regs[5] = 1500;
  copy_text(calc.user_functions[1].keys, "x2=");
  copy_text(calc.user_functions[2].keys, "x2=");
  copy_text(calc.user_functions[2].description, "doubles the display");
  copy_text(calc.user_functions[4].keys, "\x12\x13\b\x7f\x0d");
  type_keys(c.keys);
  set_menu_texts(c.menu);
  EXPECT_EQ(title(), c.title);
  EXPECT_EQ(line(c.digit), c.line);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Menus, MenuTextTest, ::testing::Values(
  //       name                     menu         keys      digit title   line
  TextCase{"RegisterInDec",         RCL,         "",       3,    "RCL",  "3   255.00"},
  TextCase{"RegisterInHex",         RCL,         "H",      3,    "RCL",  "3   ff.00"},
  TextCase{"RegisterInSci",         RCL,         "\x0e",   5,    "RCL",  "5   1.50e+03"},
  TextCase{"RegisterAtAccuracy4",   STO,         "A4",     5,    "STO",  "5   1500.0000"},
  TextCase{"EmptyRegister",         EXCH,        "",       0,    "EXCH", "0   0.00"},
  TextCase{"ConstantWithItsName",   CON,         "",       3,    "CON",  "3   3.14        pi"},
  TextCase{"ConstantInHex",         CON,         "H",      6,    "CON",  "6   100000.00  2 to the power 20"},
  TextCase{"FunctionDescription",   FUN,         "",       2,    "FUN",  "2   doubles the display"},
  TextCase{"FunctionKeys",          FUN,         "",       1,    "FUN",  "1   x 2 ="},
  TextCase{"FunctionControlKeys",   FUN,         "",       4,    "FUN",  "4   ^r ^s bsp del ^m"},
  TextCase{"EmptyFunction",         FUN,         "",       0,    "FUN",  "0   (empty)"},
  TextCase{"AccuracyOfTheDisplay",  ACC,         "3.14159", 4,   "ACC",  "4   3.1416"},
  TextCase{"AccuracyInSci",         ACC,         "\x0e",   0,    "ACC",  "0   0e+00"},
  TextCase{"ShiftLeft",             SHIFT_LEFT,  "1",      4,    "<",    "4   16.00"},
  TextCase{"ShiftRightInHex",       SHIFT_RIGHT, "Hff",    4,    ">",    "4   f.00"},
  TextCase{"ShiftOfAFraction",      SHIFT_LEFT,  "2.5",    1,    "<",    "1   4.00"}),
  [](const auto& test) { return std::string(test.param.name); });
// clang-format on

// The value part of a line: after the digit and its three blanks, up to a
// description.
std::string value_of(const std::string& text) {
  const std::string value = text.substr(4);
  return value.substr(0, value.find("  "));
}

struct ChoiceState {
  const char* name;
  const char* keys;  // typed before each menu
};

// For the menus that show a value, each line shows what choosing its digit
// then displays, in whatever base, notation and accuracy.
TEST_F(CalculatorTest, EachLineShowsWhatItsChoiceDisplays) {
  const ChoiceState states[] = {{"DEC", "5.125"},
                                {"HEX", "H3a"},
                                {"SCI",
                                 "\x0e"
                                 "12345"},
                                {"OCT, accuracy 0", "OA017"}};
  for (const ChoiceState& state : states) {
    for (const int menu : {ACC, CON, RCL, SHIFT_LEFT, SHIFT_RIGHT}) {
      for (int digit = 0; digit < MENU_CHOICES; ++digit) {
        SCOPED_TRACE(::testing::Message()
                     << state.name << ", menu " << menu << ", digit " << digit);
        reset_calculator();
        for (int r = 0; r < REGISTER_COUNT; ++r) {
          calc.memory_regs[static_cast<std::size_t>(r)] = std::pow(-7.5, r);
        }
        type_keys(state.keys);
        set_menu_texts(menu);
        const std::string shown = value_of(line(digit));
        const char chosen[] = {MENU_KEYS[static_cast<std::size_t>(menu)],
                               static_cast<char>('0' + digit), '\0'};
        type_keys(chosen);
        EXPECT_EQ(shown, shown_display());
      }
    }
  }
}

TEST_F(CalculatorTest, WritingTheTextsChangesNothing) {
  calc.memory_regs[2] = std::nan("");  // shown as Error in its line
  calc.constants[7].value = INFINITY;
  type_keys("12.5");
  const std::string display = calc.display_text;
  const double value = calc.display_value;
  recording::clear_calls();
  for (int menu = 0; menu < static_cast<int>(MENU_KEYS.size()); ++menu) {
    set_menu_texts(menu);
  }
  EXPECT_EQ(recorded_calls().size(), recorded_calls(recording::CALL_SET_MENU_TEXT).size())
      << "nothing is drawn";
  EXPECT_EQ(calc.display_text, display);
  EXPECT_EQ(calc.display_value, value);
  EXPECT_EQ(calc.accuracy, DEFAULT_ACCURACY);
  EXPECT_FALSE(calc.new_input) << "the entry goes on";
  EXPECT_FALSE(calc.error_state);
  EXPECT_STREQ(shown_op(), "");
  set_menu_texts(RCL);
  EXPECT_EQ(line(2), "2   Error");
  set_menu_texts(CON);
  EXPECT_EQ(line(7), "7   Error       ounces in a gram");
  type_keys("5");
  EXPECT_STREQ(shown_display(), "12.55");
}

// The descriptions of the constants stand in one column, two blanks after
// the longest value, whatever the values' lengths.
TEST_F(CalculatorTest, ConstantDescriptionsStandInOneColumn) {
  for (const char* base : {"", "H", "B"}) {
    type_keys(base);
    set_menu_texts(CON);
    std::size_t longest = 0;
    for (const Constant& c : calc.constants) {
      longest = std::max(longest, std::strlen(format_register_value(c.value)));
    }
    for (int digit = 0; digit < static_cast<int>(calc.constants.size()); ++digit) {
      const Constant& c = calc.constants[static_cast<std::size_t>(digit)];
      if (c.description[0] == '\0') continue;
      EXPECT_EQ(line(digit).find(c.description), 4 + longest + 2)
          << "\"" << line(digit) << "\" in base \"" << base << "\"";
    }
  }
}

TEST_F(CalculatorTest, TextsLongerThanALineAreCut) {
  const std::string long_text(TEXT_SIZE - 1, 'd');
  copy_text(calc.constants[3].description, long_text.c_str());
  copy_text(calc.user_functions[5].description, long_text.c_str());
  copy_text(calc.user_functions[6].keys, std::string(TEXT_SIZE - 1, ctrl('S')).c_str());
  set_menu_texts(CON);
  EXPECT_EQ(line(3), ("3   3.14        " + long_text).substr(0, TEXT_SIZE - 1));
  set_menu_texts(FUN);
  EXPECT_EQ(line(5), ("5   " + long_text).substr(0, TEXT_SIZE - 1));
  const std::string captions = line(6);
  EXPECT_EQ(captions.size(), TEXT_SIZE - 1);
  EXPECT_EQ(captions.substr(0, 10), "6   ^s ^s ");
}

TEST_F(CalculatorTest, OutOfRangeMenusHandOverNothing) {
  set_menu_texts(-1);
  set_menu_texts(static_cast<int>(MENU_KEYS.size()));
  EXPECT_EQ(recording::call_count(), 0u);
}

}  // namespace
}  // namespace abacor::testing
