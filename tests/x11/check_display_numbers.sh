#!/bin/sh
# The private servers' display numbers: a server started from FIRST on takes
# no number below it, and one started from a number that is taken goes past
# it.
#
#   check_display_numbers.sh XVFB_SCRIPT STATE_DIR FONTPATH FIRST
set -eu
xvfb=$1
dir=$2
fontpath=$3
first=$4
mkdir -p "$dir"
trap '"$xvfb" stop "$dir/a"; "$xvfb" stop "$dir/b"' EXIT
"$xvfb" start "$dir/a" 24 "$fontpath" "$first" >/dev/null
a=$(sed 's/^://' "$dir/a")
[ "$a" -ge "$first" ] || { echo "the server took :$a, below :$first"; exit 1; }
"$xvfb" start "$dir/b" 24 "$fontpath" "$a" >/dev/null
b=$(sed 's/^://' "$dir/b")
[ "$b" -gt "$a" ] || { echo "the second server took :$b, not past the taken :$a"; exit 1; }
echo "servers on :$a and :$b from :$first"
