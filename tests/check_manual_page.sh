#!/bin/sh
# Renders each manual page given with groff and with man, and fails on any
# warning either prints.
status=0
for page in "$@"; do
  out=$(groff -t -man -Tutf8 -ww -z "$page" 2>&1) || status=1
  [ -z "$out" ] || { printf '%s (groff):\n%s\n' "$page" "$out"; status=1; }
  out=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || status=1
  [ -z "$out" ] || { printf '%s (man):\n%s\n' "$page" "$out"; status=1; }
done
exit $status
