// The whole engine and display on arbitrary streams of events over the
// recording layer: typed keys of every byte value, mouse presses and releases
// anywhere, menu choices, crossings (the tape's too), copies and pastes of any
// text, repaints, the bit window, undo, redo and the tape.  The first byte
// chooses colour or monochrome and the accuracy, the next defines up to three
// user functions from the bytes after it; the rest is events.  After every
// event the state's invariants are checked, and a button is drawn pressed
// exactly while its press is held.
#include <array>
#include <cstdint>

#include "display/display.h"
#include "engine/calc.h"
#include "tests/fixture.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/recording_window.h"
#include "x11/window.h"

using namespace abacor;

namespace {

// The button panel's geometry as the buttons are drawn: key frames 49 and
// 57 pixels apart from (10, 40); a press repaints the face, 32 x 19 from
// (6, 5) of the frame in the upper half and 22 pixels lower in the lower
// half, where a white rim keeps the colour 30 x 17 from (7, 28).
constexpr int key_left(int column) { return 10 + 49 * column; }
constexpr int key_top(int row) { return 40 + 57 * row; }

// What the recording layer's calls have drawn on each face: pressed or not,
// unknown after calls that overflowed its storage until the next clear.
struct Faces {
  std::array<bool, SCREEN_BUTTONS> pressed = {};
  bool known = true;
};

void follow_fill(Faces& faces, const recording::Call& c) {
  for (int index = 0; index < SCREEN_BUTTONS; ++index) {
    const int x = key_left(button_column(index));
    const int y = key_top(button_row(index));
    if (button_half(index) == 0) {
      if (c.x == x + 6 && c.y == y + 5 && c.width == 32 && c.height == 19) {
        faces.pressed[static_cast<std::size_t>(index)] = c.colour == COLOUR_BLACK;
      } else if (c.x == x + 2 && c.y == y + 2 && c.width == 40 && c.height == 48) {
        // The whole key: both halves drawn anew.
        faces.pressed[static_cast<std::size_t>(index)] = false;
        faces.pressed[static_cast<std::size_t>(index) + 1] = false;
      }
    } else if (c.x == x + 7 && c.y == y + 28 && c.width == 30 && c.height == 17) {
      faces.pressed[static_cast<std::size_t>(index)] = c.colour == COLOUR_WHITE;
    }
  }
}

void follow_calls(Faces& faces) {
  for (std::size_t i = 0; i < recording::call_count(); ++i) {
    const recording::Call& c = recording::call(i);
    if (c.kind == recording::CALL_CLEAR_WINDOW && c.window == WIN_MAIN) {
      faces.pressed = {};
      faces.known = !recording::overflowed();
    } else if (c.kind == recording::CALL_FILL_RECT && c.window == WIN_MAIN) {
      follow_fill(faces, c);
    }
  }
  if (recording::overflowed()) {
    faces.known = false;
  }
}

void check_faces(const Faces& faces) {
  if (!faces.known) return;
  const int current = button_index(calc.cur_row, calc.cur_column, calc.cur_half);
  const bool held = pressed_event != 0 && calc.pending_mode != '?' && current >= 0 &&
                    current < SCREEN_BUTTONS && calc.cur_row < NO_BUTTON_ROW;
  for (int index = 0; index < SCREEN_BUTTONS; ++index) {
    const bool pressed = faces.pressed[static_cast<std::size_t>(index)];
    fuzz::require(pressed == (held && index == current),
                  "a button is drawn pressed exactly while its press is held");
  }
}

// A position in and around the window.
void pointer_from(fuzz::Input& in) {
  pointer_x = in.byte() * 330 / 256 - 10;
  pointer_y = in.byte() * 410 / 256 - 10;
}

// One event from the input; false when the program would have ended.
int next_event(fuzz::Input& in) {
  const std::uint8_t kind = in.byte();
  switch (kind % 16) {
    case 8:
      pointer_from(in);
      return EV_LEFT_DOWN;
    case 9:
      return EV_LEFT_UP;
    case 10:
      pointer_from(in);
      return EV_MIDDLE_DOWN;
    case 11:
      return EV_MIDDLE_UP;
    case 12:
      pointer_from(in);
      // A menu offers ten choices; -1 is a menu closed without one, 0 no
      // menu shown, and 11 a choice out of range.
      recording::set_menu_choice(in.byte() % 13 - 1);
      return EV_RIGHT_DOWN;
    case 13:
      return EV_RIGHT_UP;
    case 14: {
      if (kind / 64 == 3) {
        // The bit window: shown or hidden, and left presses and releases in
        // and around it.
        constexpr int BIT_WINDOW[] = {EV_BITS, EV_BITS_DOWN, EV_BITS_UP, EV_BITS_UP};
        const int code = BIT_WINDOW[kind / 16 % 4];
        if (code != EV_BITS) {
          pointer_x = in.byte() * 330 / 256 - 10;
          pointer_y = in.byte() * 150 / 256 - 10;
        }
        return code;
      }
      constexpr int CROSSINGS_AND_COPIES[] = {EV_LEAVE, EV_ENTER, EV_COPY, EV_PASTE_CLIPBOARD};
      // Undo, redo and the tape: its window shown or hidden, clicks on its
      // lines, the wheel and the pointer coming and going.
      constexpr int HISTORY[] = {
          EV_UNDO,      EV_REDO,         EV_TAPE_TOGGLE, EV_TAPE_COPY,       EV_TAPE_ENTER,
          EV_TAPE_BACK, EV_TAPE_FORWARD, EV_UNDO,        EV_TAPE_POINTER_IN, EV_TAPE_POINTER_OUT};
      if (kind / 16 < 8) {
        return CROSSINGS_AND_COPIES[kind / 16 % 4];
      }
      const int code = HISTORY[in.byte() % 10];
      pointer_from(in);
      return code;
    }
    case 15:
      if (kind / 16 % 4 == 3) {
        // A pasted text as another program might offer it, or none.
        const int length = in.byte() % (PASTE_SIZE + 2) - 1;
        for (int n = 0; n < length; ++n) {
          pasted_text[n] = static_cast<char>(in.byte());
        }
        pasted_length = length;
        return EV_PASTE;
      }
      return kind / 16 % 4 == 0 ? EV_REPAINT_REGS : EV_REPAINT;
    default:
      event_char = event_char_value(static_cast<char>(in.byte()));
      return EV_KEY;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t setup = in.byte();
  abacor::testing::reset_calculator(setup % 10, (setup & 0x80) == 0);
  for (int f = in.byte() % 4; f > 0; --f) {
    char* keys = calc.user_functions[in.byte() % REGISTER_COUNT].keys;
    std::size_t n = 0;
    for (std::size_t length = in.byte() % 64; n < length && n + 1 < TEXT_SIZE; ++n) {
      keys[n] = static_cast<char>(in.byte());
    }
    keys[n] = '\0';
  }

  Faces faces;
  try {
    while (!in.done()) {
      recording::clear_calls();
      const int code = next_event(in);
      handle_event(code);
      // A window shown is exposed: the layer has it drawn whole.
      if (code == EV_BITS) {
        draw_bits();
      }
      follow_calls(faces);
      fuzz::check_state();
      fuzz::check_texts();
      check_faces(faces);
    }
  } catch (const recording::QuitRequested&) {
    // QUIT ends the program; so it ends the run.
  }
  return 0;
}
