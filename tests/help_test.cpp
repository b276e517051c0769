// Help: finding the help file, the help screen as the recording layer sees
// it, the KEYS button, and the repository's own help file.
//
// A help screen is checked as the texts drawn after the window was last
// cleared: each line at x 5 in the "fixed" font in black, at y 15, 30, ...,
// and the prompt 25 below the place of a further line.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "display/display.h"
#include "engine/calc.h"
#include "startup/startup.h"
#include "tests/drawing_calls.h"
#include "tests/fixture.h"
#include "tests/recording_window.h"
#include "tests/subprocess.h"
#include "tests/temp_files.h"
#include "x11/window.h"

namespace abacor::testing {
namespace {

constexpr const char* PROMPT = "Click LEFT or press any valid key.";

Text help_text(const std::string& text, int y) {
  return {text.substr(0, recording::CALL_TEXT_SIZE - 1), 5, y, WIN_MAIN, FONT_NORMAL, 13};
}

// The screen a section of these lines makes.
std::vector<Text> section_screen(const std::vector<std::string>& lines) {
  std::vector<Text> texts;
  int y = 15;
  for (const std::string& line : lines) {
    texts.push_back(help_text(line, y));
    y += 15;
  }
  texts.push_back(help_text(PROMPT, y + 25));
  return texts;
}

// The screen of a message drawn instead of a section.
std::vector<Text> message_screen(const std::string& message, int y = 15) {
  return {help_text(message, y), help_text(PROMPT, y + 25)};
}

std::vector<recording::Call> clears() { return recorded_calls(recording::CALL_CLEAR_WINDOW); }

std::vector<int> clear_colours() {
  std::vector<int> colours;
  for (const recording::Call& c : clears()) {
    EXPECT_EQ(c.window, WIN_MAIN);
    colours.push_back(c.colour);
  }
  return colours;
}

// The texts drawn since the main window was last cleared.
std::vector<Text> screen() {
  std::vector<Text> texts;
  for (const recording::Call& c : recorded_calls()) {
    if (c.kind == recording::CALL_CLEAR_WINDOW) {
      texts.clear();
    } else if (is_text(c)) {
      texts.push_back(as_text(c));
    }
  }
  return texts;
}

int last_cursor() {
  const auto cursors = recorded_calls(recording::CALL_SET_CURSOR);
  return cursors.empty() ? -1 : cursors.back().value;
}

void close_help_file() {
  if (help_file != nullptr) {
    std::fclose(help_file);
    help_file = nullptr;
  }
}

class HelpScreen : public CalculatorTest {
 protected:
  void SetUp() override {
    CalculatorTest::SetUp();
    copy_text(program_name, "abacor");
  }
  void TearDown() override { close_help_file(); }

  // Opens a help file of this content as start-up would.
  void open_help(const std::string& content) {
    write_file(tmp_ / "abacor.help", content);
    locate(tmp_ / "abacor.help");
  }
  void locate(const std::string& name, bool name_cut = false) {
    close_help_file();
    locate_help_file(name.c_str(), name_cut);
  }
  // Help as it is after it was shown and dismissed once: ? waits.
  void open_shown_help(const std::string& content) {
    open_help(content);
    calc.help_state = 2;
  }
  // Asks for the help of the button with this key.
  void ask(const char* keys) {
    type_keys("?");
    recording::clear_calls();
    type_keys(keys);
  }

  TempDir tmp_;
};

const std::string MARKER = "_abacor.help_\n";

TEST_F(HelpScreen, TheFirstRequestShowsTheHelpButtonsSectionAtOnce) {
  open_help(MARKER + "_SIN _\nsine\n_?   _\nline one\nline two\n_\n");
  ASSERT_EQ(calc.help_state, 1);
  type_keys("?");
  EXPECT_EQ(screen(), section_screen({"line one", "line two"}));
  EXPECT_EQ(clear_colours(), (std::vector<int>{0, 5}));  // then the ? button's colour
  EXPECT_EQ(calc.pending_key, '?');
  EXPECT_EQ(calc.pending_mode, '?');
  EXPECT_EQ(last_cursor(), CURSOR_HELP);
}

TEST_F(HelpScreen, AKeyClosesTheTextAndLaterRequestsWait) {
  open_help(MARKER + "_SIN _\nsine\n_?   _\nintro\n");
  type_keys("5?");
  recording::clear_calls();
  type_keys("7");
  EXPECT_EQ(calc.pending_key, 0);
  EXPECT_EQ(calc.help_state, 2);
  EXPECT_EQ(calc.display_value, 5.0);                // the 7 only closed the text
  EXPECT_EQ(clear_colours(), std::vector<int>{10});  // the calculator redrawn
  EXPECT_EQ(last_cursor(), CURSOR_NORMAL);

  recording::clear_calls();
  type_keys("?");
  EXPECT_TRUE(clears().empty());
  EXPECT_EQ(calc.pending_mode, '=');
  EXPECT_EQ(last_cursor(), CURSOR_HELP);
  const char sin_key[] = {ctrl('S'), '\0'};
  type_keys(sin_key);
  EXPECT_EQ(screen(), section_screen({"sine"}));
  EXPECT_EQ(clear_colours(), (std::vector<int>{0, 4}));
  EXPECT_EQ(calc.display_value, 5.0);  // explained, not carried out
}

TEST_F(HelpScreen, ARepaintWhileTheTextIsShownDrawsItAgain) {
  open_shown_help(MARKER + "_SIN _\nsine\nmore\n");
  const char sin_key[] = {ctrl('S'), '\0'};
  ask(sin_key);
  const std::vector<Text> shown = screen();
  ASSERT_EQ(shown, section_screen({"sine", "more"}));
  recording::clear_calls();
  handle_event(EV_REPAINT);
  EXPECT_EQ(screen(), shown);
  EXPECT_EQ(clear_colours(), (std::vector<int>{0, 4}));
  EXPECT_EQ(calc.pending_mode, '?');
  // The next key still only closes it.
  type_keys("5");
  EXPECT_EQ(calc.pending_key, 0);
  EXPECT_STREQ(shown_display(), "0.00");
  // So for the message of a missing file.
  reset_calculator();
  locate("/nonexistent/abacor.help");
  type_keys("?");
  recording::clear_calls();
  handle_event(EV_REPAINT);
  EXPECT_EQ(screen(), message_screen("No help file found.", 20));
}

TEST_F(HelpScreen, AClickAnywhereClosesTheText) {
  open_shown_help(MARKER + "_SIN _\nsine\n");
  const char sin_key[] = {ctrl('S'), '\0'};
  ask(sin_key);
  ASSERT_EQ(calc.pending_mode, '?');
  // Below the last row of buttons: no button is there.
  pointer_x = 300;
  pointer_y = 384;
  handle_event(EV_MIDDLE_DOWN);
  handle_event(EV_MIDDLE_UP);
  EXPECT_EQ(calc.pending_key, 0);
  EXPECT_EQ(calc.help_state, 3);
  EXPECT_EQ(last_cursor(), CURSOR_NORMAL);
}

TEST_F(HelpScreen, MonochromeClearsToWhite) {
  reset_calculator(DEFAULT_ACCURACY, false);
  open_help(MARKER + "_?   _\nintro\n");
  type_keys("?");
  EXPECT_EQ(clear_colours(), (std::vector<int>{0, 0}));
  EXPECT_EQ(screen(), section_screen({"intro"}));
}

TEST_F(HelpScreen, WithoutAHelpFileEveryRequestShowsTheMessageAtOnce) {
  ::testing::internal::CaptureStderr();
  locate("/nonexistent/abacor.help");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "abacor: Help file: /nonexistent/abacor.help not found\r\n");
  ASSERT_EQ(calc.help_state, 0);
  for (int request = 0; request < 2; ++request) {
    recording::clear_calls();
    type_keys("?");
    EXPECT_EQ(screen(), message_screen("No help file found.", 20));
    EXPECT_EQ(clear_colours(), std::vector<int>{0});
    type_keys("1");
    EXPECT_EQ(calc.pending_key, 0);
    EXPECT_EQ(calc.help_state, 0);
  }
}

TEST_F(HelpScreen, FilesThatGiveAMessageInsteadOfASection) {
  struct Case {
    std::string content;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"", "Invalid help file given."},
      {"_abacor.help\n_SIN _\nsine\n", "Invalid help file given."},
      {"_abacor.help_", "Invalid help file given."},  // the marker needs its newline
      {" _abacor.help_\n_SIN _\nsine\n", "Invalid help file given."},
      {MARKER + "_SIN_\nsine\n", "No help for this item."},  // header without its blank
      {MARKER + "_COS _\ncosine\n", "No help for this item."},
      {MARKER, "No help for this item."},
  };
  const char sin_key[] = {ctrl('S'), '\0'};
  for (const Case& c : cases) {
    reset_calculator();
    open_shown_help(c.content);
    ask(sin_key);
    EXPECT_EQ(screen(), message_screen(c.message)) << c.content;
    EXPECT_EQ(calc.pending_mode, '?');
    type_keys("1");
    EXPECT_EQ(calc.pending_key, 0) << c.content;
  }
}

TEST_F(HelpScreen, SectionsEndAtAnUnderscoreLineOrTheEndOfTheFile) {
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {MARKER + "_SIN _\na\nb\nc", {"a", "b", "c"}},  // no closing line
      {MARKER + "_SIN _\na\n_\nafter\n", {"a"}},      // a lone underscore
      {MARKER + "_SIN _\na\n_unknown\nb\n", {"a"}},
      {MARKER + "before\n_SIN _\n\nb\n_COS _\nc\n", {"", "b"}},  // an empty line counts
      {MARKER + "_SIN _\n_COS _\nc\n", {}},                      // an empty section
      {MARKER + "_SIN _\nfirst\n_SIN _\nsecond\n", {"first"}},   // the first one counts
  };
  const char sin_key[] = {ctrl('S'), '\0'};
  for (const Case& c : cases) {
    reset_calculator();
    open_shown_help(c.content);
    ask(sin_key);
    EXPECT_EQ(screen(), section_screen(c.lines)) << c.content;
  }
}

TEST_F(HelpScreen, LongLinesShowTheirStartAndNeverPassForAHeader) {
  // The 255th character ends the first piece of the line; what follows in
  // that line, here a header, is part of the long line.
  const std::string long_line = std::string(255, 'x') + "_SIN _";
  open_shown_help(MARKER + "_COS _\n" + long_line + "\ncos text\n" + std::string(300, 'y') +
                  "\n_SIN _\nsin text\n");
  const char cos_key[] = {ctrl('C'), '\0'};
  ask(cos_key);
  EXPECT_EQ(screen(), section_screen({long_line, "cos text", std::string(300, 'y')}));
  type_keys("1");

  calc.help_state = 2;
  const char sin_key[] = {ctrl('S'), '\0'};
  ask(sin_key);
  EXPECT_EQ(screen(), section_screen({"sin text"}));
}

TEST_F(HelpScreen, ANulByteEndsTheTextOfItsLine) {
  constexpr char section[] = "_SIN _\nab\0cd\nef\n";
  open_shown_help(MARKER + std::string(section, sizeof section - 1));
  const char sin_key[] = {ctrl('S'), '\0'};
  ask(sin_key);
  EXPECT_EQ(screen(), section_screen({"ab", "ef"}));
}

TEST_F(HelpScreen, AHelpFileThatIsNoRegularFileIsNotFound) {
  // A directory, and a link to a device that reads as empty.
  const std::string link = tmp_ / "null.help";
  std::filesystem::create_symlink("/dev/null", link);
  for (const std::string& name : {tmp_.make_dir("abacor.help"), link}) {
    reset_calculator();
    ::testing::internal::CaptureStderr();
    locate(name);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "abacor: Help file: " + name + " not found\r\n");
    EXPECT_EQ(help_file, nullptr) << name;
    EXPECT_EQ(calc.help_state, HELP_NO_FILE) << name;
    type_keys("?");
    EXPECT_EQ(screen(), message_screen("No help file found.", 20)) << name;
  }
}

TEST_F(HelpScreen, AHugeLineIsReadOnlyAsFarAsTheBound) {
  // A line of 100 MB after the marker: the search for a header reads it
  // through to its end, which the bound stops long before.
  write_one_line(tmp_ / "abacor.help", MARKER, std::size_t{100} << 20);
  locate(tmp_ / "abacor.help");
  ASSERT_NE(help_file, nullptr);
  type_keys("?");
  EXPECT_EQ(screen(), message_screen("No help for this item."));
  EXPECT_LE(std::ftell(help_file), static_cast<long>(MAX_FILE_PIECES) * 255);
  // A first line of 100 MB is no marker.
  reset_calculator();
  write_one_line(tmp_ / "abacor.help", "", std::size_t{100} << 20);
  locate(tmp_ / "abacor.help");
  calc.help_state = 2;
  ask("1");
  EXPECT_EQ(screen(), message_screen("Invalid help file given."));
}

TEST_F(HelpScreen, AliasesShowTheSectionOfTheirButton) {
  open_shown_help(MARKER + "_X   _\ntimes\n_=   _\nequals\n_QUIT_\nquit\n_    _\nredraw\n");
  struct Case {
    char key;
    const char* line;
  };
  for (const Case c : {Case{'X', "times"}, Case{'*', "times"}, Case{KEY_RETURN, "equals"},
                       Case{'Q', "quit"}, Case{ctrl('L'), "redraw"}}) {
    const char key[] = {c.key, '\0'};
    ask(key);
    EXPECT_EQ(screen(), section_screen({c.line})) << int{c.key};
    type_keys("1");
  }
}

TEST_F(HelpScreen, HelpWorksInTheErrorState) {
  open_shown_help(MARKER + "_=   _\nequals\n");
  type_keys("5/0=");
  ASSERT_TRUE(calc.error_state);
  type_keys("?");
  EXPECT_EQ(calc.pending_key, '?');
  recording::clear_calls();
  type_keys("=");
  EXPECT_EQ(screen(), section_screen({"equals"}));
  type_keys("3");
  EXPECT_EQ(calc.pending_key, 0);
  EXPECT_EQ(calc.display_value, 0.0);
}

// Whether the faces drawn since the calls were last cleared include one
// that begins with caption.
bool face_drawn(const std::string& caption) {
  const auto texts = recorded_texts();
  return std::any_of(texts.begin(), texts.end(),
                     [&](const Text& t) { return t.text.rfind(caption, 0) == 0; });
}

TEST_F(HelpScreen, KeysShowsTheKeyCharactersAndBack) {
  type_keys("K");
  EXPECT_TRUE(calc.show_key_captions);
  EXPECT_EQ(clear_colours(), std::vector<int>{10});
  EXPECT_TRUE(face_drawn("^s"));
  EXPECT_FALSE(face_drawn("SIN"));

  recording::clear_calls();
  type_keys("K");
  EXPECT_FALSE(calc.show_key_captions);
  EXPECT_EQ(clear_colours(), std::vector<int>{10});
  EXPECT_TRUE(face_drawn("SIN"));
  EXPECT_FALSE(face_drawn("^s"));
}

// ---- Finding the help file ----

class HelpFileSearch : public HelpScreen {
 protected:
  void SetUp() override {
    HelpScreen::SetUp();
    first_ = tmp_.make_dir("first");
    second_ = tmp_.make_dir("second");
    write_file(second_ + "/abacor.help", MARKER + "_?   _\nfrom the second folder\n");
  }
  // Locates name with this PATH from an empty folder and tells what was
  // written on standard error.
  std::string locate_along(const char* path, const std::string& name, bool name_cut = false) {
    ScopedEnv env("PATH", path);
    ScopedCwd in(tmp_.make_dir("empty"));
    ::testing::internal::CaptureStderr();
    locate(name, name_cut);
    return ::testing::internal::GetCapturedStderr();
  }
  bool found_second() {
    if (calc.help_state != 1) {
      return false;
    }
    type_keys("?");
    return screen() == section_screen({"from the second folder"});
  }
  std::string first_;
  std::string second_;
};

TEST_F(HelpFileSearch, TheFileOnlyInTheSecondEntryIsFound) {
  const std::string path = first_ + ":" + second_;
  EXPECT_EQ(locate_along(path.c_str(), "abacor.help"), "");
  EXPECT_TRUE(found_second());
}

TEST_F(HelpFileSearch, AnEmptyEntryIsTheRootDirectory) {
  // The name relative to the root: an empty entry puts a "/" before it.
  const std::string name = second_.substr(1) + "/abacor.help";
  for (const char* path : {"/nonexistent::/nonexistent2", "/nonexistent:", ":"}) {
    EXPECT_EQ(locate_along(path, name), "") << path;
    EXPECT_TRUE(found_second()) << path;
    type_keys("1");
    calc.help_state = 1;
  }
}

TEST_F(HelpFileSearch, AnEntryTooLongForTheNameIsSkipped) {
  const std::string path = "/" + std::string(299, 'p') + ":" + second_;
  EXPECT_EQ(locate_along(path.c_str(), "abacor.help"), "");
  EXPECT_TRUE(found_second());
}

TEST_F(HelpFileSearch, WhatIsNoRegularFileEarlierInPathDoesNotHideTheFile) {
  tmp_.make_dir("first/abacor.help");
  const std::string third = tmp_.make_dir("third");
  std::filesystem::create_symlink("/dev/null", third + "/abacor.help");
  const std::string path = first_ + ":" + third + ":" + second_;
  EXPECT_EQ(locate_along(path.c_str(), "abacor.help"), "");
  EXPECT_TRUE(found_second());
  // With nothing else along PATH, they are not found.
  const std::string without = first_ + ":" + third;
  EXPECT_EQ(locate_along(without.c_str(), "abacor.help"),
            "abacor: Help file: abacor.help not found\r\n");
  EXPECT_EQ(calc.help_state, HELP_NO_FILE);
}

TEST_F(HelpFileSearch, ANameCutToFitItsBufferIsNotLookedFor) {
  // The cut name is a real help file; the whole name would be another.
  const std::string cut = second_ + "/abacor.help";
  EXPECT_EQ(locate_along(second_.c_str(), cut), "");
  EXPECT_EQ(locate_along(second_.c_str(), cut, true),
            "abacor: Help file: " + cut + " not found\r\n");
  EXPECT_EQ(help_file, nullptr);
  EXPECT_EQ(calc.help_state, HELP_NO_FILE);
}

TEST_F(HelpFileSearch, ANameBeginningWithASlashIsNotSearched) {
  // Along PATH the name would be found as second_ + "/" + the name.
  tmp_.make_dir("second/sub");
  write_file(second_ + "/sub/abacor.help", MARKER);
  EXPECT_EQ(locate_along(second_.c_str(), "/sub/abacor.help"),
            "abacor: Help file: /sub/abacor.help not found\r\n");
  EXPECT_EQ(calc.help_state, 0);
  EXPECT_EQ(help_file, nullptr);
}

TEST_F(HelpFileSearch, WithoutPathOnlyTheNameItselfIsTried) {
  EXPECT_EQ(locate_along(nullptr, "abacor.help"), "abacor: Help file: abacor.help not found\r\n");
  EXPECT_EQ(calc.help_state, 0);
  // The name as given, relative to the working directory, comes first.
  ScopedEnv env("PATH", nullptr);
  ScopedCwd in(second_);
  locate("abacor.help");
  EXPECT_TRUE(found_second());
}

// ---- Through the program ----

TEST(HelpInTheProgram, AMissingHelpFileIsReportedAndTheCalculatorStarts) {
  // ? shows "No help file found." at once; the 7 only closes it.
  const RunResult r = run_headless({"-h", "/nonexistent/abacor.help"}, "?71+2=");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, std::string(ABACOR_HEADLESS_PATH) +
                       ": Help file: /nonexistent/abacor.help not found\r\n");
  EXPECT_EQ(report_field(r.out, "display"), "3.00");
}

TEST(HelpInTheProgram, TheHelpFileIsFoundByNameOrAlongPath) {
  TempDir tmp;
  const std::string dir = tmp.make_dir("help");
  write_file(dir + "/abacor.help", MARKER + "_?   _\nintro\n");
  const RunOptions along_path{"", tmp.make_dir("elsewhere"), {"PATH=/nonexistent:" + dir}};
  for (const auto& [name, options] : std::vector<std::pair<std::string, RunOptions>>{
           {dir + "/abacor.help", {}}, {"abacor.help", along_path}}) {
    const RunResult r = run_headless({"-h", name}, "?12+3=", options);
    EXPECT_EQ(r.err, "") << name;
    EXPECT_EQ(report_field(r.out, "display"), "5.00") << name;
  }
}

// A help file that is a FIFO, a device or a directory, or a link to one, is
// not found: its open does not wait for a writer and ? does not read for
// ever.  Along PATH the search goes on past it.  The time limit only ends a
// run that hangs.
TEST(HelpInTheProgram, FilesThatAreNoRegularFileAreNotFoundAndTheStartGoesOn) {
  TempDir tmp;
  const std::string good = tmp.make_dir("good");
  write_file(good + "/abacor.help", MARKER + "_?   _\nintro\n");
  const std::string work = tmp.make_dir("work");
  for (const std::string& name : make_special_files(tmp.path(), "abacor.help")) {
    SCOPED_TRACE(name);
    const RunResult direct = run_headless({"-h", name}, "?12+3=", {"", work, {}, 5000});
    EXPECT_EQ(direct.err,
              std::string(ABACOR_HEADLESS_PATH) + ": Help file: " + name + " not found\r\n");
    EXPECT_EQ(report_field(direct.out, "display"), "5.00");
    const std::string dir = name.substr(0, name.rfind('/'));
    std::string path = "PATH=";
    path.append(dir).append(":").append(good);
    const RunResult along = run_headless({"-h", "abacor.help"}, "?12+3=", {"", work, {path}, 5000});
    EXPECT_EQ(along.err, "");
    EXPECT_EQ(report_field(along.out, "display"), "5.00");
  }
  // A regular file whose marker line is followed by one line of 100 MB is
  // found, and ? reads it only as far as the bound: ? shows its own help at
  // once and 1 closes it; ? 1 asks for the help of 1, which is not found in
  // the long line, and 7 closes that.
  write_one_line(tmp / "long.help", MARKER, std::size_t{100} << 20);
  const RunResult long_line =
      run_headless({"-h", tmp / "long.help"}, "?1?172+3=", {"", work, {}, 5000});
  EXPECT_EQ(long_line.err, "");
  EXPECT_EQ(report_field(long_line.out, "display"), "5.00");
}

// ---- The repository's help file ----

struct Section {
  int count = 0;                   // headers with this label
  std::vector<std::string> lines;  // the text of the first one
};

// The repository's help file, by label, with every header line seen.
std::map<std::string, Section> repository_sections(std::vector<std::string>& headers) {
  std::ifstream in(std::string(ABACOR_SOURCE_DIR) + "/abacor.help");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line + "\n", HELP_MARKER);
  std::map<std::string, Section> sections;
  Section* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '_') {
      headers.push_back(line);
      current = nullptr;
      if (line.size() == 6 && line.back() == '_') {
        current = &sections[line.substr(1, 4)];
        if (++current->count > 1) {
          current = nullptr;
        }
      }
    } else if (current != nullptr) {
      current->lines.push_back(line);
    }
  }
  return sections;
}

// Every label a button can show: the table's, with the FIX/SCI button's
// label in both of its forms.
std::vector<std::string> every_label() {
  std::vector<std::string> labels;
  labels.reserve(button_table.size() + 1);
  for (const ButtonDef& b : button_table) {
    labels.emplace_back(b.label);
  }
  labels.emplace_back(std::string(fix_sci_label) == "SCI " ? "FIX " : "SCI ");
  return labels;
}

TEST(HelpFileContent, EveryLabelHasExactlyOneSectionThatFitsTheWindow) {
  std::vector<std::string> headers;
  const auto sections = repository_sections(headers);
  for (const std::string& label : every_label()) {
    const auto found = sections.find(label);
    ASSERT_NE(found, sections.end()) << "no section for \"" << label << "\"";
    const Section& s = found->second;
    EXPECT_EQ(s.count, 1) << "\"" << label << "\"";
    // 22 lines put the prompt at 370, above the window's bottom at 387;
    // 50 characters of 6 pixels fit between the margins of 309 pixels.
    EXPECT_LE(s.lines.size(), 22u) << "\"" << label << "\"";
    EXPECT_FALSE(s.lines.empty()) << "\"" << label << "\"";
    for (const std::string& line : s.lines) {
      EXPECT_LE(line.size(), 50u) << "\"" << label << "\": " << line;
      EXPECT_EQ(line.find('\t'), std::string::npos) << "\"" << label << "\": " << line;
    }
  }
  // Nothing else: each header names a label, and a lone underscore may
  // close the file.
  const std::vector<std::string> labels = every_label();
  for (const std::string& header : headers) {
    const bool label_header =
        header.size() == 6 &&
        std::find(labels.begin(), labels.end(), header.substr(1, 4)) != labels.end() &&
        header.back() == '_';
    EXPECT_TRUE(label_header || header == "_") << header;
  }
}

// The key of each button as its section's last line names it: the
// character itself, or the key's name with the caption KEYS draws for it.
TEST_F(CalculatorTest, EverySectionEndsWithItsButtonsKey) {
  std::vector<std::string> headers;
  const auto sections = repository_sections(headers);
  calc.show_key_captions = true;
  for (int i = 0; i < SCREEN_BUTTONS; ++i) {
    const ButtonDef& b = button_table[static_cast<std::size_t>(i)];
    const std::string caption = button_caption(i);
    std::string key;
    if (b.key == KEY_DEL) {
      key = "Delete";
    } else if (b.key == KEY_BACKSPACE) {
      key = "BackSpace";
    } else if (b.key > 0 && b.key < ' ') {
      key = std::string("Ctrl-") + static_cast<char>(b.key + '@');
    }
    const std::string expected =
        key.empty() ? std::string("Key: ") + b.key
                    : "Key: " + key + " (KEYS shows " + caption.substr(0, caption.find(' ')) + ")";
    const auto found = sections.find(b.label);
    ASSERT_NE(found, sections.end()) << b.label;
    ASSERT_FALSE(found->second.lines.empty()) << b.label;
    const std::string& last = found->second.lines.back();
    // Aliases follow in brackets: "Key: x (also X and *)".
    EXPECT_TRUE(last == expected || last.rfind(expected + " (also ", 0) == 0)
        << b.label << ": " << last << " instead of " << expected;
  }
}

// Checks that some line of the section for label holds text.
void expect_section_says(const std::map<std::string, Section>& sections, const char* label,
                         const std::string& text) {
  const auto found = sections.find(label);
  ASSERT_NE(found, sections.end()) << label;
  const std::vector<std::string>& lines = found->second.lines;
  EXPECT_TRUE(
      std::any_of(lines.begin(), lines.end(),
                  [&](const std::string& line) { return line.find(text) != std::string::npos; }))
      << label << ": " << text;
}

// The examples of the help file, typed as keys: each must show what its
// section says it shows.
TEST(HelpFileContent, EveryExampleShowsWhatItSays) {
  struct Example {
    const char* label;
    const char* text;  // as it stands on one line of the section
    const char* keys;
    const char* display;
  };
  const Example examples[] = {
      {"?   ", "Type 2 + 3 = or click: the display shows 5.00.", "2+3=", "5.00"},
      {"?   ", "No precedence: 2 + 3 x 4 = gives 20.", "2+3x4=", "20.00"},
      {"EXCH", "7 EXCH 2 shows what register 2 held",
       "5s27\x05"
       "2",
       "5.00"},
      {"EXCH", "7 EXCH 2 shows what register 2 held",
       "5s27\x05"
       "2r2",
       "7.00"},
      {"BIN ", "5 BIN shows 101.00", "5B", "101.00"},
      {"BIN ", "2.5 BIN shows 10.10", "2.5B", "10.10"},
      {"OCT ", "64 OCT shows 100.00", "64O", "100.00"},
      {"OCT ", "DEC shows 64.00 again", "64OD", "64.00"},
      {"D   ", "HEX d shows d, the value 13", "Hd", "d"},
      {"DEC ", "HEX ff, then DEC", "HffD", "255.00"},
      {"HEX ", "255 HEX shows ff.00", "255H", "ff.00"},
      {"F   ", "HEX f f shows ff", "Hff", "ff"},
      {"SCI ", "12345 SCI shows 1.23e+04", "12345\x0e", "1.23e+04"},
      {"&32 ", "1 CHS &32 gives 4294967295", "1C[", "4294967295.00"},
      {"STO ", "5 STO 3, then 2 STO + 3: register 3", "5s32s+3r3", "7.00"},
      {"&16 ", "65537 &16 gives 1", "65537]", "1.00"},
      {"RCL ", "5 STO 3 clr RCL 3 shows 5.00", "5s3\x7fr3", "5.00"},
      {"<   ", "1 < 4 gives 16", "1<4", "16.00"},
      {">   ", "255 > 4 gives 15", "255>4", "15.00"},
      {"%   ", "200 % 15 = gives 30", "200%15=", "30.00"},
      {"bsp ", "123 bsp shows 12", "123\x08", "12"},
      {"OR  ", "12 OR 3 = gives 15", "12|3=", "15.00"},
      {"AND ", "12 AND 10 = gives 8", "12&10=", "8.00"},
      {"AND ", "1 CHS AND 255 =", "1C&255=", "255.00"},
      {"HYP ", "HYP SIN of 1 gives 1.18", "\x12h1\x13", "1.18"},
      {"HYP ", "INV HYP SIN gives 46.74",
       "\x12"
       "1E20ih\x13",
       "46.74"},
      {"HYP ", "acosh: DOMAIN error, atanh outside", "\x12ih.5\x03", "acosh: DOMAIN error"},
      {"HYP ", "atan: DOMAIN error.", "\x12ih2\x14", "atan: DOMAIN error"},
      {"SIN ", "in DEG, 30 SIN gives 0.50", "30\x13", "0.50"},
      {"SIN ", "so 180 SIN gives exactly", "180\x13", "0.00"},
      {"SIN ", "0 and 90 SIN exactly 1", "90\x13", "1.00"},
      {"SIN ", "1 INV SIN gives", "1i\x13", "90.00"},
      {"SIN ", "then RAD shows 1.57", "1i\x13\x12", "1.57"},
      {"e^x ", "1 e^x gives 2.72", "1{", "2.72"},
      {"10^x", "2 10^x gives 100.00", "2}", "100.00"},
      {"10^x", "gives 10000000000000.00", "13}", "10000000000000.00"},
      {"10^x", "and 1 CHS 10^x 0.10", "1C}", "0.10"},
      {"y^x ", "2 y^x 10 = gives 1024.00", "2Y10=", "1024.00"},
      {"INT ", "3.75 INT gives 3;", "3.75I", "3.00"},
      {"INT ", "3.75 CHS INT gives -3", "3.75CI", "-3.00"},
      {"INT ", "Works on every value: 5 EXP 9 = INT gives", "5E9=I", "5000000000.00"},
      {"X   ", "2 + 3 X 4 = gives 20", "2+3x4=", "20.00"},
      {"XNOR", "0 XNOR 0 = gives 4294967295", "0n0=", "4294967295.00"},
      {"XOR ", "12 XOR 10 = gives 6", "12^10=", "6.00"},
      {"INV ", "in DEG, 1 INV TAN gives 45.00", "1i\x14", "45.00"},
      {"COS ", "in DEG, 60 COS gives 0.50", "60\x03", "0.50"},
      {"COS ", "unit: 90 COS gives exactly 0", "90\x03", "0.00"},
      {"COS ", "Values outside -1..1 for INV COS show Error", "2i\x03", "Error"},
      {"ln  ", "1 e^x ln gives 1.00", "1{N", "1.00"},
      {"log ", "1000 log gives 3.00", "1000G", "3.00"},
      {"SQRT", "2 + 9 SQRT = gives 5", "2+9S=", "5.00"},
      {"FRAC", "3.75 FRAC gives 0.75", "3.75F", "0.75"},
      {"FRAC", "3.75 CHS FRAC", "3.75CF", "-0.75"},
      {"FRAC", "3000000000.5 FRAC gives 0.50.", "3000000000.5F", "0.50"},
      {"/   ", "10 / 4 = gives 2.50", "10/4=", "2.50"},
      {"/   ", "Dividing by zero gives the message", "5/0=", "div: OVERFLOW error"},
      {"/   ", "0 / 0 = gives 0", "0/0=", "0.00"},
      {"NOT ", "0 NOT gives 4294967295", "0~", "4294967295.00"},
      {"NOT ", "NOT gives ffff0000.00", "Hffff~", "ffff0000.00"},
      {"ACC ", "ACC 5 shows 0.00000", "A5", "0.00000"},
      {"ACC ", "2.675 = shows 2.68", "2.675=", "2.68"},
      {"EXP ", "5 EXP 3 is 5000", "5E3=", "5000.00"},
      {"EXP ", "1 EXP 5 CHS gives", "1E5C", "1.00e-05"},
      {"TAN ", "in DEG, 45 TAN gives 1.00", "45\x14", "1.00"},
      {"TAN ", "90 TAN shows Error", "90\x14", "Error"},
      {"1/x ", "4 1/x gives 0.25", "4R", "0.25"},
      {"1/x ", "0 1/x gives the message div: OVERFLOW error", "0R", "div: OVERFLOW error"},
      {"x!  ", "5 x! gives 120", "5!", "120.00"},
      {"x!  ", "0 x! gives 1", "0!", "1.00"},
      {"x!  ", "every whole number from 34 up gives", "34!", "mult: OVERFLOW error"},
      {"x!  ", "every whole number from 34 up gives", "5E9=!", "mult: OVERFLOW error"},
      {"x^2 ", "3 x^2 gives 9", "3@", "9.00"},
      {"CHS ", "5 CHS gives -5.00", "5C", "-5.00"},
      {"-   ", "10 - 4 = gives 6", "10-4=", "6.00"},
      {"-   ", "10 - 4 = = gives", "10-4==", "2.00"},
      {"DEG ", "then DEG shows 90.00.",
       "\x12"
       "1i\x13\x04",
       "90.00"},
      {"RAD ", "1 INV SIN then RAD shows 1.57", "1i\x13\x12", "1.57"},
      {"GRAD", "1 INV SIN then GRAD shows 100", "1i\x13\x07", "100.00"},
      {".   ", "2 . 5 gives 2.5", "2.5", "2.5"},
      {"=   ", "2 + 3 = = gives 8", "2+3==", "8.00"},
      {"ABS ", "7 CHS ABS gives 7.00", "7CU", "7.00"},
      {"+   ", "1 + 2 + 3 = gives 6", "1+2+3=", "6.00"},
      {"+   ", "2 + + gives", "2++", "4.00"},
  };
  std::vector<std::string> headers;
  const auto sections = repository_sections(headers);
  for (const Example& e : examples) {
    expect_section_says(sections, e.label, e.text);
    reset_calculator();
    type_keys(e.keys);
    EXPECT_STREQ(shown_display(), e.display) << e.label << ": " << e.text;
  }
  reset_calculator();
}

// The start-up file lines the help file gives as examples are read as it
// says they are.
TEST_F(CalculatorTest, TheHelpFilesStartupLinesDoWhatTheySay) {
  struct Example {
    const char* label;
    const char* line;  // a whole line of the section, written to a start-up file
    const char* keys;
    const char* display;
  };
  const Example examples[] = {
      {"CON ", "c3 3.14159 pi, more or less", "#3", "3.14"},
      {"FUN ", "f0 x2=   doubles the display",
       "5\x06"
       "0",
       "10.00"},
      {"FUN ", "f1 \\s    the SIN key: escapes \\a to \\z give",
       "30\x06"
       "1",
       "0.50"},
  };
  std::vector<std::string> headers;
  const auto sections = repository_sections(headers);
  TempDir tmp;
  for (const Example& e : examples) {
    expect_section_says(sections, e.label, e.line);
    reset_calculator();
    write_file(tmp / ".abacorrc", std::string(e.line) + "\n");
    read_startup_file((tmp / ".abacorrc").c_str());
    type_keys(e.keys);
    EXPECT_STREQ(shown_display(), e.display) << e.line;
  }
}

TEST_F(HelpScreen, EveryButtonShowsItsSectionFromTheRepositoryFile) {
  locate(std::string(ABACOR_SOURCE_DIR) + "/abacor.help");
  ASSERT_EQ(calc.help_state, 1);
  for (int mode = 0; mode < 2; ++mode) {
    for (int i = 0; i < BUTTON_COUNT; ++i) {
      calc.help_state = 2;
      const char key[] = {button_table[static_cast<std::size_t>(i)].key, '\0'};
      ask(key);
      const std::vector<Text> shown = screen();
      ASSERT_GE(shown.size(), 2u) << i;
      EXPECT_NE(shown.front().text, "No help for this item.") << i;
      EXPECT_NE(shown.front().text, "Invalid help file given.") << i;
      EXPECT_LE(shown.back().y, MAIN_HEIGHT) << i;
      type_keys("1");
    }
    // The FIX/SCI button's other label.
    const char fix_sci[] = {ctrl('N'), '\0'};
    type_keys(fix_sci);
  }
}

// While ? waits, a right press on a menu button offers no menu: its release
// asks for the button's help, as a click does.
TEST_F(HelpScreen, ARightPressWhileHelpWaitsOffersNoMenu) {
  open_shown_help(MARKER + "_RCL _\nrecall\n");
  recording::set_menu_choice(4);
  type_keys("?");
  recording::clear_calls();
  const Point rcl = inside_button(15);
  pointer_x = rcl.x;
  pointer_y = rcl.y;
  handle_event(EV_RIGHT_DOWN);
  EXPECT_TRUE(recorded_calls(recording::CALL_SHOW_MENU).empty());
  handle_event(EV_RIGHT_UP);
  EXPECT_EQ(screen(), section_screen({"recall"}));
}

}  // namespace
}  // namespace abacor::testing
