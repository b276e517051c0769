#!/bin/sh
# Checks that includes go only downward, run from the source root: start-up is
# the top layer, which no other folder includes; the display draws what the
# engine's state says and the engine includes no display header; the window
# layer hands up codes and includes from the folders above it nothing at all;
# common.h, the one header every layer shares, names no other.
set -u
status=0

if grep -rn '#include "startup/' engine display x11; then
  echo "engine/, display/ and x11/ must not include start-up's headers" >&2
  status=1
fi
if grep -rn '#include "display/' engine x11; then
  echo "engine/ and x11/ must not include the display's headers" >&2
  status=1
fi
if grep -rn '#include "engine/' x11; then
  echo "x11/ must not include the engine's headers" >&2
  status=1
fi
if grep -n '#include "' common.h; then
  echo "common.h must include no other header of the project" >&2
  status=1
fi
exit $status
