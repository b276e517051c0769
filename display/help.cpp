// The help screen.
//
// The ? button's operation (engine/pending.cpp) puts a help text up by
// setting help_key and pending_mode; the refresh, and a repaint while it is
// up, draw it here.  The file (opened by start-up) is a marker line and
// sections, each a header "_LABL_" (the button's four-character label)
// followed by its text up to the next line that begins with an underscore.
#include <cstring>

#include "display/display.h"
#include "engine/calc.h"
#include "x11/window.h"

namespace abacor {

std::FILE* help_file = nullptr;

namespace {

constexpr int HELP_LEFT = 5;
constexpr int HELP_LINE_HEIGHT = 15;
constexpr int HELP_TOP = 15;
constexpr int NO_FILE_Y = 20;
// The prompt stands this far below where a further line would go.
constexpr int PROMPT_GAP = 25;

// Reads the next line, newline included, into line.  False at the end of
// the file or on a read error.  A line longer than the buffer arrives in
// pieces; only the first piece is kept and the rest of the line is read
// past, so a long line neither counts as several lines nor lets a later
// piece of it pass for a header or a section's end.  The end of the search's
// pieces counts as the end of the file.
// The pieces the current search may still read; see MAX_FILE_PIECES.
int pieces_left = 0;

bool read_piece(char* piece) {
  if (pieces_left <= 0) {
    return false;
  }
  --pieces_left;
  return std::fgets(piece, TEXT_SIZE, help_file) != nullptr;
}

bool read_help_line(char (&line)[TEXT_SIZE]) {
  char rest[TEXT_SIZE];
  char* piece = line;
  for (;;) {
    // fgets puts its terminator right after what it read, so the last byte
    // changes only when the piece fills the buffer; that tells a full piece
    // from a short one even when the line holds a NUL byte.
    piece[TEXT_SIZE - 1] = 'x';
    if (!read_piece(piece)) {
      return piece != line;
    }
    if (piece[TEXT_SIZE - 1] != '\0' || piece[TEXT_SIZE - 2] == '\n') {
      return true;
    }
    piece = rest;
  }
}

void draw_help_text(int y, const char* text) {
  draw_text(HELP_LEFT, y, WIN_MAIN, FONT_NORMAL, COLOUR_BLACK, text);
}

// Draws the section of the button at index from the top of the window and
// returns the y under it: one line below the last line drawn, or the y of
// the message drawn instead.  The prompt goes PROMPT_GAP below that.
int draw_section(int index) {
  char header[TEXT_SIZE];
  std::snprintf(header, sizeof header, "_%s_\n",
                button_table[static_cast<std::size_t>(index)].label);
  std::rewind(help_file);
  pieces_left = MAX_FILE_PIECES;

  char line[TEXT_SIZE];
  if (!read_help_line(line) || std::strcmp(line, HELP_MARKER) != 0) {
    draw_help_text(HELP_TOP, "Invalid help file given.");
    return HELP_TOP;
  }
  bool found = false;
  while (!found && read_help_line(line)) {
    found = line[0] == '_' && std::strcmp(line, header) == 0;
  }
  if (!found) {
    draw_help_text(HELP_TOP, "No help for this item.");
    return HELP_TOP;
  }

  int y = HELP_TOP;
  while (read_help_line(line) && line[0] != '_') {
    line[std::strcspn(line, "\n")] = '\0';
    draw_help_text(y, line);
    y += HELP_LINE_HEIGHT;
  }
  return y;
}

}  // namespace

void draw_help_screen() {
  clear_window(WIN_MAIN, COLOUR_WHITE);
  int y = NO_FILE_Y;
  if (calc.help_state == HELP_NO_FILE) {
    draw_help_text(y, "No help file found.");
  } else {
    // help_key always comes from a button; should it not, there is no
    // section to show.
    const int index = find_button(calc.help_key);
    if (index < 0) {
      draw_help_text(HELP_TOP, "No help for this item.");
      y = HELP_TOP;
    } else {
      clear_window(WIN_MAIN, colour_display != 0
                                 ? button_table[static_cast<std::size_t>(index)].colour
                                 : COLOUR_WHITE);
      y = draw_section(index);
    }
  }
  draw_help_text(y + PROMPT_GAP, "Click LEFT or press any valid key.");
  note_help_drawn();
}

}  // namespace abacor
