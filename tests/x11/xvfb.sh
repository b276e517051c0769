#!/bin/sh
# Starts or stops a private Xvfb for the tests against a real X server.
#
#   xvfb.sh start STATE DEPTH FONTPATH   start a server, write ":N" to STATE
#   xvfb.sh stop STATE                   stop the server STATE names
#
# The server picks a free display number itself (-displayfd) and writes it
# once it accepts connections, so nothing here guesses or sleeps blindly; the
# wait for that number is bounded.
set -eu
command=$1
state=$2

case $command in
start)
  depth=$3
  fontpath=$4
  rm -f "$state" "$state.fd" "$state.pid"
  : >"$state.fd"
  # Its own session and no inherited output, so that CTest does not wait for
  # the server when the set-up test ends.
  setsid Xvfb -displayfd 3 -screen 0 1024x768x"$depth" -fp "$fontpath" \
    -nolisten tcp -noreset </dev/null >"$state.log" 2>&1 3>"$state.fd" &
  echo $! >"$state.pid"
  tries=0
  until grep -q '^[0-9][0-9]*$' "$state.fd"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 400 ] || ! kill -0 "$(cat "$state.pid")" 2>/dev/null; then
      echo "Xvfb did not start:" >&2
      cat "$state.log" >&2
      exit 1
    fi
    sleep 0.025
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
  echo "usage: $0 start STATE DEPTH FONTPATH | stop STATE" >&2
  exit 2
  ;;
esac
