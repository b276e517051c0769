#!/bin/sh
# Prints the folders of the X server's misc fonts (xfonts-base: "fixed",
# "6x10", the cursor font) and 75-dpi fonts as "MISC,75DPI", found either
#   font_dirs.sh pkg-config              from fontutil's fontrootdir, or
#   font_dirs.sh server XVFB STATE FIRST from the font path a server started
#                                        without -fp reports, or
#   font_dirs.sh any XVFB STATE FIRST    the first way, else the second;
# XVFB is xvfb.sh, STATE a state file, FIRST the lowest display number.  A
# way fails unless both folders hold a fonts.dir.
set -eu
way=$1

# pick SUFFIX DIR...: the first DIR that ends in /SUFFIX and holds fonts.
pick() {
  suffix=$1
  shift
  for dir in "$@"; do
    dir=${dir%:unscaled}
    dir=${dir%/}
    case $dir in
    */"$suffix")
      if [ -f "$dir/fonts.dir" ]; then
        echo "$dir"
        return 0
      fi
      ;;
    esac
  done
  return 1
}

# found DIR...: prints MISC,75DPI from the folders given.
found() {
  misc=$(pick misc "$@") && dpi75=$(pick 75dpi "$@") && echo "$misc,$dpi75"
}

from_pkg_config() {
  root=$(pkg-config --variable=fontrootdir fontutil 2>/dev/null) && [ -n "$root" ] &&
    found "$root/misc" "$root/75dpi"
}

from_server() {
  xvfb=$1
  state=$2
  "$xvfb" start "$state" 24 "" "$3" >/dev/null || return 1
  path=$(DISPLAY=$(cat "$state") xset q | sed -n '/^Font Path:/{n;s/^ *//;p;}') || path=
  "$xvfb" stop "$state"
  old_ifs=$IFS
  IFS=,
  # shellcheck disable=SC2086 # the path's commas split it
  set -- $path
  IFS=$old_ifs
  found "$@"
}

case $way in
pkg-config) from_pkg_config ;;
server) from_server "$2" "$3" "$4" ;;
any) from_pkg_config || from_server "$2" "$3" "$4" ;;
*)
  echo "usage: $0 pkg-config | server XVFB STATE FIRST | any XVFB STATE FIRST" >&2
  exit 2
  ;;
esac
