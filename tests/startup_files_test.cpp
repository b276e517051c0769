// The start-up files: the format of a line, the two files and the names they
// are found under, and input that is too long, unreadable or odd.
//
// Most tests run read_startup_files in this process with HOME and the
// working directory pointed into a temporary folder.  The cases that need
// another user (an unreadable file, a user without a database entry) run the
// headless driver as that user, and one test reads the files through the
// whole program.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/calc.h"
#include "startup/startup.h"
#include "tests/fixture.h"
#include "tests/subprocess.h"
#include "tests/temp_files.h"

namespace abacor::testing {
namespace {

// A folder name of exactly length characters inside base, made of nested
// folders (a single name may hold at most 255 characters).
std::string deep_dir(const TempDir& base, std::size_t length) {
  std::string relative;
  while (base.path().size() + 1 + relative.size() < length) {
    if (!relative.empty()) {
      relative += '/';
    }
    const std::size_t room = length - (base.path().size() + 1 + relative.size());
    // A long piece leaves at least two characters: a slash and a name.
    relative += std::string(room > 100 ? std::min<std::size_t>(100, room - 2) : room, 'd');
  }
  std::string dir = base.make_dir(relative);
  EXPECT_EQ(dir.size(), length);
  return dir;
}

class StartupFiles : public CalculatorTest {
 protected:
  void SetUp() override {
    CalculatorTest::SetUp();
    home_ = tmp_.make_dir("home");
    work_ = tmp_.make_dir("work");
    // Something for read_startup_files to clear.
    copy_text(calc.user_functions[9].keys, "stale");
  }

  // Reads the start-up files with the given home and working directory.
  void read_with(const char* home, const std::string& cwd) {
    ScopedEnv env("HOME", home);
    ScopedCwd in(cwd);
    read_startup_files();
  }
  void read_files() { read_with(home_.c_str(), work_); }

  double constant(std::size_t n) const { return calc.constants[n].value; }
  std::string function(std::size_t n) const { return calc.user_functions[n].keys; }

  TempDir tmp_;
  std::string home_;
  std::string work_;
};

TEST_F(StartupFiles, NoFileAnywhereLeavesTheStartValues) {
  read_files();
  for (std::size_t n = 0; n < BUILTIN_CONSTANTS.size(); ++n) {
    EXPECT_EQ(constant(n), BUILTIN_CONSTANTS[n]) << n;
    EXPECT_EQ(calc.memory_regs[n], 0.0) << n;
    EXPECT_EQ(function(n), "") << n;
    EXPECT_STREQ(calc.constants[n].description, BUILTIN_DESCRIPTIONS[n]) << n;
  }
}

TEST_F(StartupFiles, TheCurrentDirectoryOverridesTheHomeFileEntryByEntry) {
  write_file(home_ + "/.abacorrc", "c1 10\nc2 20\nr0 5\nf0 12\nf1 34\n");
  write_file(work_ + "/.abacorrc", "c2 99\nf1 56\nr4 -1\n");
  read_files();
  EXPECT_EQ(constant(1), 10);
  EXPECT_EQ(constant(2), 99);
  EXPECT_EQ(calc.memory_regs[0], 5);
  EXPECT_EQ(calc.memory_regs[4], -1);
  EXPECT_EQ(function(0), "12");
  EXPECT_EQ(function(1), "56");
}

TEST_F(StartupFiles, TheHomeFileReadTwiceWhenItIsTheCurrentDirectory) {
  write_file(home_ + "/.abacorrc", "c4 7\nc4 8\nf2 1+\n");
  read_with(home_.c_str(), home_);
  EXPECT_EQ(constant(4), 8);  // the later line wins
  EXPECT_EQ(function(2), "1+");
}

TEST_F(StartupFiles, TheLineFormat) {
  write_file(home_ + "/.abacorrc",
             "C0 1.5        upper-case kind\n"
             " c1 9         a leading blank: no entry\n"
             "c2\t9         a tab after the index: no entry\n"
             "c3  2.25      two blanks: the field after the second\n"
             "cx 9          no index digit\n"
             "c49           no blank\n"
             "R5 3e2        upper-case register\n"
             "F6 \\s30 sine of thirty\n"
             "x7 1          unknown kind\n"
             "\n"
             "# a comment line\n");
  read_files();
  EXPECT_EQ(constant(0), 1.5);
  EXPECT_EQ(constant(1), BUILTIN_CONSTANTS[1]);
  EXPECT_EQ(constant(2), BUILTIN_CONSTANTS[2]);
  EXPECT_EQ(constant(3), 2.25);
  EXPECT_EQ(constant(4), BUILTIN_CONSTANTS[4]);
  EXPECT_EQ(calc.memory_regs[5], 300);
  EXPECT_EQ(function(6), std::string{ctrl('S')} + "30");
  EXPECT_EQ(calc.memory_regs[7], 0);
  EXPECT_EQ(function(9), "");  // cleared before reading
}

TEST_F(StartupFiles, NumberFieldsInDecimalNotation) {
  struct Case {
    const char* field;
    double value;  // NOT_READ: the constant keeps its value
  };
  constexpr double NOT_READ = -999;
  const std::vector<Case> cases = {
      {"12abc", 12},     {"-2.5e1xyz", -25},
      {"-.5", -0.5},     {"+3E+2x", 300},
      {"1e", 1},         {"1e+", 1},
      {"7.", 7},         {"0x10", 0},
      {"abc", NOT_READ}, {".", NOT_READ},
      {"-", NOT_READ},   {"nan", NOT_READ},
      {"inf", NOT_READ}, {"infinity", NOT_READ},
  };
  for (const Case& c : cases) {
    calc.constants[1].value = NOT_READ;
    calc.memory_regs[1] = NOT_READ;
    write_file(home_ + "/.abacorrc", std::string("c1 ") + c.field + "\nr1 " + c.field + "\n");
    read_files();
    EXPECT_EQ(constant(1), c.value) << c.field;
    EXPECT_EQ(calc.memory_regs[1], c.value) << c.field;
  }
}

TEST_F(StartupFiles, ANumberTooLargeForADoubleChangesNothing) {
  calc.memory_regs[0] = 5;
  write_file(home_ + "/.abacorrc", "c0 1e400\nr0 -1e999\nc1 1e308\nr1 -1.7e308\nc2 1e-400\nc4 " +
                                       std::string(250, '9') + "\n");
  read_files();
  EXPECT_EQ(constant(0), BUILTIN_CONSTANTS[0]);
  EXPECT_EQ(calc.memory_regs[0], 5);
  // The largest finite values, and an underflow to zero, are numbers.
  EXPECT_EQ(constant(1), 1e308);
  EXPECT_EQ(calc.memory_regs[1], -1.7e308);
  EXPECT_EQ(constant(2), 0);
  EXPECT_EQ(constant(4), std::strtod(std::string(250, '9').c_str(), nullptr));
}

TEST_F(StartupFiles, AFunctionLineWithoutAWordChangesNothing) {
  write_file(home_ + "/.abacorrc", "f4    \nf5 12 34\n");
  // read_startup_files would clear the functions first; the file alone is
  // read so that function 4 keeps its keys.
  copy_text(calc.user_functions[4].keys, "kept");
  read_startup_file((home_ + "/.abacorrc").c_str());
  EXPECT_EQ(function(4), "kept");
  EXPECT_EQ(function(5), "12");  // only the first word
}

TEST_F(StartupFiles, ALongLineIsReadInPiecesOf255) {
  // 300 characters: the first 255 are the entry c1, the other 45 begin with
  // an entry of their own.
  const std::string first = "c1 5" + std::string(251, ' ');
  const std::string second = "c2 7" + std::string(41, ' ');
  ASSERT_EQ((first + second).size(), 300u);
  // A function field of 300 characters ending in backslashes keeps what
  // the first piece holds.
  const std::string keys(252, '2');
  const std::string function_line = "f1 " + keys + std::string(42, '3') + "\\\\\\";
  ASSERT_EQ(function_line.size(), 300u);
  write_file(home_ + "/.abacorrc", first + second + "\n" + function_line + "\nc3 1\n");
  read_files();
  EXPECT_EQ(constant(1), 5);
  EXPECT_EQ(constant(2), 7);
  EXPECT_EQ(function(1), keys);
  EXPECT_EQ(constant(3), 1);
}

TEST_F(StartupFiles, TheTextAfterAConstantOrFunctionDescribesIt) {
  write_file(home_ + "/.abacorrc",
             "c3 3.14159   pi, more or less  \r\n"
             "c4 2.54\n"                    // no text: the built-in description goes too
             "c5 abc       not a number\n"  // no entry: the description stays
             "c6 12km      kilometres\n"    // the text right after the number
             "f2 x2=\tdoubles the display\n"
             "f3 \\s\n"
             "f4  \n"  // no word: nothing changes
             "r1 5         registers have no description\n");
  copy_text(calc.user_functions[4].description, "kept");
  read_startup_file((home_ + "/.abacorrc").c_str());
  EXPECT_STREQ(calc.constants[3].description, "pi, more or less");
  EXPECT_STREQ(calc.constants[4].description, "");
  EXPECT_STREQ(calc.constants[5].description, BUILTIN_DESCRIPTIONS[5]);
  EXPECT_STREQ(calc.constants[6].description, "km      kilometres");
  EXPECT_STREQ(calc.user_functions[2].description, "doubles the display");
  EXPECT_STREQ(calc.user_functions[3].description, "");
  EXPECT_STREQ(calc.user_functions[4].description, "kept");
  EXPECT_EQ(calc.memory_regs[1], 5);
}

TEST_F(StartupFiles, ADescriptionEndsWithTheFirstPieceOfALongLine) {
  // 255-character descriptions: each line is longer than a piece, so each
  // description keeps what the first piece holds, and the rest of the line
  // is a line of its own that is no entry.
  const std::string text(255, 'd');
  write_file(home_ + "/.abacorrc", "c3 3.14 " + text + "\nf2 x2= " + text + "\n");
  copy_text(calc.user_functions[9].description, "stale");
  read_files();
  EXPECT_EQ(constant(3), 3.14);
  EXPECT_EQ(std::string(calc.constants[3].description), text.substr(0, 255 - 8));
  EXPECT_EQ(function(2), "x2=");
  EXPECT_EQ(std::string(calc.user_functions[2].description), text.substr(0, 255 - 7));
  EXPECT_STREQ(calc.user_functions[9].description, "") << "cleared with the keys";
}

TEST_F(StartupFiles, ANulByteEndsTheLineItStandsIn) {
  constexpr char content[] = "c1 5\0c2 7\n\0c4 1\nc3 9\n";
  write_file(home_ + "/.abacorrc", std::string(content, sizeof content - 1));
  read_files();
  EXPECT_EQ(constant(1), 5);
  EXPECT_EQ(constant(2), BUILTIN_CONSTANTS[2]);
  EXPECT_EQ(constant(4), BUILTIN_CONSTANTS[4]);
  EXPECT_EQ(constant(3), 9);
}

TEST_F(StartupFiles, AnEmptyHomeMeansTheRootDirectory) {
  if (geteuid() != 0 || access("/.abacorrc", F_OK) == 0) {
    GTEST_SKIP() << "needs to create /.abacorrc";
  }
  write_file("/.abacorrc", "c8 42\n");
  read_with("", work_);
  unlink("/.abacorrc");
  EXPECT_EQ(constant(8), 42);
}

TEST_F(StartupFiles, AFileNameThatWouldNotFitIsSkippedNotCut) {
  // ".abacorrc" and its slash take 10 characters of the 255.
  const std::string fits = deep_dir(tmp_, 245);
  write_file(fits + "/.abacorrc", "c1 11\n");
  read_with(fits.c_str(), work_);
  EXPECT_EQ(constant(1), 11);

  // One character more: the name cut to fit would be ".abacorr".
  const std::string too_long = fits + "x";
  tmp_.make_dir(too_long.substr(tmp_.path().size() + 1));
  write_file(too_long + "/.abacorr", "c2 22\n");
  write_file(too_long + "/.abacorrc", "c2 23\n");
  write_file(work_ + "/.abacorrc", "c3 33\n");
  read_with(too_long.c_str(), work_);
  EXPECT_EQ(constant(2), BUILTIN_CONSTANTS[2]);
  EXPECT_EQ(constant(3), 33);  // the current directory's file still counts
}

TEST_F(StartupFiles, AHomeOf300CharactersIsPassedOver) {
  const std::string home(300, 'h');
  write_file(work_ + "/.abacorrc", "c3 33\n");
  read_with(("/" + home).c_str(), work_);
  EXPECT_EQ(constant(3), 33);
}

TEST_F(StartupFiles, ACurrentDirectoryLongerThanItsBufferIsPassedOver) {
  write_file(home_ + "/.abacorrc", "c1 11\n");
  // Longer than getcwd's 260 bytes.
  const std::string deep = deep_dir(tmp_, 300);
  write_file(deep + "/.abacorrc", "c2 22\n");
  read_with(home_.c_str(), deep);
  EXPECT_EQ(constant(1), 11);
  EXPECT_EQ(constant(2), BUILTIN_CONSTANTS[2]);

  // Within getcwd's buffer, but too long with the file's name, which cut to
  // fit would be ".aba".
  const std::string near = deep_dir(tmp_, 250);
  write_file(near + "/.abacorrc", "c4 44\n");
  write_file(near + "/.aba", "c4 45\n");
  read_with(home_.c_str(), near);
  EXPECT_EQ(constant(4), BUILTIN_CONSTANTS[4]);
}

TEST_F(StartupFiles, AStartupFileThatIsADirectoryIsPassedOver) {
  tmp_.make_dir("home/.abacorrc");
  write_file(work_ + "/.abacorrc", "c3 33\n");
  read_files();
  EXPECT_EQ(constant(3), 33);
}

TEST(KeyEscapes, Expansion) {
  struct Case {
    const char* field;
    std::string keys;
  };
  const std::vector<Case> cases = {
      {"\\s30", std::string{ctrl('S')} + "30"},
      {"\\c\\d\\e\\f\\g\\h\\l\\m\\n\\r\\t", "\x03\x04\x05\x06\x07\x08\x0c\x0d\x0e\x12\x14"},
      {"1 + 2", "1+2"},    // blanks dropped
      {"\\\\s", "\x13"},   // a second backslash changes nothing
      {"12\\`34", "12"},   // backslash-grave ends the sequence
      {"12\\", "12"},      // a backslash at the end is dropped
      {"\\\xdf", "\x7f"},  // the clr key
      {"\\\x01", "\xa1"},  // below 96 the code wraps round
  };
  for (const Case& c : cases) {
    char out[TEXT_SIZE];
    expand_key_escapes(c.field, out);
    EXPECT_EQ(std::string(out), c.keys) << c.field;
  }
}

TEST(KeyEscapes, ALongFieldEndingInBackslashesStaysInItsBuffer) {
  const std::string field = std::string(251, 'x') + "\\\\\\\\";
  char out[TEXT_SIZE];
  expand_key_escapes(field.c_str(), out);
  EXPECT_EQ(std::string(out), std::string(251, 'x'));

  const std::string full(255, 'y');
  expand_key_escapes(full.c_str(), out);
  EXPECT_EQ(std::string(out), full);
}

// ---- Through the program ----

// The state as the program reports it after the typed keys.
struct Shown {
  std::string display;
  std::string regs;
};

Shown run_as(const std::vector<std::string>& user, const std::string& keys,
             const RunOptions& options) {
  std::vector<std::string> args = user;
  const std::string program = user.empty() ? ABACOR_HEADLESS_PATH : "/usr/bin/setpriv";
  if (!user.empty()) {
    args.push_back(ABACOR_HEADLESS_PATH);
  }
  RunOptions with_keys = options;
  with_keys.input = keys;
  const RunResult r = run_program(program, args, with_keys);
  EXPECT_EQ(r.status, 0) << r.err;
  return {report_field(r.out, "display"), report_field(r.out, "regs")};
}

TEST(StartupFilesInTheProgram, ConstantsRegistersAndFunctionsAreRead) {
  TempDir tmp;
  const std::string home = tmp.make_dir("home");
  write_file(home + "/.abacorrc", "c3 2.5\nr2 42\nf1 7x6=\n");
  const RunOptions options{"", tmp.path(), {"HOME=" + home}};

  EXPECT_EQ(run_as({}, "#3", options).display, "2.50");
  EXPECT_EQ(run_as({},
                   "\x06"
                   "1",
                   options)
                .display,
            "42.00");
  const std::string regs = run_as({}, "", options).regs;
  EXPECT_NE(regs.find("|2   42.00|"), std::string::npos) << regs;
}

// A start-up file that is a FIFO, a device or a directory, or a link to
// one, would keep the program from starting (an open that waits for a
// writer, a read that never ends); it is passed over like a missing file,
// in the home directory and in the current one.  A file of one 100 MB line
// is read only as far as the reader's bound, so it starts as quickly.  The
// time limit only ends a run that hangs.
TEST(StartupFilesInTheProgram, FilesThatAreNoRegularFileArePassedOverAtOnce) {
  TempDir tmp;
  const std::string regular = tmp.make_dir("regular");
  write_file(regular + "/.abacorrc", "c3 33\n");
  struct Case {
    std::string dir;      // holds the odd .abacorrc
    const char* display;  // CON 1 + CON 3 =
  };
  std::vector<Case> cases;
  for (const std::string& name : make_special_files(tmp.path(), ".abacorrc")) {
    cases.push_back({name.substr(0, name.rfind('/')), "34.41"});
  }
  const std::string long_line = tmp.make_dir("long-line");
  write_one_line(long_line + "/.abacorrc", "c1 5 ", std::size_t{100} << 20);
  cases.push_back({long_line, "38.00"});

  for (const Case& c : cases) {
    // The odd file at home, then in the current directory.
    for (const auto& [home, cwd] : {std::pair{c.dir, regular}, std::pair{regular, c.dir}}) {
      SCOPED_TRACE(::testing::Message() << "home " << home << ", current directory " << cwd);
      const RunOptions options{"", cwd, {"HOME=" + home}, 5000};
      EXPECT_EQ(run_as({}, "#1+#3=", options).display, c.display);
    }
  }
}

// Another user, for the cases that root cannot see: a file it may not read,
// and a user without an entry in the user database.
std::vector<std::string> as_user(int uid) {
  const std::string id = std::to_string(uid);
  return {"--reuid=" + id, "--regid=" + id, "--clear-groups"};
}

TEST(StartupFilesInTheProgram, AnUnreadableHomeFileIsPassedOver) {
  TempDir tmp;
  const std::string home = tmp.make_dir("home");
  write_file(home + "/.abacorrc", "c3 2.5\n");
  chmod((home + "/.abacorrc").c_str(), 0);
  write_file(tmp / ".abacorrc", "c4 1.5\n");
  const std::vector<std::string> user =
      geteuid() == 0 ? as_user(65534) : std::vector<std::string>{};
  const RunOptions options{"", tmp.path(), {"HOME=" + home}};
  EXPECT_EQ(run_as(user, "#3", options).display, "3.14");
  EXPECT_EQ(run_as(user, "#4", options).display, "1.50");
}

TEST(StartupFilesInTheProgram, NoHomeAndNoUserEntryReadsNeitherFile) {
  if (geteuid() != 0 || getpwuid(54321) != nullptr) {
    GTEST_SKIP() << "needs to run the program as a user without an entry";
  }
  TempDir tmp;
  write_file(tmp / ".abacorrc", "c3 2.5\n");
  const RunOptions options{"", tmp.path(), {"HOME"}};
  EXPECT_EQ(run_as(as_user(54321), "#3", options).display, "3.14");
  // The same file is read once the home directory is known.
  const RunOptions with_home{"", tmp.path(), {"HOME=/nonexistent"}};
  EXPECT_EQ(run_as(as_user(54321), "#3", with_home).display, "2.50");
}

// The kept registers file: only "rD VALUE" lines in the forms its writer
// uses, a finite decimal number or inf, -inf and nan; anything else leaves
// the register as it was, and the last sound line of a register wins.
TEST(KeptFiles, RegisterLinesAreReadOnlyInTheWritersForms) {
  struct Case {
    const char* text;
    bool present;  // register 5 is read
    double value;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"r5 42\n", true, 42},
      {"r5 -0.10000000000000001\n", true, -0.1},
      {"r5 4.9406564584124654e-324", true, 4.9406564584124654e-324},  // no newline at the end
      {"r5 inf\n", true, HUGE_VAL},
      {"r5 -inf\n", true, -HUGE_VAL},
      {"r5 nan\n", true, nan},
      {"r5 1e999\n", false, 0},     // a number too large for a double
      {"r5 infinity\n", false, 0},  // spellings strtod takes but the writer never writes
      {"r5 NaN\n", false, 0},
      {"r5 0x10\n", false, 0},
      {"r5 12abc\n", false, 0},
      {"R5 3\n", false, 0},  // upper case is the start-up files' only
      {"c5 3\nf5 12+\n", false, 0},
      {"r5 4\nr5 oops\n", true, 4},
      {"r5 4\nr5 7\n", true, 7},
      {"r5  4\n", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KeptRegisters read = {};
    parse_kept_registers(c.text, std::strlen(c.text), read);
    EXPECT_EQ(read.present[5], c.present);
    if (c.present && std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(read.values[5]));
    } else if (c.present) {
      EXPECT_EQ(read.values[5], c.value);
    }
    for (std::size_t r = 0; r < read.present.size(); ++r) {
      EXPECT_TRUE(r == 5 || !read.present[r]) << r;
    }
  }
}

// Every register's value is written so that it reads back bit for bit, the
// values that are not finite as their words.
TEST(KeptFiles, EveryRegisterIsWrittenSoThatItReadsBack) {
  const std::array<double, REGISTER_COUNT> values = {
      0.1, -0.0, HUGE_VAL, -HUGE_VAL, std::nan(""), 1e308, 4.9406564584124654e-324, -2.5, 12, 0};
  char text[512];
  const std::size_t length = format_kept_registers(values, text, sizeof text);
  const std::string written(text, length);
  for (const char* line : {"\nr1 -0\n", "\nr2 inf\n", "\nr3 -inf\n", "\nr4 nan\n"}) {
    EXPECT_NE(written.find(line), std::string::npos) << line << " in " << written;
  }
  KeptRegisters read = {};
  parse_kept_registers(text, length, read);
  for (std::size_t r = 0; r < values.size(); ++r) {
    SCOPED_TRACE(r);
    ASSERT_TRUE(read.present[r]);
    EXPECT_TRUE(std::signbit(read.values[r]) == std::signbit(values[r]) || std::isnan(values[r]));
    EXPECT_TRUE(read.values[r] == values[r] ||
                (std::isnan(read.values[r]) && std::isnan(values[r])));
  }
}

// The kept tape file: lines while they are sound, a cut last line dropped,
// and the numbers' place clamped into the line.
TEST(KeptFiles, TapeLinesAreReadWhileTheyAreSound) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"0 4 4.00 +\n0 4 5.00 =\n", {"4.00 +", "5.00 ="}},
      {"0 4 4.00 +\n0 4 5.0", {"4.00 +"}},
      {"0 4 4.00 +\nnonsense\n0 4 5.00 =\n", {"4.00 +"}},
      {"0 4\n", {}},
      {"-1 4 4.00\n", {}},
      {"0 97 4.00\n", {}},  // a number's place beyond any line
      {"0 0  spaced \n", {" spaced "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::array<TapeLine, 8> lines = {};
    const int count = parse_kept_tape(c.text, std::strlen(c.text), lines.data(), 8);
    ASSERT_EQ(count, static_cast<int>(c.lines.size()));
    for (int n = 0; n < count; ++n) {
      EXPECT_EQ(lines[static_cast<std::size_t>(n)].text, c.lines[static_cast<std::size_t>(n)]);
    }
  }
  std::array<TapeLine, 1> one = {};
  ASSERT_EQ(parse_kept_tape("5 90 12.00 +\n", 13, one.data(), 1), 1);
  EXPECT_EQ(one[0].number_start, 5);
  EXPECT_EQ(one[0].number_length, 2);  // what is left of the line after its start
}

}  // namespace
}  // namespace abacor::testing
