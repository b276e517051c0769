#!/bin/sh
# Checks that includes go only downward, run from the source root: start-up is
# the top layer, which no other folder includes; common.h is the one header
# every layer shares and names no other; the window layer includes from the
# folders above it only common.h, and the engine's state and the display's
# routines in the two files that map, close and repaint the register and bit
# windows, whose visibility and content belong to those layers.
set -u
status=0

if grep -rn '#include "startup/' engine display x11; then
  echo "engine/, display/ and x11/ must not include start-up's headers" >&2
  status=1
fi
if grep -n '#include "' common.h; then
  echo "common.h must include no other header of the project" >&2
  status=1
fi

allowed='x11/events.cpp:#include "display/display.h"
x11/events.cpp:#include "engine/calc.h"
x11/windows.cpp:#include "display/display.h"
x11/windows.cpp:#include "engine/calc.h"'
found=$(grep -rHoE '#include "(engine|display|startup)/[^"]*"' x11 | LC_ALL=C sort)
unexpected=$(printf '%s\n' "$found" | grep -vxF "$allowed")
if [ -n "$unexpected" ]; then
  printf '%s\n' "$unexpected"
  echo "x11/ includes from above it only common.h and the register and bit windows' headers" >&2
  status=1
fi
exit $status
