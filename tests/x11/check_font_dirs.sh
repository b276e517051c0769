#!/bin/sh
# The font folders that the X tests are configured with by default are found
# by asking the system: a server started with the font path it was built
# with must report them, and where fontutil's pkg-config file is installed
# it must name the same folders.  Each must hold the fonts the tests use.
#
#   check_font_dirs.sh FONT_DIRS_SCRIPT XVFB_SCRIPT STATE FIRST
set -eu
script=$1
xvfb=$2
state=$3
first=$4
server=$(sh "$script" server "$xvfb" "$state" "$first") ||
  { echo "a server started without -fp reports no misc and 75-dpi font folders"; exit 1; }
misc=${server%,*}
dpi75=${server#*,}
grep -q '^fixed[[:space:]]' "$misc/fonts.alias" ||
  { echo "$misc has no font named fixed"; exit 1; }
grep -q 'helvetica-bold-r-normal--14-' "$dpi75/fonts.dir" ||
  { echo "$dpi75 holds no 14-point Helvetica Bold"; exit 1; }
if command -v pkg-config >/dev/null 2>&1 && pkg-config --exists fontutil; then
  named=$(sh "$script" pkg-config) ||
    { echo "fontutil's fontrootdir holds no misc and 75-dpi fonts"; exit 1; }
  [ "$named" = "$server" ] ||
    { echo "fontutil names $named, the server reports $server"; exit 1; }
fi
echo "font folders: $server"
