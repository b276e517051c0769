// Event handling: one event code from the window layer becomes repaints,
// key presses, mouse presses and releases on the buttons, and copies and
// pastes of the display; the refresh follows every code.
//
// A click acts on its release, and only when the release belongs to the press
// that located the button; a typed key acts at once, and cancels a press
// still held.  Both end in press_button with a button_table index.
#include "display/display.h"
#include "engine/calc.h"
#include "x11/window.h"

namespace abacor {

int pressed_event = 0;

namespace {

int current_index() { return button_index(calc.cur_row, calc.cur_column, calc.cur_half); }

bool on_screen(int index) { return index >= 0 && index < SCREEN_BUTTONS; }

void make_current(int index) {
  calc.cur_row = button_row(index);
  calc.cur_column = button_column(index);
  calc.cur_half = button_half(index);
}

void key_typed() {
  // The layer gives the character as a signed 8-bit value, as the table's
  // keys are.  A key that no button has in the current layout is looked
  // for in the first (a Cyrillic letter is the Latin one of its key).  One
  // that no button has there either (a modifier, an arrow) does nothing,
  // except the comma, which a user types for a point: it is refused aloud.
  int j = find_button(static_cast<char>(event_char));
  if (j < 0 && event_first_char != 0) {
    j = find_button(static_cast<char>(event_first_char));
  }
  if (j < 0) {
    if (event_char == ',' || (event_char == 0 && event_first_char == ',')) {
      ring_bell();
    }
    return;
  }
  // A key that acts ends a press still held: its button is drawn normal
  // again and its release does nothing, so no button is left drawn pressed.
  if (pressed_event != 0) {
    end_press();
  }
  make_current(j);
  press_button(j);
}

// The menu step of a right press on one of the menu buttons.
void offer_menu(int index) {
  if (!on_screen(index)) {
    return;
  }
  const char key = button_table[static_cast<std::size_t>(index)].key;
  for (std::size_t m = 0; m < MENU_KEYS.size(); ++m) {
    if (MENU_KEYS[m] == key) {
      const int choice = choose_from_menu(static_cast<int>(m));
      // With no menu shown the press stays held, and its release acts as a
      // click.  A menu that was shown took that release, so closing it
      // without a choice ends the press with nothing carried out.
      if (choice == MENU_DISMISSED) {
        end_press();
      } else if (choice != MENU_NOT_SHOWN) {
        apply_menu_choice(static_cast<int>(m), choice);
      }
      return;
    }
  }
}

// The display panel, above the line under it; it has no buttons.
bool on_panel() {
  return pointer_x >= 0 && pointer_x < MAIN_WIDTH && pointer_y >= 0 && pointer_y < PANEL_HEIGHT;
}

// The display exactly as shown goes to the selections.
void copy_display() {
  copy_to_selections(panel_items[ITEM_DISPLAY].text);
  show_copy_feedback();
}

// A key or a press ends the acknowledgement of a copy before it acts, so
// that everything it draws meets the display's normal look.
bool ends_copy_feedback(int code) {
  switch (code) {
    case EV_KEY:
    case EV_LEFT_DOWN:
    case EV_MIDDLE_DOWN:
    case EV_RIGHT_DOWN:
    case EV_COPY:
    case EV_PASTE_CLIPBOARD:
    case EV_PASTE:
    case EV_BITS_DOWN:
    case EV_BITS_UP:
    case EV_UNDO:
    case EV_REDO:
    case EV_TAPE_COPY:
    case EV_TAPE_ENTER:
      return true;
    default:
      return false;
  }
}

void release(int code) {
  // Each release answers only the press of the same mouse button, whose
  // code is one below its own.
  if (pressed_event != code - 1) {
    return;
  }
  const int i = current_index();
  end_press();
  if (on_screen(i)) {
    press_button(i);
  }
}

// The pointer left the main window: the button under it looks normal again
// and no press is held any longer.
void pointer_left(int index) {
  if (!help_up() && on_screen(index)) {
    draw_button(calc.cur_row, calc.cur_column, calc.cur_half, LOOK_NORMAL);
    // An upper half's fill paints over the lower button of its key.
    if (calc.cur_half == 0) {
      draw_button(calc.cur_row, calc.cur_column, 1, LOOK_NORMAL);
    }
  }
  pressed_event = 0;
}

// A left or middle press.  One on the display panel, which has no buttons,
// copies the display (left) or pastes the primary selection (middle), unless
// a press is held or a help text waits for its click.
void press_left_or_middle(int code) {
  const bool idle = pressed_event == 0 && !help_up();
  locate_press(code);
  if (idle && pressed_event == 0 && on_panel()) {
    if (code == EV_LEFT_DOWN) {
      copy_display();
    } else {
      request_paste(SELECTION_PRIMARY);
    }
  }
}

}  // namespace

void handle_event(int code) {
  const int i = current_index();
  if (ends_copy_feedback(code)) {
    end_copy_feedback();
    end_tape_copy_feedback();
  }
  switch (code) {
    case EV_REPAINT:
      // A help text stays what the window shows until a key closes it.
      if (help_up()) {
        draw_help_screen();
      } else {
        draw_calculator(0);
      }
      break;
    case EV_REPAINT_REGS:
      draw_registers();
      break;
    case EV_REPAINT_TAPE:
      draw_tape();
      break;
    case EV_REPAINT_BITS:
      draw_bits();
      break;
    case EV_HIDE_REGS:
      hide_register_window();
      break;
    case EV_HIDE_BITS:
      hide_bit_window();
      break;
    case EV_HIDE_TAPE:
      hide_tape();
      break;
    case EV_LEAVE:
      pointer_left(i);
      break;
    case EV_KEY:
      key_typed();
      break;
    case EV_LEFT_DOWN:
    case EV_MIDDLE_DOWN:
      press_left_or_middle(code);
      break;
    case EV_RIGHT_DOWN: {
      // Only a press that takes a button offers its menu: one made while
      // another is held is ignored, and one under a help text hits nothing.
      const bool idle = pressed_event == 0 && !help_up();
      locate_press(code);
      if (idle && pressed_event == code) {
        offer_menu(current_index());
      }
      break;
    }
    case EV_LEFT_UP:
    case EV_MIDDLE_UP:
    case EV_RIGHT_UP:
      release(code);
      break;
    case EV_COPY:
      if (!help_up()) {
        copy_display();
      }
      break;
    case EV_PASTE_CLIPBOARD:
      if (!help_up()) {
        request_paste(SELECTION_CLIPBOARD);
      }
      break;
    case EV_PASTE:
      begin_step();
      enter_pasted_text(pasted_text, pasted_length);
      end_step();
      break;
    case EV_UNDO:
    case EV_REDO:
      // A key that acts ends a press still held, as a typed key does.
      if (pressed_event != 0) {
        end_press();
      }
      if (code == EV_UNDO) {
        undo_step();
      } else {
        redo_step();
      }
      break;
    case EV_TAPE_TOGGLE:
      toggle_tape();
      break;
    case EV_TAPE_COPY:
      copy_tape_number(pointer_y);
      break;
    case EV_TAPE_ENTER:
      if (!help_up()) {
        enter_tape_number(pointer_y);
      }
      break;
    case EV_TAPE_BACK:
      scroll_tape(1);
      break;
    case EV_TAPE_POINTER_IN:
    case EV_TAPE_POINTER_OUT:
      hold_tape(code == EV_TAPE_POINTER_IN);
      break;
    case EV_TAPE_FORWARD:
      scroll_tape(-1);
      break;
    case EV_BITS:
      toggle_bit_window();
      break;
    case EV_BITS_DOWN:
      press_bit(pointer_x, pointer_y);
      break;
    case EV_BITS_UP:
      // A click that flips a bit is a step, as a click on a button is.
      begin_step();
      release_bit(pointer_x, pointer_y);
      end_step();
      break;
    case EV_QUIT:
      quit_program();
    default:
      break;
  }
  // Whatever the code changed, the windows follow the state.
  refresh_display();
}

void apply_menu_choice(int menu, int choice) {
  if (menu < 0 || menu >= static_cast<int>(MENU_KEYS.size()) || choice < 1 ||
      choice > MENU_CHOICES) {
    return;
  }
  choose_register(MENU_KEYS[static_cast<std::size_t>(menu)], choice - 1);
  end_press();
}

void end_press() {
  pressed_event = 0;
  if (on_screen(current_index())) {
    draw_button_face(calc.cur_row, calc.cur_column, calc.cur_half, LOOK_NORMAL);
  }
}

}  // namespace abacor
