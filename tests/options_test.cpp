// The command-line options: what each sets (parsed in this process), and the
// messages and exit statuses (the headless driver run as a child, since it
// shares the option parser and the start-up order with the program).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/startup.h"
#include "tests/subprocess.h"
#include "tests/temp_files.h"

namespace abacor::testing {
namespace {

// Parses the words after a program name, from a fresh start.
void parse(std::vector<std::string> words) {
  copy_text(program_name, "abacor");
  start_iconic = false;
  icon_position = {0, 0};
  icon_position_given = false;
  ignored_i_option = false;
  window_position = {0, 0};
  window_position_given = false;
  words.insert(words.begin(), "abacor");
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& w : words) {
    argv.push_back(w.data());
  }
  argv.push_back(nullptr);
  parse_options(static_cast<int>(words.size()), argv.data());
}

TEST(ParseOptions, DefaultsWithoutWords) {
  copy_text(display_name, "old");
  copy_text(geometry, "old");
  calc.accuracy = 7;
  parse({});
  EXPECT_STREQ(help_file_name, DEFAULT_HELP_FILE);
  EXPECT_STREQ(display_name, "");
  EXPECT_STREQ(geometry, "");
  EXPECT_EQ(calc.accuracy, DEFAULT_ACCURACY);
  EXPECT_FALSE(start_iconic);
}

TEST(ParseOptions, TextOptionsTakeTheNextWord) {
  parse({"-d", "host:1", "-g", "+10+20", "-h", "/tmp/my.help"});
  EXPECT_STREQ(display_name, "host:1");
  EXPECT_STREQ(geometry, "+10+20");
  EXPECT_STREQ(help_file_name, "/tmp/my.help");
}

TEST(ParseOptions, GeometryFromTheRightAndBottomEdges) {
  parse({"-g", "-0-0", "-a", "4"});
  EXPECT_STREQ(geometry, "-0-0");
  EXPECT_EQ(calc.accuracy, 4);  // the geometry word was consumed, not rescanned
}

TEST(ParseOptions, OnlyTheSecondCharacterChoosesTheOption) {
  parse({"-help", "file", "-display", "d:0", "-a3", "7"});
  EXPECT_STREQ(help_file_name, "file");
  EXPECT_STREQ(display_name, "d:0");
  EXPECT_EQ(calc.accuracy, 7);
}

TEST(ParseOptions, AccuracyIsTheLeadingDecimalNumber) {
  struct Case {
    const char* word;
    int accuracy;
  };
  const Case cases[] = {{"5", 5},  {"0", 0},  {"9", 9}, {"x", 0}, {"4x", 4},
                        {" 3", 3}, {"+6", 6}, {"", 0},  {"07", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    parse({"-a", c.word});
    EXPECT_EQ(calc.accuracy, c.accuracy);
  }
}

TEST(ParseOptions, WordsWithoutADashAreSkippedAndTheLastOccurrenceWins) {
  parse({"stray", "-a", "3", "", "words", "-a", "4", "-d", "a", "-d", "b"});
  EXPECT_EQ(calc.accuracy, 4);
  EXPECT_STREQ(display_name, "b");
}

TEST(ParseOptions, WindowSubOptions) {
  parse({"-Wi", "-WP", "10", "20", "-Wp", "3x", " -4", "-i"});
  EXPECT_TRUE(start_iconic);
  EXPECT_TRUE(icon_position_given);
  EXPECT_EQ(icon_position.x, 10);
  EXPECT_EQ(icon_position.y, 20);
  EXPECT_TRUE(window_position_given);
  EXPECT_EQ(window_position.x, 3);
  EXPECT_EQ(window_position.y, -4);
  EXPECT_TRUE(ignored_i_option);
}

TEST(ParseOptions, SkippedWordsAreNotExamined) {
  struct Case {
    std::vector<std::string> words;
    int accuracy;
  };
  const Case cases[] = {
      {{"-WI", "-a", "5"}, 2},  // "-a" skipped, then "5" is a stray word
      {{"-WI", "-a", "-a", "5"}, 5},
      {{"-Ws", "-a", "-a", "-a", "6"}, 6},
      {{"-Wb", "-a", "-a", "-a", "-a", "7"}, 7},
      {{"-Wf", "-a", "-a", "-a", "-a", "8"}, 8},
      {{"-WH", "-Wg", "-Wn", "-a", "1"}, 1},
      {{"-a", "3", "-Ws", "x"}, 3},  // fewer words than skipped: the scan ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0]);
    parse(c.words);
    EXPECT_EQ(calc.accuracy, c.accuracy);
  }
}

TEST(ParseOptions, OverLongWordsAreCutTo255Characters) {
  const std::string long_word(300, 'd');
  parse({"-d", long_word, "-g", long_word, "-h", long_word});
  EXPECT_EQ(std::string(display_name), long_word.substr(0, 255));
  EXPECT_EQ(std::string(geometry), long_word.substr(0, 255));
  EXPECT_EQ(std::string(help_file_name), long_word.substr(0, 255));
  // The cut help file name is marked, so that it is not looked for.
  EXPECT_TRUE(help_file_name_cut);
  parse({"-h", long_word.substr(0, 255)});
  EXPECT_FALSE(help_file_name_cut);
  parse({"-h", long_word, "-h", "abacor.help"});
  EXPECT_FALSE(help_file_name_cut);
  // A number is read from the first 255 characters only.
  parse({"-a", std::string(255, ' ') + "5"});
  EXPECT_EQ(calc.accuracy, 0);
}

// The headless driver, quiet about the help and start-up files: the help
// file is the repository's, and no start-up file is found.
class OptionMessages : public ::testing::Test {
 protected:
  RunResult run(const std::vector<std::string>& words) {
    std::vector<std::string> args = {"-h", ABACOR_SOURCE_DIR "/abacor.help"};
    args.insert(args.end(), words.begin(), words.end());
    return run_headless(args, "", {"", dir_.path(), {"HOME=" + dir_.path()}});
  }

  TempDir dir_;
};

const std::string PROGRAM = ABACOR_HEADLESS_PATH;
const std::string USAGE = "Usage: " + PROGRAM +
                          ": [-d display] [-g geometry] [-h helpfile] [-i] [-v] [-Wi] "
                          "[-Wp x y] [-WP x y]\n";

std::string missing(const std::string& requirement) {
  return PROGRAM + ": " + requirement + " as next argument.\n";
}

struct MessageCase {
  std::vector<std::string> words;
  std::string message;  // standard error, exactly
  int status;
  std::string accuracy;  // the report's accuracy; "<missing>" when no report
};

TEST_F(OptionMessages, MessagesAndExitStatuses) {
  const std::string range = PROGRAM + ": accuracy should be in the range 0-9\n";
  const std::string version = PROGRAM + " version 2.4.13\n";
  const MessageCase cases[] = {
      {{"-a", "12"}, range, 0, "2"},
      {{"-a", " -5"}, range, 0, "2"},
      {{"-a", "99999999999"}, range, 0, "2"},
      {{"-a", "4294967301"}, range, 0, "2"},  // 2^32 + 5 does not wrap round to 5
      {{"-a", "x"}, "", 0, "0"},
      {{"-a", "9"}, "", 0, "9"},
      {{"-a"}, missing("-a needs accuracy value"), 1, "<missing>"},
      {{"-a", "-5"}, missing("-a needs accuracy value"), 1, "<missing>"},
      {{"-d"}, missing("-d needs display information"), 1, "<missing>"},
      {{"-g"}, missing("-g needs geometry information"), 1, "<missing>"},
      {{"-h"}, missing("-h needs helpfile name"), 1, "<missing>"},
      {{"-help"}, missing("-h needs helpfile name"), 1, "<missing>"},
      {{"-g", "-x"}, missing("-g needs geometry information"), 1, "<missing>"},
      {{"-g", "-"}, missing("-g needs geometry information"), 1, "<missing>"},
      {{"-g", "-1-1"}, "", 0, "2"},  // a position from the right and bottom edges
      {{"-Wp"}, missing("-Wp needs x coordinate"), 1, "<missing>"},
      {{"-Wp", "10"}, missing("-Wp needs y coordinate"), 1, "<missing>"},
      {{"-WP", "1"}, missing("-WP needs y coordinate"), 1, "<missing>"},
      {{"-WP", "-1", "2"}, missing("-WP needs x coordinate"), 1, "<missing>"},
      {{"-Wp", "10", "20", "-WP", "1", "2"}, "", 0, "2"},
      {{"-Ws", "one"}, "", 0, "2"},
      {{"-Wb", "-x", "-y", "-z"}, "", 0, "2"},
      {{"-Wz"}, PROGRAM + ": -Wz unknown argument\n", 0, "2"},
      {{"-Wzap"}, PROGRAM + ": -Wz unknown argument\n", 0, "2"},
      {{"-W"}, PROGRAM + ": -W unknown argument\n", 0, "2"},
      {{"-x"}, USAGE, 0, "<missing>"},
      {{"--"}, USAGE, 0, "<missing>"},
      {{"-"}, USAGE, 0, "<missing>"},
      {{"-a", "5", "-q"}, USAGE, 0, "<missing>"},
      {{"-v"}, version, 0, "2"},
      {{"-v", "-v"}, version + version, 0, "2"},
      {{"-v", "-x"}, version + USAGE, 0, "<missing>"},
      {{"-a", "12", "-a", "4"}, range, 0, "4"},
      {{"-i", "stray"}, "", 0, "2"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const RunResult r = run(c.words);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(report_field(r.out, "accuracy"), c.accuracy);
    if (c.accuracy == "<missing>") {
      EXPECT_EQ(r.out, "") << "the process ends before the calculator starts";
    }
  }
}

TEST_F(OptionMessages, AccuracyShapesTheFirstDisplay) {
  EXPECT_EQ(report_field(run({"-a", "5"}).out, "display"), "0.00000");
  EXPECT_EQ(report_field(run({"-a", "0"}).out, "display"), "0.");
  EXPECT_EQ(report_field(run({}).out, "display"), "0.00");
}

TEST_F(OptionMessages, HelpWordNamesTheHelpFile) {
  const RunResult r = run({"-help", "/nonexistent/x.help"});
  EXPECT_EQ(r.err, PROGRAM + ": Help file: /nonexistent/x.help not found\r\n");
  EXPECT_EQ(r.status, 0);
  // An over-long name is cut to 255 characters, never overrun, and the cut
  // name, which names another file, is not opened: here it is a help file.
  const std::string dir = dir_.make_dir(std::string(200, 'd'));
  const std::string cut_name = dir + "/" + std::string(254 - dir.size(), 'h');
  ASSERT_EQ(cut_name.size(), 255u);
  write_file(cut_name, "_abacor.help_\n");
  const std::string long_name = cut_name + std::string(45, 'h');
  const RunResult cut = run({"-h", long_name});
  EXPECT_EQ(cut.err, PROGRAM + ": Help file: " + cut_name + " not found\r\n");
  EXPECT_EQ(cut.status, 0);
  // A name of 255 characters fits, and is found.
  EXPECT_EQ(run({"-h", cut_name}).err, "");
}

}  // namespace
}  // namespace abacor::testing
