// The start-up routine over the recording layer: the window system is
// brought up in its order, the state defaults come before the window is
// mapped, and the clear and the normal pointer come after it, all before the
// first event.  The script has no events, so the loop's first event ends the
// program and the test sees everything start-up did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "startup/startup.h"
#include "tests/drawing_calls.h"
#include "tests/fixture.h"
#include "tests/temp_files.h"
#include "x11/window.h"

namespace abacor::testing {
namespace {

// HOME points at a folder of the test's own while it runs.
class StartCalculator : public ::testing::Test {
 protected:
  void TearDown() override { reset_calculator(); }

  TempDir home_;
  ScopedEnv home_variable_{"HOME", home_.path().c_str()};
};

// The index of the first recorded call of kind at or after from, or the
// number of calls when there is none.
std::size_t first_call(const std::vector<recording::Call>& calls, recording::CallKind kind,
                       std::size_t from = 0) {
  for (std::size_t i = from; i < calls.size(); ++i) {
    if (calls[i].kind == kind) {
      return i;
    }
  }
  return calls.size();
}

TEST_F(StartCalculator, BringsTheCalculatorUpInItsFixedOrder) {
  write_file(home_ / STARTUP_FILE_NAME, "r3 42\n");
  reset_calculator();
  calc = initial_calc_state();
  calc.base = BASE_HEX;  // start-up sets every default, whatever was there
  calc.display_type = TYPE_SCI;
  calc.hyperbolic = true;
  copy_text(fix_sci_label, "FIX ");
  recording::reset();

  std::string argv0 = "abacor";
  std::string accuracy_option = "-a";
  std::string accuracy = "4";
  std::string help_option = "-h";
  std::string help = home_ / "no.help";
  char* argv[] = {argv0.data(),    accuracy_option.data(),
                  accuracy.data(), help_option.data(),
                  help.data(),     nullptr};
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(start_calculator(5, argv), recording::QuitRequested);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "abacor: Help file: " + help + " not found\r\n");

  // Configuration, before any window-system call: the options and the
  // start-up files have had their effect.
  EXPECT_EQ(calc.accuracy, 4);
  EXPECT_EQ(calc.memory_regs[3], 42.0);
  EXPECT_EQ(calc.help_state, 0);

  const std::vector<recording::Call> calls = recorded_calls();
  ASSERT_FALSE(recording::overflowed());
  const std::size_t init = first_call(calls, recording::CALL_INIT_WINDOW_SYSTEM);
  const std::size_t fonts = first_call(calls, recording::CALL_LOAD_FONTS);
  const std::size_t windows = first_call(calls, recording::CALL_CREATE_WINDOWS);
  const std::size_t menus = first_call(calls, recording::CALL_CREATE_MENU);
  const std::size_t map = first_call(calls, recording::CALL_MAP_MAIN_WINDOW);
  const std::size_t cursor = first_call(calls, recording::CALL_SET_CURSOR, map);
  const std::size_t quit = first_call(calls, recording::CALL_QUIT_PROGRAM);
  EXPECT_EQ(init, 0u);
  EXPECT_EQ(fonts, 1u);
  EXPECT_EQ(windows, 2u);
  EXPECT_EQ(menus, 3u);
  for (std::size_t m = 0; m < MENU_KEYS.size(); ++m) {
    EXPECT_EQ(calls[menus + m].kind, recording::CALL_CREATE_MENU) << m;
  }
  ASSERT_LT(map, calls.size());
  ASSERT_LT(cursor, calls.size());
  EXPECT_EQ(calls[cursor].value, CURSOR_NORMAL);
  EXPECT_EQ(quit, calls.size() - 1) << "the first event ends the program";

  // Between the menus and the map: the digit buttons drawn for DEC, the
  // letters greyed.  Nothing else is drawn before the map.
  std::vector<int> digit_faces;
  for (std::size_t i = menus + MENU_KEYS.size(); i < map; ++i) {
    if (calls[i].kind == recording::CALL_FILL_RECT) {
      digit_faces.push_back(calls[i].colour);
    }
    EXPECT_NE(calls[i].kind, recording::CALL_DRAW_DISPLAY_TEXT);
  }
  EXPECT_FALSE(digit_faces.empty());
  for (int d = 0; d < 16; ++d) {
    const int index = find_button(DIGIT_CHARS[d]);
    EXPECT_EQ(button_table[static_cast<std::size_t>(index)].colour, d <= 9 ? 9 : 10) << d;
  }

  // Between the map and the pointer the display is cleared, with the
  // accuracy's zeros (below), but nothing drawn: the first repaint draws it.
  std::vector<std::string> display_draws;
  for (std::size_t i = map; i < cursor; ++i) {
    if (calls[i].kind == recording::CALL_DRAW_DISPLAY_TEXT && calls[i].colour != 0) {
      display_draws.push_back(calls[i].text);
    }
  }
  EXPECT_TRUE(display_draws.empty());

  // The state defaults.
  EXPECT_EQ(calc.base, BASE_DEC);
  EXPECT_EQ(calc.trig_type, TRIG_DEG);
  EXPECT_EQ(calc.display_type, TYPE_FIX);
  EXPECT_STREQ(fix_sci_label, "SCI ");
  EXPECT_FALSE(calc.hyperbolic);
  EXPECT_FALSE(calc.inverse);
  EXPECT_FALSE(registers_visible);
  EXPECT_FALSE(calc.show_key_captions);
  EXPECT_EQ(calc.pending_key, 0);
  EXPECT_EQ(calc.pending_op, '?');
  EXPECT_EQ(calc.last_op, '?');
  EXPECT_FALSE(calc.error_state);
  EXPECT_TRUE(calc.new_input);
  EXPECT_STREQ(calc.display_text, "0.0000");
}

}  // namespace
}  // namespace abacor::testing
