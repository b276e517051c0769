// The calculator state, the button table and process_item.
//
// Read the table first: every button and key of the calculator is one row,
// and process_item is the single road by which a click, a typed key or a
// replayed user-function key reaches its handler.
#include <algorithm>
#include <iterator>

#include "engine/calc.h"
#include "engine/number.h"
#include "engine/tape.h"
#include "x11/window.h"

namespace abacor {

CalcState initial_calc_state() {
  CalcState state{};
  for (std::size_t i = 0; i < state.constants.size(); ++i) {
    state.constants[i].value = BUILTIN_CONSTANTS[i];
    copy_text(state.constants[i].description, BUILTIN_DESCRIPTIONS[i]);
  }
  state.exp_sign_pos = NO_POSITION;
  return state;
}

CalcState calc = initial_calc_state();

char fix_sci_label[5] = "SCI ";

// clang-format off
std::array<ButtonDef, BUTTON_COUNT> button_table = {{
  // label          key             op_display  colour  handler                   index row col half
  {"EXCH",          ctrl('E'),      OP_SHOW,    6,      pending_operation},       //  0  0  0  upper
  {"CON ",          '#',            OP_SHOW,    5,      pending_operation},       //  1  0  0  lower
  {"BIN ",          'B',            OP_CLEAR,   3,      change_base},             //  2  0  1  upper
  {"MEM ",          'M',            OP_CLEAR,   5,      window_key},              //  3  0  1  lower
  {"OCT ",          'O',            OP_CLEAR,   3,      change_base},             //  4  0  2  upper
  {"D   ",          'd',            OP_KEEP,    8,      enter_digit},             //  5  0  2  lower
  {"DEC ",          'D',            OP_CLEAR,   3,      change_base},             //  6  0  3  upper
  {"E   ",          'e',            OP_KEEP,    8,      enter_digit},             //  7  0  3  lower
  {"HEX ",          'H',            OP_CLEAR,   3,      change_base},             //  8  0  4  upper
  {"F   ",          'f',            OP_KEEP,    8,      enter_digit},             //  9  0  4  lower
  {fix_sci_label,   ctrl('N'),      OP_CLEAR,   5,      toggle_mode},             // 10  0  5  upper
  {"FUN ",          ctrl('F'),      OP_SHOW,    5,      pending_operation},       // 11  0  5  lower
  {"&32 ",          '[',            OP_CLEAR,   11,     immediate_function},      // 12  1  0  upper
  {"STO ",          's',            OP_SHOW,    6,      pending_operation},       // 13  1  0  lower
  {"&16 ",          ']',            OP_CLEAR,   11,     immediate_function},      // 14  1  1  upper
  {"RCL ",          'r',            OP_SHOW,    6,      pending_operation},       // 15  1  1  lower
  {"<   ",          '<',            OP_SHOW,    11,     pending_operation},       // 16  1  2  upper
  {"A   ",          'a',            OP_KEEP,    8,      enter_digit},             // 17  1  2  lower
  {">   ",          '>',            OP_SHOW,    11,     pending_operation},       // 18  1  3  upper
  {"B   ",          'b',            OP_KEEP,    8,      enter_digit},             // 19  1  3  lower
  {"%   ",          '%',            OP_SHOW,    12,     binary_operation},        // 20  1  4  upper
  {"C   ",          'c',            OP_KEEP,    8,      enter_digit},             // 21  1  4  lower
  {"clr ",          KEY_DEL,        OP_CLEAR,   5,      clear_all},               // 22  1  5  upper
  {"bsp ",          KEY_BACKSPACE,  OP_KEEP,    5,      backspace},               // 23  1  5  lower
  {"OR  ",          '|',            OP_SHOW,    7,      binary_operation},        // 24  2  0  upper
  {"AND ",          '&',            OP_SHOW,    7,      binary_operation},        // 25  2  0  lower
  {"HYP ",          'h',            OP_CLEAR,   5,      toggle_mode},             // 26  2  1  upper
  {"SIN ",          ctrl('S'),      OP_CLEAR,   4,      trig_function},           // 27  2  1  lower
  {"e^x ",          '{',            OP_CLEAR,   2,      immediate_function},      // 28  2  2  upper
  {"7   ",          '7',            OP_KEEP,    9,      enter_digit},             // 29  2  2  lower
  {"10^x",          '}',            OP_CLEAR,   2,      immediate_function},      // 30  2  3  upper
  {"8   ",          '8',            OP_KEEP,    9,      enter_digit},             // 31  2  3  lower
  {"y^x ",          'Y',            OP_SHOW,    2,      binary_operation},        // 32  2  4  upper
  {"9   ",          '9',            OP_KEEP,    9,      enter_digit},             // 33  2  4  lower
  {"INT ",          'I',            OP_CLEAR,   11,     number_portion},          // 34  2  5  upper
  {"X   ",          'x',            OP_SHOW,    12,     binary_operation},        // 35  2  5  lower
  {"XNOR",          'n',            OP_SHOW,    7,      binary_operation},        // 36  3  0  upper
  {"XOR ",          '^',            OP_SHOW,    7,      binary_operation},        // 37  3  0  lower
  {"INV ",          'i',            OP_CLEAR,   5,      toggle_mode},             // 38  3  1  upper
  {"COS ",          ctrl('C'),      OP_CLEAR,   4,      trig_function},           // 39  3  1  lower
  {"ln  ",          'N',            OP_CLEAR,   2,      immediate_function},      // 40  3  2  upper
  {"4   ",          '4',            OP_KEEP,    9,      enter_digit},             // 41  3  2  lower
  {"log ",          'G',            OP_CLEAR,   2,      immediate_function},      // 42  3  3  upper
  {"5   ",          '5',            OP_KEEP,    9,      enter_digit},             // 43  3  3  lower
  {"SQRT",          'S',            OP_CLEAR,   2,      immediate_function},      // 44  3  4  upper
  {"6   ",          '6',            OP_KEEP,    9,      enter_digit},             // 45  3  4  lower
  {"FRAC",          'F',            OP_CLEAR,   11,     number_portion},          // 46  3  5  upper
  {"/   ",          '/',            OP_SHOW,    12,     binary_operation},        // 47  3  5  lower
  {"NOT ",          '~',            OP_CLEAR,   7,      immediate_function},      // 48  4  0  upper
  {"ACC ",          'A',            OP_SHOW,    5,      pending_operation},       // 49  4  0  lower
  {"EXP ",          'E',            OP_SHOW,    5,      enter_exponent},          // 50  4  1  upper
  {"TAN ",          ctrl('T'),      OP_CLEAR,   4,      trig_function},           // 51  4  1  lower
  {"1/x ",          'R',            OP_CLEAR,   2,      immediate_function},      // 52  4  2  upper
  {"1   ",          '1',            OP_KEEP,    9,      enter_digit},             // 53  4  2  lower
  {"x!  ",          '!',            OP_CLEAR,   2,      immediate_function},      // 54  4  3  upper
  {"2   ",          '2',            OP_KEEP,    9,      enter_digit},             // 55  4  3  lower
  {"x^2 ",          '@',            OP_CLEAR,   2,      immediate_function},      // 56  4  4  upper
  {"3   ",          '3',            OP_KEEP,    9,      enter_digit},             // 57  4  4  lower
  {"CHS ",          'C',            OP_CLEAR,   11,     immediate_function},      // 58  4  5  upper
  {"-   ",          '-',            OP_SHOW,    12,     binary_operation},        // 59  4  5  lower
  {"QUIT",          'q',            OP_CLEAR,   5,      quit_program},            // 60  5  0  upper
  {"OFF ",          'o',            OP_CLEAR,   5,      window_key},              // 61  5  0  lower
  {"KEYS",          'K',            OP_CLEAR,   5,      window_key},              // 62  5  1  upper
  {"?   ",          '?',            OP_SHOW,    5,      pending_operation},       // 63  5  1  lower
  {"DEG ",          ctrl('D'),      OP_CLEAR,   1,      set_trig_type},           // 64  5  2  upper
  {"0   ",          '0',            OP_KEEP,    9,      enter_digit},             // 65  5  2  lower
  {"RAD ",          ctrl('R'),      OP_CLEAR,   1,      set_trig_type},           // 66  5  3  upper
  {".   ",          '.',            OP_KEEP,    12,     enter_point},             // 67  5  3  lower
  {"GRAD",          ctrl('G'),      OP_CLEAR,   1,      set_trig_type},           // 68  5  4  upper
  {"=   ",          '=',            OP_CLEAR,   12,     binary_operation},        // 69  5  4  lower
  {"ABS ",          'U',            OP_CLEAR,   11,     number_portion},          // 70  5  5  upper
  {"+   ",          '+',            OP_SHOW,    12,     binary_operation},        // 71  5  5  lower
  {"X   ",          'X',            OP_SHOW,    0,      binary_operation},        // 72  keyboard alias of x
  {"X   ",          '*',            OP_SHOW,    0,      binary_operation},        // 73  keyboard alias of x
  {"    ",          KEY_RETURN,     OP_CLEAR,   0,      binary_operation},        // 74  keyboard alias of =
  {"QUIT",          'Q',            OP_CLEAR,   0,      quit_program},            // 75  keyboard alias of q
  {"    ",          ctrl('L'),      OP_KEEP,    0,      window_key},              // 76  keyboard only: redraw
}};
// clang-format on
static_assert(std::size(button_table) == BUTTON_COUNT);

namespace {

// The aliases run the button they stand for, so handlers see only 'x', '='
// and 'q' for these keys.
char map_alias(char key) {
  switch (key) {
    case 'X':
    case '*':
      return 'x';
    case KEY_RETURN:
      return '=';
    case 'Q':
      return 'q';
    default:
      return key;
  }
}

bool is_error_key(char key) { return std::ranges::find(ERROR_KEYS, key) != ERROR_KEYS.end(); }

}  // namespace

void window_key() {
  switch (calc.cur_key) {
    case 'M':
      calc.window_requests ^= REQUEST_REGISTERS;
      break;
    case 'o':
      calc.window_requests |= REQUEST_ICONIFY;
      break;
    case 'K':
      calc.show_key_captions = !calc.show_key_captions;
      break;
    case ctrl('L'):
      calc.window_requests |= REQUEST_REDRAW;
      break;
    default:
      break;
  }
}

void press_button(int index) {
  if (index < 0 || index >= BUTTON_COUNT) {
    return;
  }
  begin_step(button_table[static_cast<std::size_t>(index)].key);
  process_item(index);
  end_step();
}

void choose_register(char key, int digit) {
  begin_step();
  calc.pending_key = key;
  calc.cur_key = static_cast<char>('0' + digit);
  pending_operation();
  end_step();
}

void enter_recalled_value(double value) {
  calc.display_value = value;
  show_value(calc.display_value);
  calc.number_entered = true;
}

void process_item(int index) {
  // 1. Only table entries.
  if (index < 0 || index >= BUTTON_COUNT) {
    return;
  }
  const ButtonDef& pressed = button_table[static_cast<std::size_t>(index)];

  // 2. The key, with the aliases mapped.
  calc.cur_key = map_alias(pressed.key);

  // 3. The error filter: an error message admits only the error keys, or any
  //    key while help waits for one.  An accepted key ends the error state.
  if (calc.error_state) {
    if (!is_error_key(calc.cur_key) && calc.pending_key != '?') {
      return;
    }
    calc.error_state = false;
  }

  // 4. While an operation waits for a key, the button that started it acts.
  //    pending_key only ever holds a table key, so the search succeeds; should
  //    it not, the pressed entry acts.
  const ButtonDef* acting = &pressed;
  if (calc.pending_key != 0) {
    const int starter = find_button(calc.pending_key);
    if (starter >= 0) {
      acting = &button_table[static_cast<std::size_t>(starter)];
    }
  }

  // 5. The operator item.
  switch (acting->op_display) {
    case OP_SHOW:
      copy_text(calc.op_text, acting->label);
      break;
    case OP_CLEAR:
      copy_text(calc.op_text, "");
      break;
    case OP_KEEP:
      break;
  }

  // 6. The operation, and the tape's lines for what it did.
  const TapeNote note = note_before_item();
  acting->handler();
  note_after_item(note, static_cast<int>(acting - button_table.data()));
}

}  // namespace abacor
