// Help (not yet written).
#include "display/display.h"
#include "startup/startup.h"
#include "x11/window.h"

namespace abacor {

std::FILE* help_file = nullptr;

void locate_help_file(const char*) { calc.help_state = 0; }

void show_help() {}

void toggle_key_captions() { draw_calculator(1); }

}  // namespace abacor
