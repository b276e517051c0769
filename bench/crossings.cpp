// abacor-bench-crossings: how often one event crosses between the engine and
// the display, counted over the headless driver's window layer.  The two
// libraries are built shared for this program alone, with every function's
// entry instrumented; a call counts when its caller and the called function
// lie in different ones of the two.  Prints the calls down (display to
// engine) and up (engine to display) for a digit, an operator, =, an undo, a
// redo and a full repaint.
#include <dlfcn.h>

#include <cstdio>

#include "display/display.h"
#include "engine/calc.h"
#include "x11/window.h"

namespace {

struct Crossings {
  bool counting;
  const void* engine;  // the load address of each library
  const void* display;
  long down;
  long up;
};

Crossings crossings = {};

const void* library_of(void* address) {
  Dl_info info = {};
  return dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

}  // namespace

// The compiler calls this on entry to every instrumented function, with the
// function and the place it was called from; the name is the compiler's.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" __attribute__((no_instrument_function)) void __cyg_profile_func_enter(void* function,
                                                                                 void* call_site) {
  if (!crossings.counting) {
    return;
  }
  crossings.counting = false;  // dladdr may run instrumented code of its own
  const void* callee = library_of(function);
  const void* caller = library_of(call_site);
  if (caller == crossings.display && callee == crossings.engine) {
    ++crossings.down;
  } else if (caller == crossings.engine && callee == crossings.display) {
    ++crossings.up;
  }
  crossings.counting = true;
}

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" __attribute__((no_instrument_function)) void __cyg_profile_func_exit(void*, void*) {}

namespace {

using namespace abacor;

struct Measured {
  const char* name;
  int code;  // the event handed to handle_event
  char key;  // for EV_KEY
};

// Typed after "12+3" has been entered, in this order: each row's state is
// what the rows before it left.
constexpr Measured ROWS[] = {
    {"a digit key (7)", EV_KEY, '7'},  {"an operator key (+)", EV_KEY, '+'},
    {"a digit key (5)", EV_KEY, '5'},  {"= key", EV_KEY, '='},
    {"undo (Ctrl+Z)", EV_UNDO, 0},     {"redo (Ctrl+Y)", EV_REDO, 0},
    {"a full repaint", EV_REPAINT, 0},
};

void type(const char* keys) {
  for (const char* k = keys; *k != '\0'; ++k) {
    event_char = event_char_value(*k);
    handle_event(EV_KEY);
  }
}

}  // namespace

int main() {
  crossings.engine = library_of(reinterpret_cast<void*>(&process_item));
  crossings.display = library_of(reinterpret_cast<void*>(&handle_event));
  if (crossings.engine == nullptr || crossings.engine == crossings.display) {
    std::fprintf(stderr, "abacor-bench-crossings: the engine and the display are not apart\n");
    return 1;
  }
  // The state start-up leaves, and the first repaint.
  colour_display = 1;
  calc = initial_calc_state();
  calc.base = BASE_DEC;
  calc.trig_type = TRIG_DEG;
  calc.display_type = TYPE_FIX;
  grey_digit_buttons(BASE_DEC);
  clear_all();
  handle_event(EV_REPAINT);
  type("12+3");

  std::printf("\n%-36s %10s %10s  %-16s %s\n", "engine and display calls (headless)", "down", "up",
              "target", "met");
  for (const Measured& m : ROWS) {
    event_char = event_char_value(m.key);
    crossings.down = crossings.up = 0;
    crossings.counting = true;
    handle_event(m.code);
    crossings.counting = false;
    const long all = crossings.down + crossings.up;
    std::printf("%-36s %10ld %10ld  %-16s %s\n", m.name, crossings.down, crossings.up,
                "<= 2, none up", all <= 2 && crossings.up == 0 ? "yes" : "NO");
  }
  return 0;
}
