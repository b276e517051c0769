// The program as the Debian package installs it, started on a private Xvfb
// without -h: it finds its help file where the package puts it, says
// nothing about a missing one, and ? shows that file's text.
//
// check_package.sh runs this with the unpacked package (ABACOR_PACKAGE_ROOT)
// and the script that shows its files at their installed places
// (ABACOR_PACKAGE_RUNNER).
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace abacor::xtest {
namespace {

constexpr const char* INSTALLED_HELP = "/usr/share/abacor/abacor.help";

// The lines of the help section headed "_?   _" in the file at path.
std::vector<std::string> question_mark_section(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (inside && !line.empty() && line[0] == '_') break;
    if (inside) lines.push_back(line);
    if (line == "_?   _") inside = true;
  }
  return lines;
}

using InstalledProgramTest = XServerTest;

TEST_F(InstalledProgramTest, FindsItsHelpFileAndShowsItsText) {
  const char* package = std::getenv("ABACOR_PACKAGE_ROOT");
  const char* runner = std::getenv("ABACOR_PACKAGE_RUNNER");
  ASSERT_NE(package, nullptr) << "ABACOR_PACKAGE_ROOT names no unpacked package";
  ASSERT_NE(runner, nullptr) << "ABACOR_PACKAGE_RUNNER names no runner";
  const std::vector<std::string> section =
      question_mark_section(std::string(package) + INSTALLED_HELP);
  ASSERT_GT(section.size(), 2u) << "the packaged help file has no section for ?";

  start({.program = runner, .args = {package, "/usr/bin/abacor"}});
  ASSERT_TRUE(wait_for_start_screen());
  EXPECT_EQ(program_errors().find("not found"), std::string::npos) << program_errors();
  // The first ? of a run explains ? itself at once, on the button's
  // colour, the controls' 5.
  type("?");
  EXPECT_TRUE(wait_for_image(main_window, expected_help(5, section)));
  EXPECT_EQ(program_errors(), "");
}

}  // namespace
}  // namespace abacor::xtest
