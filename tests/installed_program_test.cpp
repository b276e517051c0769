// An installed program on a private Xvfb without -h: it finds its help file
// where its installation put it, calculates what a few keys ask, and ? shows
// that file's text.  The environment names the program and the help file, so
// that one test checks a source installation, the Debian package unpacked
// and the package installed: ABACOR_INSTALLED_PROGRAM, ABACOR_INSTALLED_HELP,
// and if set ABACOR_INSTALLED_RUNNER (a command that runs the program, as
// another user say) and ABACOR_INSTALLED_HOME (its HOME and working folder).
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace abacor::xtest {
namespace {

// The lines of the help section headed "_?   _" in the file at path.
std::vector<std::string> question_mark_section(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (inside && !line.empty() && line[0] == '_') {
      break;
    }
    if (inside) {
      lines.push_back(line);
    }
    if (line == "_?   _") {
      inside = true;
    }
  }
  return lines;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The start of the program the environment names, through its runner if
// one is named.
StartOptions installed_start(const std::string& program) {
  StartOptions options;
  const std::string runner = environment("ABACOR_INSTALLED_RUNNER");
  const std::string home = environment("ABACOR_INSTALLED_HOME");
  if (runner.empty()) {
    options.program = program;
  } else {
    options.program = runner;
    options.args = {program};
  }
  if (!home.empty()) {
    options.environment = {"HOME=" + home};
  }
  return options;
}

using InstalledProgramTest = XServerTest;

TEST_F(InstalledProgramTest, FindsItsHelpFileAndShowsItsText) {
  const std::string program = environment("ABACOR_INSTALLED_PROGRAM");
  const std::string help = environment("ABACOR_INSTALLED_HELP");
  ASSERT_FALSE(program.empty()) << "ABACOR_INSTALLED_PROGRAM names no installed program";
  ASSERT_FALSE(help.empty()) << "ABACOR_INSTALLED_HELP names no installed help file";
  const std::vector<std::string> section = question_mark_section(help);
  ASSERT_GT(section.size(), 2U) << "the installed help file " << help << " has no section for ?";

  start(installed_start(program));
  ASSERT_TRUE(wait_for_start_screen());
  EXPECT_EQ(program_errors().find("not found"), std::string::npos) << program_errors();
  // It calculates: left to right, as the display shows.
  type("2+3x4=");
  EXPECT_TRUE(wait_for_display("20.00"));
  // The first ? of a run explains ? itself at once, on the button's
  // colour, the controls' 5.
  type("?");
  EXPECT_TRUE(wait_for_image(main_window, expected_help(5, section)));
  EXPECT_EQ(program_errors(), "");
}

}  // namespace
}  // namespace abacor::xtest
