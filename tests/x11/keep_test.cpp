// Registers, the tape and the window's factor kept between runs with the
// resource "Keep": two runs of the real program, the files they leave, kept
// files that are broken in each way that matters, and strace's record that
// without "Keep" no file is made, written or looked for.
// clang-format off
#include "tests/x11/x_client.h"  // first: it puts GoogleTest before Xlib
// clang-format on

#include <X11/Xatom.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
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

// The names in folder.
std::set<std::string> entries(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& e : std::filesystem::directory_iterator(folder, error)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

// The texts of a kept tape file's lines, "START LENGTH TEXT" each.
std::vector<std::string> tape_texts(const std::string& path) {
  std::vector<std::string> texts;
  std::istringstream lines(read_all(path));
  for (std::string line; std::getline(lines, line);) {
    const auto first = line.find(' ');
    const auto second = first == std::string::npos ? first : line.find(' ', first + 1);
    texts.push_back(second == std::string::npos ? "?" + line : line.substr(second + 1));
  }
  return texts;
}

// The value of register r in a kept registers file, as its text; empty
// when it has no line for it.
std::string kept_register(const std::string& path, int r) {
  std::istringstream lines(read_all(path));
  std::string value;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("r" + std::to_string(r) + " ", 0) == 0) value = line.substr(3);
  }
  return value;
}

// A pid that no process has.
long unused_pid() {
  for (long pid = 4000000; pid > 1000; --pid) {
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return pid;
  }
  return -1;
}

class KeepTest : public XServerTest {
 protected:
  void SetUp() override {
    XServerTest::SetUp();
    if (HasFatalFailure()) return;
    // The home is a folder of its own under /tmp, not under the build
    // folder: a checkout in a folder that only its owner may enter (root's
    // /root) must not stop the run as nobody from reaching it.
    char made[] = "/tmp/abacor-keep-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    home_ = made;
    ASSERT_EQ(chmod(home_.c_str(), 0755), 0);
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
      // Nor may the program's own place be out of nobody's reach: it runs
      // from a copy in the home.
      const std::string program = home_ + "/abacor";
      std::filesystem::copy_file(ABACOR_PROGRAM_PATH, program,
                                 std::filesystem::copy_options::overwrite_existing);
      chmod(program.c_str(), 0755);
      start({.program = "/usr/bin/setpriv",
             .args = {"--reuid=" + std::to_string(NOBODY), "--regid=" + std::to_string(NOBODY),
                      "--clear-groups", program},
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
  // No new file is left behind (the lock file stays), and each register's
  // line has the shortest digits that give its value back (0.1, not
  // 0.10000000000000001).
  EXPECT_EQ(entries(folder_), (std::set<std::string>{"lock", "registers", "tape"}));
  EXPECT_EQ(read_all(folder_ + "/registers"),
            "r0 0\nr1 0\nr2 0\nr3 0\nr4 0\nr5 0.1\nr6 0\nr7 0\nr8 0\nr9 0\n");

  // A preset register in .abacorrc is overridden by the kept one.
  std::ofstream(home_ + "/.abacorrc") << "r5 7\nr6 8\n";
  load_resources("abacor.Keep: on\nabacor.Tape: on\n");
  run();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(wait_for_tape_window(true));
  EXPECT_TRUE(
      wait_for_image(tape_window, expected_tape({"STO 5  0.10", "12.00 +", "3.00 =", "15.00"})));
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

TEST_F(KeepTest, RegistersAreKeptWithTheShortestDigitsThatGiveThemBack) {
  const struct {
    const char* keys;
    const char* line;
  } cases[] = {
      {"3.14159s1", "r1 3.14159\n"},               // typed: what was typed
      {"1/3=s2", "r2 0.3333333333333333\n"},       // sixteen digits are enough
      {"0.1+0.2=s3", "r3 0.30000000000000004\n"},  // seventeen are needed
      {"1/1024=s4", "r4 0.0009765625\n"},          // exact, shorter than seventeen
  };
  load_resources("abacor.Keep: on\n");
  run();
  if (HasFatalFailure()) return;
  for (const auto& c : cases) {
    type(c.keys);
  }
  type("12");
  ASSERT_TRUE(wait_for_display("12"));
  quit();
  if (HasFatalFailure()) return;
  const std::string registers = read_all(folder_ + "/registers");
  for (const auto& c : cases) {
    EXPECT_NE(registers.find(c.line), std::string::npos) << c.keys << "\n" << registers;
  }
}

// The factor a resize chose is kept once it changes, and the next run
// starts at it; a kept factor that is not one is not used.
TEST_F(KeepTest, TheFactorChosenByResizingComesBackInTheNextRun) {
  load_resources("abacor.Keep: on\n");
  run();
  if (HasFatalFailure()) return;
  const std::string kept = folder_ + "/scale";
  type("12");
  ASSERT_TRUE(wait_for_display("12"));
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
      {"lines that do not parse, numbers too large and spellings the program does not write",
       [](const std::string& f) {
         std::ofstream(f + "/registers")
             << "r5 4\nx5 3\nr5 1e999\nr5 infinity\nr5 NaN\nr5 0x10\nR5 6\n";
         std::ofstream(f + "/tape") << "0 4 4.00 +\nnonsense\n0 4 5.00 =\n";
       },
       "4.00",
       {"4.00 +"}},
      {"the words for the values that are not finite",
       [](const std::string& f) { std::ofstream(f + "/registers") << "r5 -inf\n"; },
       "Error",
       {}},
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

// Run as root with another user's HOME, as sudo -E and su without -l
// leave it, the program makes no folder in that home: the user's own later
// runs would find folders they cannot write.
TEST_F(KeepTest, RootWithAnotherUsersHomeMakesNoFolderThere) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser, to run with a home of another user";
  ASSERT_EQ(chown(home_.c_str(), NOBODY, NOBODY), 0);
  load_resources("abacor.Keep: on\n");
  for (const std::string& state : {std::string(), state_}) {
    SCOPED_TRACE(state.empty() ? "the home's .local/state" : "XDG_STATE_HOME in the home");
    run({"XDG_STATE_HOME=" + state});
    if (HasFatalFailure()) return;
    type("42s5");
    type("1+2=");
    ASSERT_TRUE(wait_for_display("3.00"));
    quit();
    if (HasFatalFailure()) return;
    EXPECT_EQ(entries(home_), std::set<std::string>{}) << "a folder was made in the home";
    const std::string said = program_errors();
    EXPECT_NE(said.find("the home folder " + home_ + " belongs to another user"), std::string::npos)
        << said;
    EXPECT_EQ(said.find("cannot keep"), said.rfind("cannot keep")) << said;
  }
}

// Folders that another user could have written in are refused before
// anything in them is read, and nothing is written there; a symbolic link
// is refused as one.
TEST_F(KeepTest, AFolderOthersMayWriteInOrALinkIsRefusedBeforeItIsRead) {
  struct Case {
    const char* name;
    bool needs_root;
    void (*prepare)(const std::string& folder, const std::string& home);
    const char* said;
  };
  const Case cases[] = {
      {"writable by others", false,
       [](const std::string& f, const std::string&) { chmod(f.c_str(), 0777); },
       "other users may write in it"},
      {"writable by the group", false,
       [](const std::string& f, const std::string&) { chmod(f.c_str(), 0770); },
       "other users may write in it"},
      {"owned by another user", true,
       [](const std::string& f, const std::string&) {
         chown(f.c_str(), NOBODY, NOBODY);
         chown((f + "/registers").c_str(), NOBODY, NOBODY);
       },
       "it belongs to another user"},
      {"a symbolic link to a folder", false,
       [](const std::string& f, const std::string& home) {
         std::filesystem::rename(f, home + "/real");
         std::filesystem::create_directory_symlink(home + "/real", f);
       },
       "it is a symbolic link"},
  };
  load_resources("abacor.Keep: on\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && geteuid() != 0) {
      std::printf("skipped \"%s\": needs the superuser, to give the folder to another user\n",
                  c.name);
      continue;
    }
    std::filesystem::remove_all(state_);
    std::filesystem::remove_all(home_ + "/real");
    std::filesystem::create_directories(folder_);
    chmod(folder_.c_str(), 0700);
    std::ofstream(folder_ + "/registers") << "r5 666\n";
    c.prepare(folder_, home_);
    run();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(shows_register_5("0.00"));
    type("M");
    ASSERT_TRUE(wait_for_register_window(false));
    type("7s6");
    type("1+2=");
    ASSERT_TRUE(wait_for_display("3.00"));
    quit();
    if (HasFatalFailure()) return;
    EXPECT_EQ(read_all(folder_ + "/registers"), "r5 666\n");
    EXPECT_EQ(entries(folder_), std::set<std::string>{"registers"});
    const std::string said = program_errors();
    EXPECT_NE(said.find("cannot keep registers and tape in " + folder_ + ": " + c.said),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("cannot keep"), said.rfind("cannot keep")) << said;
    chmod(folder_.c_str(), 0700);
  }
}

// Only registers come from the kept file: a constant or a user function
// written there is passed over (they come from the start-up files alone).
TEST_F(KeepTest, TheKeptFileGivesRegistersOnly) {
  std::filesystem::create_directories(folder_);
  std::ofstream(folder_ + "/registers") << "r5 4\nf0 99=\nc0 5\n";
  load_resources("abacor.Keep: on\n");
  run();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(shows_register_5("4.00"));
  type("M");
  ASSERT_TRUE(wait_for_register_window(false));
  type("7=");
  ASSERT_TRUE(wait_for_display("7.00"));
  type(
      "\x06"  // FUN
      "0");
  type("+1=");
  EXPECT_TRUE(wait_for_display("8.00")) << "function 0 ran";
  type("#0");  // CON 0: the built-in constant, not 5
  EXPECT_TRUE(wait_for_display("0.62")) << "constant 0 came from the kept file";
  quit();
}

// The folder is opened once: swapped for a link to another folder while the
// program runs, the writes still go into the folder it opened.
TEST_F(KeepTest, WritesGoToTheFolderOpenedAtTheStartEvenAfterItIsSwapped) {
  load_resources("abacor.Keep: on\n");
  run();
  if (HasFatalFailure()) return;
  type("5s1");
  ASSERT_TRUE(wait_for([&] { return kept_register(folder_ + "/registers", 1) == "5"; }));
  const std::string moved = home_ + "/moved";
  const std::string elsewhere = home_ + "/elsewhere";
  std::filesystem::rename(folder_, moved);
  std::filesystem::create_directory(elsewhere);
  std::filesystem::create_directory_symlink(elsewhere, folder_);
  type("6s2");
  EXPECT_TRUE(wait_for([&] { return kept_register(moved + "/registers", 2) == "6"; }));
  quit();
  if (HasFatalFailure()) return;
  EXPECT_EQ(entries(elsewhere), std::set<std::string>{});
  EXPECT_EQ(tape_texts(moved + "/tape"), (std::vector<std::string>{"STO 1  5.00", "STO 2  6.00"}));
}

// A value that is not finite comes back as it was: 1e308 doubled is an
// overflow, which the register window shows as Error in the next run too.
TEST_F(KeepTest, ARegisterThatOverflowedComesBackAsItWas) {
  load_resources("abacor.Keep: on\n");
  run();
  if (HasFatalFailure()) return;
  type("1E308s1");
  type("1E308s+1");
  EXPECT_TRUE(wait_for([&] { return kept_register(folder_ + "/registers", 1) == "inf"; }));
  quit();
  if (HasFatalFailure()) return;
  EXPECT_EQ(kept_register(folder_ + "/registers", 1), "inf") << read_all(folder_ + "/registers");
  run();
  if (HasFatalFailure()) return;
  type("M");
  ASSERT_TRUE(wait_for_register_window(true));
  std::vector<std::string> regs(10, "0.00");
  regs[1] = "Error";
  EXPECT_TRUE(wait_for_image(register_window, expected_registers(regs)));
  quit();
}

// A write that fails is tried again at the next change; meanwhile the bell
// rings once and the register window's title says the state is not kept,
// until a write succeeds.  The disk is a small tmpfs filled to the brim.
TEST_F(KeepTest, AFullDiskLosesNothingOnceThereIsRoomAgain) {
  std::filesystem::create_directories(state_);
  if (mount("abacor-test", state_.c_str(), "tmpfs", 0, "size=128k,mode=0700") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno)
                 << "): a full disk cannot be had";
  }
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{state_};
  std::filesystem::create_directories(folder_);
  chmod(folder_.c_str(), 0700);
  load_resources("abacor.Keep: on\n");
  run();
  if (HasFatalFailure()) return;
  type("M");
  ASSERT_TRUE(wait_for_register_window(true));
  watch_bells();
  {
    std::ofstream filler(state_ + "/filler");
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && filler; ++i) filler << block << std::flush;
  }
  std::vector<std::string> regs(10, "0.00");
  regs[1] = "5.00";
  type("5s1");
  EXPECT_TRUE(wait_for_image(register_window, expected_registers(regs, true)));
  EXPECT_TRUE(wait_for([&] { return bells == 1; }));
  regs[2] = "6.00";
  type("6s2");
  EXPECT_TRUE(wait_for_image(register_window, expected_registers(regs, true)));
  EXPECT_EQ(bells, 1) << "the bell rang for each failed write";
  EXPECT_EQ(kept_register(folder_ + "/registers", 1), "");

  std::filesystem::remove(state_ + "/filler");
  regs[3] = "7.00";
  type("7s3");
  EXPECT_TRUE(wait_for_image(register_window, expected_registers(regs)));
  EXPECT_EQ(kept_register(folder_ + "/registers", 1), "5");
  EXPECT_EQ(kept_register(folder_ + "/registers", 2), "6");
  EXPECT_EQ(kept_register(folder_ + "/registers", 3), "7");
  EXPECT_EQ(tape_texts(folder_ + "/tape"),
            (std::vector<std::string>{"STO 1  5.00", "STO 2  6.00", "STO 3  7.00"}));
  EXPECT_EQ(bells, 1);
  quit();
  if (HasFatalFailure()) return;
  const std::string said = program_errors();
  EXPECT_NE(said.find("tried again at the next change"), std::string::npos) << said;
  EXPECT_NE(said.find("kept in " + folder_ + " again"), std::string::npos) << said;
  EXPECT_EQ(entries(folder_), (std::set<std::string>{"lock", "registers", "tape"}));
}

// The registers and the tape are written each on its own: a tape that
// cannot be written keeps no register from its file, and the owed tape is
// written at the exit once it can be.
TEST_F(KeepTest, ATapeThatCannotBeWrittenStopsNoRegisterAndIsWrittenAtTheExit) {
  std::filesystem::create_directories(folder_ + "/tape");  // no file can be renamed over it
  load_resources("abacor.Keep: on\n");
  run();
  if (HasFatalFailure()) return;
  watch_bells();
  type("5s1");
  EXPECT_TRUE(wait_for([&] { return kept_register(folder_ + "/registers", 1) == "5"; }));
  EXPECT_TRUE(wait_for([&] { return bells == 1; }));
  type("6s2");
  EXPECT_TRUE(wait_for([&] { return kept_register(folder_ + "/registers", 2) == "6"; }));
  type("M");
  ASSERT_TRUE(wait_for_register_window(true));
  std::vector<std::string> regs(10, "0.00");
  regs[1] = "5.00";
  regs[2] = "6.00";
  EXPECT_TRUE(wait_for_image(register_window, expected_registers(regs, true)));
  std::filesystem::remove(folder_ + "/tape");
  quit();
  if (HasFatalFailure()) return;
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(tape_texts(folder_ + "/tape"),
            (std::vector<std::string>{"STO 1  5.00", "STO 2  6.00"}));
  const std::string said = program_errors();
  EXPECT_NE(said.find("tape: "), std::string::npos) << said;
}

// The new files that killed runs left are removed when keeping starts: only
// names of the program's own pattern, of a pid that no longer runs, and
// only regular files of the user.
TEST_F(KeepTest, TheLeftoversOfKilledRunsAreRemovedAtTheStart) {
  const long dead = unused_pid();
  ASSERT_GT(dead, 0);
  const std::string d = std::to_string(dead);
  std::filesystem::create_directories(folder_);
  const std::vector<std::string> removed = {"registers." + d + ".0", "tape." + d + ".7"};
  std::vector<std::string> kept = {"registers.1.0", "registers." + d + ".x", "notes." + d + ".0",
                                   "tape." + d, "tape." + d + ".1"};
  for (const std::string& name : removed) std::ofstream(folder_ + "/" + name) << "1 2 3\n";
  for (const std::string& name : kept) {
    if (name != "tape." + d + ".1") std::ofstream(folder_ + "/" + name) << "1 2 3\n";
  }
  std::filesystem::create_symlink(home_ + "/nowhere", folder_ + "/tape." + d + ".1");
  if (geteuid() == 0) {
    const std::string others = "tape." + d + ".2";
    std::ofstream(folder_ + "/" + others) << "1 2 3\n";
    ASSERT_EQ(chown((folder_ + "/" + others).c_str(), NOBODY, NOBODY), 0);
    kept.push_back(others);
  }
  load_resources("abacor.Keep: on\n");
  run();
  if (HasFatalFailure()) return;
  type("5s1");
  ASSERT_TRUE(wait_for([&] { return kept_register(folder_ + "/registers", 1) == "5"; }));
  quit();
  if (HasFatalFailure()) return;
  std::set<std::string> expected(kept.begin(), kept.end());
  expected.insert({"lock", "registers", "tape"});
  EXPECT_EQ(entries(folder_), expected);
}

// Two calculators with Keep at once, writing in turn: each write merges the
// registers that program changed into the file as it stands and adds its
// new tape lines after the other's, so that nothing either did is lost.
// Undo takes a line back out of the file while no other program wrote
// after it.
TEST_F(KeepTest, TwoCalculatorsShareTheKeptState) {
  load_resources("abacor.Keep: on\n");
  struct Program {
    pid_t pid;
    int error_pipe;
    Window main;
  };
  const auto current = [&] { return Program{pid, error_pipe, main_window}; };
  const auto become = [&](const Program& p) {
    pid = p.pid;
    error_pipe = p.error_pipe;
    main_window = p.main;
    typing_window = p.main;
  };
  const std::string registers = folder_ + "/registers";
  const std::string tape = folder_ + "/tape";

  run();
  if (HasFatalFailure()) return;
  const Program a = current();
  type("5s1");
  ASSERT_TRUE(wait_for([&] { return kept_register(registers, 1) == "5"; }));
  type("9s4");
  ASSERT_TRUE(wait_for([&] { return kept_register(registers, 4) == "9"; }));
  type("\x1a");  // undo: register 4 and its line leave the file again
  ASSERT_TRUE(wait_for([&] { return kept_register(registers, 4) == "0"; }));
  // The tape is written after the registers.
  EXPECT_TRUE(wait_for([&] { return tape_texts(tape) == std::vector<std::string>{"STO 1  5.00"}; }))
      << read_all(tape);

  run();  // B, beside A
  if (HasFatalFailure()) return;
  const Program b = current();
  type("7s2");
  ASSERT_TRUE(wait_for([&] { return kept_register(registers, 2) == "7"; }));
  EXPECT_EQ(kept_register(registers, 1), "5");
  ASSERT_TRUE(wait_for([&] { return tape_texts(tape).size() == 2; })) << read_all(tape);

  become(a);
  type(
      "\x7f"
      "3s3");  // clr first: the undo left 9 being entered
  ASSERT_TRUE(wait_for([&] { return kept_register(registers, 3) == "3"; }))
      << read_all(registers) << program_errors();
  EXPECT_EQ(kept_register(registers, 2), "7") << "A's write lost B's store";
  EXPECT_TRUE(wait_for([&] {
    return tape_texts(tape) ==
           std::vector<std::string>{"STO 1  5.00", "STO 2  7.00", "STO 3  3.00"};
  })) << read_all(tape);

  become(b);
  type("1+2=");
  ASSERT_TRUE(wait_for([&] { return tape_texts(tape).size() == 6; }));
  EXPECT_EQ(kept_register(registers, 3), "3") << "B's write lost A's store";
  type("q");
  ASSERT_EQ(wait_exit(), 0);
  become(a);
  quit();
  if (HasFatalFailure()) return;
  EXPECT_EQ(tape_texts(tape), (std::vector<std::string>{"STO 1  5.00", "STO 2  7.00", "STO 3  3.00",
                                                        "1.00 +", "2.00 =", "3.00"}));
  for (const auto& [r, value] : {std::pair{1, "5"}, {2, "7"}, {3, "3"}, {4, "0"}}) {
    EXPECT_EQ(kept_register(registers, r), value) << "register " << r;
  }
}

}  // namespace
}  // namespace abacor::xtest
