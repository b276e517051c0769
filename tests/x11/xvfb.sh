#!/bin/sh
# Starts or stops a private Xvfb for the tests against a real X server:
#   xvfb.sh start STATE DEPTH FONTPATH [FIRST [SIZE]]   writes ":N" to STATE
#   xvfb.sh stop STATE
# SIZE defaults to 1024x768; an empty FONTPATH keeps the built-in font path.
# The server takes the first free display number from FIRST (default 100)
# on, never a low one a desktop may take later; a number another server
# holds makes Xvfb give up at once and the next is tried.  It writes its
# number (-displayfd) once it accepts connections, so every wait is bounded.
set -eu
command=$1
state=$2

case $command in
start)
  depth=$3
  fontpath=$4
  number=${5:-100}
  size=${6:-1024x768}
  last=$((number + 63))
  rm -f "$state" "$state.fd" "$state.pid"
  while :; do
    : >"$state.fd"
    # Its own session and no inherited output, so that CTest does not wait
    # for the server when the set-up test ends.
    setsid Xvfb ":$number" -displayfd 3 -screen 0 "$size"x"$depth" ${fontpath:+-fp "$fontpath"} \
      -nolisten tcp -noreset </dev/null >"$state.log" 2>&1 3>"$state.fd" &
    echo $! >"$state.pid"
    tries=0
    until grep -q '^[0-9][0-9]*$' "$state.fd"; do
      tries=$((tries + 1))
      if ! kill -0 "$(cat "$state.pid")" 2>/dev/null; then
        break
      fi
      if [ "$tries" -gt 400 ]; then
        kill "$(cat "$state.pid")" 2>/dev/null || true
        echo "Xvfb did not start on :$number:" >&2
        cat "$state.log" >&2
        exit 1
      fi
      sleep 0.025
    done
    grep -q '^[0-9][0-9]*$' "$state.fd" && break
    # The server ended: another one has this number, or it cannot start at all.
    if ! grep -Eq 'already active|listening sockets' "$state.log" || [ "$number" -ge "$last" ]; then
      echo "Xvfb did not start on :$number:" >&2
      cat "$state.log" >&2
      exit 1
    fi
    number=$((number + 1))
  done
  echo ":$(cat "$state.fd")" >"$state"
  echo "Xvfb on $(cat "$state"), depth $depth"
  ;;
stop)
  if [ -f "$state.pid" ]; then
    kill "$(cat "$state.pid")" 2>/dev/null || true
  fi
  rm -f "$state" "$state.fd" "$state.pid"
  ;;
*)
  echo "usage: $0 start STATE DEPTH FONTPATH [FIRST [SIZE]] | stop STATE" >&2
  exit 2
  ;;
esac
