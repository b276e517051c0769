// The button panel: the grid of 6 x 6 keys under the display panel, each key
// an upper and a lower button, 72 buttons in all.
//
// Read the geometry constants first; every rectangle below is one of them
// offset by the key's place.  draw_button draws a whole button, draw_label its
// caption only, and draw_button_face the small area that shows a press.  The
// button in a row, column and half is button_table's entry at button_index.
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "engine/calc.h"
#include "x11/window.h"

namespace abacor {

namespace {

constexpr int ROWS = 6;
constexpr int COLUMNS = 6;

// The grid the keys stand on is x11/window.h's.  Below, offsets from the
// frame's corner.  The frame's lines are the key's border; everything else
// lies inside it.
constexpr int KEY_WIDTH = 44;  // frame: corner to opposite corner
constexpr int KEY_HEIGHT = 52;
constexpr int LOWER_LEFT = 5;  // lower button outline
constexpr int LOWER_TOP = 26;
constexpr int LOWER_WIDTH = 34;
constexpr int LOWER_HEIGHT = 21;
constexpr int FACE_LEFT = 6;  // area repainted on press and release
constexpr int FACE_TOP = 5;
constexpr int FACE_HALF_STEP = 22;  // from the upper face to the lower one
constexpr int FACE_WIDTH = 32;
constexpr int FACE_HEIGHT = 19;
constexpr int CAPTION_UPPER_Y = 18;  // caption baselines
constexpr int CAPTION_LOWER_Y = 40;
// A one-character caption is drawn in the big font, and 4 pixels lower so
// that the taller glyph sits in the middle of its button.
constexpr int BIG_CAPTION_DROP = 4;
// Offsets 1..25 below the frame's top are the upper button, 26..51 the lower.
constexpr int HALF_HEIGHT = 26;

// The caption's x offset by the number of blanks in it, which roughly
// centres the visible characters.
constexpr std::array<int, 5> LABEL_X_OFFSET = {5, 9, 14, 16, 5};
constexpr int ONE_CHARACTER_BLANKS = 3;

constexpr int DIGIT_BUTTONS = 16;
constexpr unsigned ALL_DIGITS = 0xffffU;

// The faces of the digits valid in the base.
constexpr int DIGIT_COLOUR = 9;
constexpr int HEX_DIGIT_COLOUR = 8;

int key_left(int column) { return GRID_LEFT + KEY_PITCH_X * column; }
int key_top(int row) { return GRID_TOP + KEY_PITCH_Y * row; }

const ButtonDef& button_at(int row, int column, int half) {
  const int index = button_index(row, column, half);
  return button_table[static_cast<std::size_t>(index)];
}

void draw_outline(int x, int y, int width, int height) {
  draw_line(x, y, x + width, y);
  draw_line(x + width, y, x + width, y + height);
  draw_line(x + width, y + height, x, y + height);
  draw_line(x, y + height, x, y);
}

int count_blanks(const char* text) {
  return static_cast<int>(std::count(text, text + std::strlen(text), ' '));
}

// A bordered fill keeps a one-pixel white rim around the colour.
void fill_box(int x, int y, int width, int height, bool bordered, int colour) {
  if (bordered) {
    fill_rect(x, y, width, height, COLOUR_WHITE);
    fill_rect(x + 1, y + 1, width - 2, height - 2, colour);
  } else {
    fill_rect(x, y, width, height, colour);
  }
}

// The caption's colour for a look: in the pressed look the face is dark on an
// upper button and white on a lower one, so the caption is the opposite.
int caption_colour(int half, int look) {
  if (look == LOOK_PRESSED) {
    return half == 0 ? COLOUR_WHITE : COLOUR_BLACK;
  }
  if (colour_display != 0) {
    return COLOUR_BLACK;
  }
  return half == 0 ? COLOUR_BLACK : COLOUR_WHITE;
}

}  // namespace

void draw_button(int row, int column, int half, int look) {
  const int x = key_left(column);
  const int y = key_top(row);
  if (half == 0) {
    const int k = colour_display != 0 ? button_at(row, column, 0).colour : COLOUR_WHITE;
    draw_outline(x, y, KEY_WIDTH, KEY_HEIGHT);
    // This also paints over the lower button, which is therefore always
    // drawn after its upper half.
    fill_box(x + 1, y + 1, KEY_WIDTH - 2, KEY_HEIGHT - 2, true, k);
  } else {
    const int k = colour_display != 0 ? button_at(row, column, 1).colour : COLOUR_BLACK;
    draw_outline(x + LOWER_LEFT, y + LOWER_TOP, LOWER_WIDTH, LOWER_HEIGHT);
    fill_box(x + LOWER_LEFT + 1, y + LOWER_TOP + 1, LOWER_WIDTH - 2, LOWER_HEIGHT - 2, true, k);
  }
  draw_label(row, column, half, look);
}

void draw_label(int row, int column, int half, int look) {
  if (button_at(row, column, half).colour == COLOUR_GREY) {
    return;
  }
  const char* caption = button_caption(button_index(row, column, half));
  const int blanks = std::min(count_blanks(caption), static_cast<int>(LABEL_X_OFFSET.size()) - 1);
  const bool one_character = blanks == ONE_CHARACTER_BLANKS;
  const int x = key_left(column) + LABEL_X_OFFSET[static_cast<std::size_t>(blanks)];
  const int y = key_top(row) + (half == 0 ? CAPTION_UPPER_Y : CAPTION_LOWER_Y) +
                (one_character ? BIG_CAPTION_DROP : 0);
  draw_text(x, y, WIN_MAIN, one_character ? FONT_BIG : FONT_NORMAL, caption_colour(half, look),
            caption);
}

void draw_button_face(int row, int column, int half, int look) {
  // A help text covers the buttons.
  if (help_up()) {
    return;
  }
  int colour = 0;
  if (look == LOOK_PRESSED) {
    colour = half == 0 ? COLOUR_BLACK : COLOUR_WHITE;
  } else if (colour_display != 0) {
    colour = button_at(row, column, half).colour;
  } else {
    colour = half == 0 ? COLOUR_WHITE : COLOUR_BLACK;
  }
  fill_box(key_left(column) + FACE_LEFT, key_top(row) + FACE_TOP + FACE_HALF_STEP * half,
           FACE_WIDTH, FACE_HEIGHT, half == 1, colour);
  draw_label(row, column, half, look);
}

void clear_current_button() {
  calc.cur_row = NO_BUTTON_ROW;
  calc.cur_column = 0;
  calc.cur_half = 0;
}

void locate_press(int event) {
  if (pressed_event != 0) {
    return;
  }
  // While a help text is shown the press is only remembered: its release
  // dispatches the button whose help is shown, which ends the help.
  if (help_up()) {
    pressed_event = event;
    return;
  }
  for (int row = 0; row < ROWS; ++row) {
    for (int column = 0; column < COLUMNS; ++column) {
      const int x = key_left(column);
      const int y = key_top(row);
      if (pointer_x > x && pointer_x < x + KEY_WIDTH && pointer_y > y &&
          pointer_y < y + KEY_HEIGHT) {
        const int half = (pointer_y - y) / HALF_HEIGHT;
        calc.cur_row = row;
        calc.cur_column = column;
        calc.cur_half = half;
        draw_button_face(row, column, half, LOOK_PRESSED);
        pressed_event = event;
        return;
      }
    }
  }
  clear_current_button();
}

namespace {

// The table entry of digit d's button, looked up once: the refresh asks
// after every event.
int digit_button(int d) {
  static std::array<int, DIGIT_BUTTONS> index = {};
  static bool known = false;
  if (!known) {
    for (int k = 0; k < DIGIT_BUTTONS; ++k) {
      index[static_cast<std::size_t>(k)] = find_button(DIGIT_CHARS[k]);
    }
    known = true;
  }
  return index[static_cast<std::size_t>(d)];
}

}  // namespace

unsigned colour_digit_buttons(int base) {
  const int radix = BASE_VALUES[static_cast<std::size_t>(base)];
  unsigned changed = 0;
  for (int d = 0; d < DIGIT_BUTTONS; ++d) {
    const int j = digit_button(d);
    if (j < 0) {
      continue;
    }
    int colour = COLOUR_GREY;
    if (d < radix) {
      colour = d <= 9 ? DIGIT_COLOUR : HEX_DIGIT_COLOUR;
    }
    int& face = button_table[static_cast<std::size_t>(j)].colour;
    if (face != colour) {
      face = colour;
      changed |= 1U << d;
    }
  }
  return changed;
}

void draw_digit_buttons(unsigned digits) {
  for (int d = 0; d < DIGIT_BUTTONS; ++d) {
    const int j = digit_button(d);
    if (j < 0 || (digits & (1U << d)) == 0) {
      continue;
    }
    draw_button(button_row(j), button_column(j), button_half(j), LOOK_NORMAL);
    // A digit whose press is still held (a paste may finish a pending
    // operation meanwhile) keeps its pressed face: its release is yet to act.
    if (pressed_event != 0 && j == button_index(calc.cur_row, calc.cur_column, calc.cur_half)) {
      draw_button_face(button_row(j), button_column(j), button_half(j), LOOK_PRESSED);
    }
  }
}

void grey_digit_buttons(int base) {
  colour_digit_buttons(base);
  draw_digit_buttons(ALL_DIGITS);
}

}  // namespace abacor
