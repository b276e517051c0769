// abacor-bench-crossings: how often one event crosses between the engine and
// the display, counted over the headless driver's window layer.  The two
// libraries are built shared for this program alone, with every function's
// entry instrumented; a call counts when its caller and the called function
// lie in different ones of the two.  Prints the calls down (display to
// engine) and up (engine to display) for each row's event; --list prints
// every counted call as caller -> callee.
#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "display/display.h"
#include "engine/calc.h"
#include "x11/window.h"

namespace {

// The caller is the instrumented function entered last and not yet left,
// not the one that the call site lies in: for a function inlined into
// another the compiler passes the return address of the function it was
// inlined into.  An engine function that the display calls and that has
// button_table's operator[] inlined in its loop would otherwise count each
// of those inlined calls as a call from the display.  An inline function of
// an engine header (find_button, the tape's readers) has its copy in each
// library that uses it, so the display's reading of the state through one
// is no call into the engine, as its reading of calc's fields is not.
constexpr int STACK_SIZE = 512;

struct Crossings {
  bool counting;
  bool listing;        // print each counted call
  const void* engine;  // the load address of each library
  const void* display;
  long down;
  long up;
  int depth;                              // instrumented functions being run
  std::array<void*, STACK_SIZE> running;  // the first STACK_SIZE of them
};

Crossings crossings = {};

__attribute__((no_instrument_function)) const void* library_of(void* address) {
  Dl_info info = {};
  return dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

// The function's name as the dynamic symbols give it, or its library's name
// and offset for one that is not exported (anonymous namespaces).
__attribute__((no_instrument_function)) void print_function(void* address) {
  Dl_info info = {};
  if (dladdr(address, &info) == 0) {
    std::printf("%p", address);
  } else if (info.dli_sname != nullptr) {
    std::printf("%s", info.dli_sname);
  } else {
    const auto offset = reinterpret_cast<std::uintptr_t>(address) -
                        reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    std::printf("%s+0x%jx", info.dli_fname, static_cast<std::uintmax_t>(offset));
  }
}

__attribute__((no_instrument_function)) void list_call(const char* way, void* caller,
                                                       void* callee) {
  std::printf("  %-4s ", way);
  print_function(caller);
  std::printf(" -> ");
  print_function(callee);
  std::printf("\n");
}

__attribute__((no_instrument_function)) void count_call(void* caller, void* callee) {
  const void* from = library_of(caller);
  const void* to = library_of(callee);
  const char* way = nullptr;
  if (from == crossings.display && to == crossings.engine) {
    ++crossings.down;
    way = "down";
  } else if (from == crossings.engine && to == crossings.display) {
    ++crossings.up;
    way = "up";
  }
  if (way != nullptr && crossings.listing) {
    list_call(way, caller, callee);
  }
}

}  // namespace

// The compiler calls these on entry to and exit from every instrumented
// function, with the function and the place it was called from; the names
// are the compiler's.  A call from outside both libraries (this program's
// main, the headless window layer) has no instrumented caller and is not
// counted.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" __attribute__((no_instrument_function)) void __cyg_profile_func_enter(void* function,
                                                                                 void* call_site) {
  static_cast<void>(call_site);
  const int depth = crossings.depth++;
  if (depth < STACK_SIZE) {
    crossings.running[static_cast<std::size_t>(depth)] = function;
  }
  if (crossings.counting && depth > 0 && depth <= STACK_SIZE) {
    count_call(crossings.running[static_cast<std::size_t>(depth - 1)], function);
  }
}

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" __attribute__((no_instrument_function)) void __cyg_profile_func_exit(void*, void*) {
  --crossings.depth;
}

namespace {

using namespace abacor;

struct Measured {
  const char* name;
  int code;  // the event handed to handle_event
  char key;  // for EV_KEY
};

// Typed after "12+3" has been entered, in this order: each row's state is
// what the rows before it left.  The last two store the display in a
// register, whose line the register window then shows anew.
constexpr Measured ROWS[] = {
    {"a digit key (7)", EV_KEY, '7'},  {"an operator key (+)", EV_KEY, '+'},
    {"a digit key (5)", EV_KEY, '5'},  {"= key", EV_KEY, '='},
    {"undo (Ctrl+Z)", EV_UNDO, 0},     {"redo (Ctrl+Y)", EV_REDO, 0},
    {"a full repaint", EV_REPAINT, 0}, {"STO (s)", EV_KEY, 's'},
    {"its register (1)", EV_KEY, '1'},
};

void type(const char* keys) {
  for (const char* k = keys; *k != '\0'; ++k) {
    event_char = event_char_value(*k);
    handle_event(EV_KEY);
  }
}

void print_table(const char* title) {
  std::printf("\n%-36s %10s %10s  %-16s %s\n", title, "down", "up", "target", "met");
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
}

}  // namespace

int main(int argc, char** argv) {
  crossings.listing = argc > 1 && std::strcmp(argv[1], "--list") == 0;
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

  print_table("engine and display calls (headless)");
  // The same keys again with the register, tape and bit windows shown and
  // drawn, whose lines the refresh compares after every event.
  toggle_register_window();
  toggle_tape();
  toggle_bit_window();
  handle_event(EV_REPAINT_REGS);
  handle_event(EV_REPAINT_TAPE);
  handle_event(EV_REPAINT_BITS);
  print_table("... with MEM, tape and bits shown");
  return 0;
}
