// The manual page's KEYBOARD tables against the button table: every button
// on the screen appears once, with its key written as KEYS shows it.
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/display.h"
#include "engine/calc.h"
#include "tests/fixture.h"

namespace abacor::testing {
namespace {

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A table cell as it reads on the rendered page.
std::string unescaped(std::string cell) {
  for (const auto& [escape, plain] :
       std::vector<std::pair<std::string, std::string>>{{"\\-", "-"}, {"\\&", ""}, {"\\e", "\\"}}) {
    for (auto at = cell.find(escape); at != std::string::npos; at = cell.find(escape, at)) {
      cell.replace(at, escape.size(), plain);
      at += plain.size();
    }
  }
  return cell;
}

// The (button, key) pairs of every row of the page's keyboard tables, those
// whose header begins with Upper: each row holds an upper and a lower button
// with their keys.  The page's other tables (the colours) are passed over.
std::vector<std::pair<std::string, std::string>> keyboard_pairs() {
  std::ifstream in(std::string(ABACOR_SOURCE_DIR) + "/abacor.1");
  std::vector<std::pair<std::string, std::string>> pairs;
  bool in_table = false;
  int row = 0;
  for (std::string line; std::getline(in, line);) {
    if (line == ".TS") {
      in_table = true;
      row = 0;
    } else if (line == ".TE" || (in_table && row == 1 && !line.starts_with("\\fBUpper\\fP"))) {
      in_table = false;
    } else if (in_table && row == 0 && line.ends_with(';')) {
      // tbl's options, before the format line
    } else if (in_table && row++ >= 2) {  // after the format line and the header
      std::vector<std::string> cells;
      std::size_t start = 0;
      for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
        cells.push_back(unescaped(line.substr(start, tab - start)));
      }
      cells.push_back(unescaped(line.substr(start)));
      EXPECT_EQ(cells.size(), 4u) << line;
      for (std::size_t c = 0; c + 1 < cells.size(); c += 2) {
        pairs.emplace_back(cells[c], cells[c + 1]);
      }
    }
  }
  return pairs;
}

// The name the page gives a button: its label, the hexadecimal digits
// marked as digits, and the FIX/SCI button by both its labels.
std::string page_name(int index) {
  if (index == FIX_SCI_BUTTON) {
    return "SCI / FIX";
  }
  const ButtonDef& b = button_table[static_cast<std::size_t>(index)];
  const std::string label = trimmed(b.label);
  return b.key >= 'a' && b.key <= 'f' ? label + " (digit)" : label;
}

TEST_F(CalculatorTest, ManualPageListsEveryButtonWithItsKeyCaption) {
  const auto pairs = keyboard_pairs();
  EXPECT_EQ(pairs.size(), static_cast<std::size_t>(SCREEN_BUTTONS));
  const std::set<std::pair<std::string, std::string>> listed(pairs.begin(), pairs.end());
  calc.show_key_captions = true;
  for (int i = 0; i < SCREEN_BUTTONS; ++i) {
    const std::pair<std::string, std::string> expected{page_name(i), trimmed(button_caption(i))};
    EXPECT_EQ(listed.count(expected), 1u) << expected.first << " " << expected.second;
  }
}

}  // namespace
}  // namespace abacor::testing
