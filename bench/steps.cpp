// abacor-bench-steps: what the undo bookkeeping of one step costs, without a
// display.  The engine runs over the headless driver's window layer; each
// step is begin_step, a change of the state, end_step: two snapshots, their
// comparison and the ring's slot.  Prints nanoseconds per step for a step
// that changes the state and for an action that changes nothing.
#include <cstdio>
#include <ctime>

#include "display/display.h"
#include "engine/calc.h"
#include "startup/startup.h"

namespace {

double now_ns() {
  timespec t = {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

}  // namespace

int main() {
  using namespace abacor;
  init_calculator_state();
  constexpr int STEPS = 1000000;
  double start = now_ns();
  for (int i = 0; i < STEPS; ++i) {
    begin_step();
    calc.memory_regs[static_cast<std::size_t>(i % REGISTER_COUNT)] += 1;
    end_step();
  }
  const double changing = (now_ns() - start) / STEPS;
  start = now_ns();
  for (int i = 0; i < STEPS; ++i) {
    begin_step();
    end_step();
  }
  const double unchanged = (now_ns() - start) / STEPS;
  std::printf("\n%-36s %10s  %-30s %s\n", "undo bookkeeping (headless)", "ns", "target", "met");
  std::printf("%-36s %10.0f  %-30s %s\n", "a step that changes the state", changing, "<1000 ns",
              changing < 1000 ? "yes" : "NO");
  std::printf("%-36s %10.0f  %-30s %s\n", "an action that changes nothing", unchanged, "<1000 ns",
              unchanged < 1000 ? "yes" : "NO");
  return 0;
}
