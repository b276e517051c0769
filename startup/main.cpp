// The program's entry: everything happens in start_calculator.
#include "startup/startup.h"

int main(int argc, char** argv) { abacor::start_calculator(argc, argv); }
