// Registers, the tape and the window's factor kept between runs with the
// resource "Keep": two runs of the real program, the files they leave, kept
// files that are broken in each way that matters, and strace's record that
// without "Keep" no file is made, written or looked for.
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/Xatom.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace abacor::xtest {
namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

constexpr uid_t NOBODY = 65534;  // the unprivileged user and group of Debian's base system

class KeepTest : public XServerTest {
 protected:
  void SetUp() override {
    XServerTest::SetUp();
    if (HasFatalFailure()) return;
    home_ = program_home() + "/keep" + display_name.substr(1);
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
    state_ = home_ + "/state";
    folder_ = state_ + "/abacor";
  }

  void TearDown() override {
    XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
    XSync(display, False);
    XServerTest::TearDown();
    chmod(folder_.c_str(), 0700);
    std::filesystem::remove_all(home_);
  }

  // One run of the program with "Keep" on, its state in state_ unless the
  // environment says otherwise.  A second run forgets the first's windows.
  // As the superuser, whom no folder's mode stops, the program can be run
  // as nobody.
  void run(const std::vector<std::string>& environment = {}, bool as_nobody = false) {
    main_window = register_window = tape_window = 0;
    main_mapped = regs_mapped = tape_mapped = false;
    errors.clear();
    std::vector<std::string> env = {"HOME=" + home_, "XDG_STATE_HOME=" + state_};
    env.insert(env.end(), environment.begin(), environment.end());
    if (as_nobody) {
      start({.program = "/usr/bin/setpriv",
             .args = {"--reuid=" + std::to_string(NOBODY), "--regid=" + std::to_string(NOBODY),
                      "--clear-groups", ABACOR_PROGRAM_PATH},
             .environment = env});
    } else {
      start({.environment = env});
    }
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_for_start_screen());
  }

  void quit() {
    type("q");
    ASSERT_EQ(wait_exit(), 0);
  }

  // The register window with register 5 as value and the others zero.
  ::testing::AssertionResult shows_register_5(const std::string& value) {
    type("M");
    if (!wait_for_register_window(true))
      return ::testing::AssertionFailure() << "no register window";
    std::vector<std::string> regs(10, "0.00");
    regs[5] = value;
    return wait_for_image(register_window, expected_registers(regs));
  }

  std::string home_;
  std::string state_;
  std::string folder_;
};

TEST_F(KeepTest, RegistersAndTapeComeBackInTheNextRun) {
  load_resources("abacor.Keep: on\n");
  run();
  if (HasFatalFailure()) return;
  type(
      "0.1s5"
      "12+3=");
  ASSERT_TRUE(wait_for_display("15.00"));
  quit();
  if (HasFatalFailure()) return;

  struct stat info = {};
  ASSERT_EQ(stat(folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  for (const char* name : {"registers", "tape"}) {
    ASSERT_EQ(stat((folder_ + "/" + name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
  }
  // No new file is left behind, and register 5's line gives 0.1 back.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_),
                          std::filesystem::directory_iterator()),
            2);
  const std::string registers = read_all(folder_ + "/registers");
  const auto at = registers.find("r5 ");
  ASSERT_NE(at, std::string::npos) << registers;
  EXPECT_EQ(std::strtod(registers.c_str() + at + 3, nullptr), 0.1) << registers;

  // A preset register in .abacorrc is overridden by the kept one.
  std::ofstream(home_ + "/.abacorrc") << "r5 7\nr6 8\n";
  load_resources("abacor.Keep: on\nabacor.Tape: on\n");
  run();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(wait_for_tape_window(true));
  EXPECT_TRUE(wait_for_image(tape_window, expected_tape({"STO 5", "12.00 +", "3.00 =", "15.00"})));
  type("M");
  ASSERT_TRUE(wait_for_register_window(true));
  std::vector<std::string> regs(10, "0.00");
  regs[5] = "0.10";  // every register is kept, so the kept 0 overrides the preset 8
  EXPECT_TRUE(wait_for_image(register_window, expected_registers(regs)));
  // Undo reaches no further back than this run's start.
  watch_bells();
  type("\x1a");
  EXPECT_TRUE(wait_for([&] { return bells == 1; }));
  EXPECT_EQ(program_errors().find("cannot keep"), std::string::npos) << program_errors();
}

// The factor a resize chose is kept once it changes, and the next run
// starts at it; a kept factor that is not one is not used.
TEST_F(KeepTest, TheFactorChosenByResizingComesBackInTheNextRun) {
  load_resources("abacor.Keep: on\n");
  run();
  if (HasFatalFailure()) return;
  const std::string kept = folder_ + "/scale";
  type("1+");
  ASSERT_TRUE(wait_for_display("1"));
  EXPECT_FALSE(std::filesystem::exists(kept)) << "kept before the factor changed";
  XResizeWindow(display, main_window, 464, 581);
  XSync(display, False);
  EXPECT_TRUE(wait_for([&] { return read_all(kept) == "eighths 12\n"; })) << read_all(kept);
  quit();
  if (HasFatalFailure()) return;

  const std::vector<std::string> env = {"HOME=" + home_, "XDG_STATE_HOME=" + state_};
  for (const auto& [contents, steps] : std::vector<std::pair<std::string, int>>{
           {"eighths 12\n", 12}, {"eighths 99\n", 8}, {"eighths 12", 8}, {"twelve\n", 8}}) {
    std::ofstream(kept) << contents;
    main_window = 0;
    main_mapped = false;
    errors.clear();
    scale_steps = steps;
    start({.environment = env});
    if (HasFatalFailure()) return;
    Geometry g;
    ASSERT_TRUE(geometry_of(main_window, g));
    EXPECT_EQ(g.width, static_cast<unsigned>(at_scale(309))) << contents;
    EXPECT_EQ(g.height, static_cast<unsigned>(at_scale(387))) << contents;
    type("q");
    ASSERT_EQ(wait_exit(), 0);
  }
  scale_steps = 0;
}

TEST_F(KeepTest, BrokenKeptFilesAreReadAsFarAsTheyAreSound) {
  struct Case {
    const char* name;
    void (*prepare)(const std::string& folder);
    const char* reg5;                // register 5 afterwards
    std::vector<std::string> lines;  // the tape afterwards
  };
  const Case cases[] = {
      {"a truncated file",
       [](const std::string& f) {
         std::ofstream(f + "/registers") << "r5 4\nr6 ";  // cut before its value
         std::ofstream(f + "/tape") << "0 4 4.00 +\n0 4 5.00 =\n0 2 12";
       },
       "4.00",
       {"4.00 +", "5.00 ="}},
      {"lines that do not parse and values that are not finite",
       [](const std::string& f) {
         std::ofstream(f + "/registers") << "r5 inf\nr5 nan\nx5 3\nr5 1e999\n";
         std::ofstream(f + "/tape") << "0 4 4.00 +\nnonsense\n0 4 5.00 =\n";
       },
       "0.00",
       {"4.00 +"}},
      {"a FIFO",
       [](const std::string& f) {
         mkfifo((f + "/registers").c_str(), 0600);
         mkfifo((f + "/tape").c_str(), 0600);
       },
       "0.00",
       {}},
      {"a directory",
       [](const std::string& f) {
         std::filesystem::create_directory(f + "/registers");
         std::filesystem::create_directory(f + "/tape");
       },
       "0.00",
       {}},
      {"more lines than the tape holds",
       [](const std::string& f) {
         std::ofstream tape(f + "/tape");
         for (int i = 0; i < 600; ++i) tape << "0 4 " << i << ".00 +\n";
       },
       "0.00",
       {"487.00 +", "488.00 +", "489.00 +", "490.00 +", "491.00 +", "492.00 +", "493.00 +",
        "494.00 +", "495.00 +", "496.00 +", "497.00 +", "498.00 +", "499.00 +", "500.00 +",
        "501.00 +", "502.00 +", "503.00 +", "504.00 +", "505.00 +", "506.00 +", "507.00 +",
        "508.00 +", "509.00 +", "510.00 +", "511.00 +"}},
  };
  load_resources("abacor.Keep: on\nabacor.Tape: on\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(state_);
    std::filesystem::create_directories(folder_);
    c.prepare(folder_);
    run();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_for_tape_window(true));
    EXPECT_TRUE(wait_for_image(tape_window, expected_tape(c.lines)));
    EXPECT_TRUE(shows_register_5(c.reg5));
    quit();
    if (HasFatalFailure()) return;
  }
}

TEST_F(KeepTest, AFolderThatCannotBeMadeIsNamedOnceAndNothingIsKept) {
  load_resources("abacor.Keep: on\n");
  std::ofstream(home_ + "/plain") << "a file where the folder would go\n";
  run({"XDG_STATE_HOME=" + home_ + "/plain"});
  if (HasFatalFailure()) return;
  type(
      "42s5"
      "1+2=");
  ASSERT_TRUE(wait_for_display("3.00"));
  const std::string said = program_errors();
  const std::string line = "cannot keep registers and tape in " + home_ + "/plain/abacor";
  EXPECT_NE(said.find(line), std::string::npos) << said;
  EXPECT_EQ(said.find("cannot keep"), said.rfind("cannot keep")) << said;
  quit();
}

TEST_F(KeepTest, AReadOnlyFolderIsReadAndNamedOnce) {
  load_resources("abacor.Keep: on\n");
  std::filesystem::create_directories(folder_);
  std::ofstream(folder_ + "/registers") << "r5 4\n";
  // A read-only folder stops no write of the superuser: then the program
  // runs as nobody, whose folders these are.
  const bool as_nobody = geteuid() == 0;
  if (as_nobody) {
    for (const std::string& path : {home_, state_, folder_, folder_ + "/registers"}) {
      ASSERT_EQ(chown(path.c_str(), NOBODY, NOBODY), 0) << path;
    }
  }
  chmod(folder_.c_str(), 0500);
  run({}, as_nobody);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(shows_register_5("4.00"));
  // MEM again hides the window, so that the next look shows it anew.
  type("M");
  ASSERT_TRUE(wait_for_register_window(false));
  type("7s5");
  EXPECT_TRUE(shows_register_5("7.00"));
  const std::string said = program_errors();
  EXPECT_NE(said.find("cannot keep"), std::string::npos) << said;
  EXPECT_EQ(said.find("cannot keep"), said.rfind("cannot keep")) << said;
  quit();
}

TEST_F(KeepTest, WithoutKeepNoFileIsMadeWrittenOrLookedFor) {
  load_resources("abacor.Tape: on\n");
  const std::string trace = home_ + "/trace";
  main_window = 0;
  start({.program = "/usr/bin/strace",
         .args = {"-f", "-qq", "-o", trace, "-e", "trace=%file,%desc", ABACOR_PROGRAM_PATH},
         .environment = {"HOME=" + home_, "XDG_STATE_HOME=" + state_}});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(wait_for_start_screen());
  type(
      "42s5"
      "12+3=");
  ASSERT_TRUE(wait_for_display("15.00"));
  quit();
  if (HasFatalFailure()) return;
  const std::string calls = read_all(trace);
  ASSERT_NE(calls.find("execve"), std::string::npos) << "strace recorded nothing";
  std::istringstream lines(calls);
  for (std::string line; std::getline(lines, line);) {
    const auto has = [&](const std::string& mark) { return line.find(mark) != std::string::npos; };
    // Opened for writing, except /dev/null and the like.
    const bool writes =
        has("open") && (has("O_CREAT") || has("O_WRONLY") || has("O_RDWR")) && !has("/dev/");
    EXPECT_FALSE(writes || has("mkdir") || has("rename") || has("unlink") || has(state_) ||
                 has("/.local/state"))
        << line;
  }
  EXPECT_FALSE(std::filesystem::exists(state_));
}

}  // namespace
}  // namespace abacor::xtest
