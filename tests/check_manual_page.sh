#!/bin/sh
# Renders each manual page given with groff, with man and (where installed)
# with mandoc, and fails on any warning one prints or when lexgrog cannot
# read its NAME line.  Each page's sections that man-pages(7) names must
# come in its order, and each table must render without a blank line among
# its rows at the usual terminal widths.
status=0
# The sections of man-pages(7), in its order.
order='NAME|LIBRARY|SYNOPSIS|CONFIGURATION|DESCRIPTION|OPTIONS|EXIT STATUS|RETURN VALUE|ERRORS|ENVIRONMENT|FILES|ATTRIBUTES|VERSIONS|STANDARDS|HISTORY|NOTES|CAVEATS|BUGS|EXAMPLES|AUTHORS|REPORTING BUGS|COPYRIGHT|SEE ALSO'
for page in "$@"; do
  out=$(groff -t -man -Tutf8 -ww -z "$page" 2>&1) || status=1
  [ -z "$out" ] || { printf '%s (groff):\n%s\n' "$page" "$out"; status=1; }
  out=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || status=1
  [ -z "$out" ] || { printf '%s (man):\n%s\n' "$page" "$out"; status=1; }
  # mandoc, where it is installed (BSD systems and some desktops read pages
  # with it), must find nothing either, a .TH date it cannot read included.
  if command -v mandoc >/dev/null 2>&1; then
    out=$(mandoc -Tlint -W warning "$page" 2>&1)
    [ -z "$out" ] || { printf '%s (mandoc):\n%s\n' "$page" "$out"; status=1; }
  fi
  # The NAME line that apropos and whatis index.
  lexgrog "$page" | grep -q ": \"abacor - " || { lexgrog "$page"; status=1; }

  out=$(awk -v order="$order" '
    BEGIN { n = split(order, names, "|"); for (i = 1; i <= n; i++) rank[names[i]] = i }
    /^\.SH / {
      name = substr($0, 5); gsub(/"/, "", name)
      if (name in rank) {
        if (rank[name] < last) print name " comes after " previous
        last = rank[name]; previous = name
      }
    }' "$page")
  [ -z "$out" ] || { printf '%s (sections out of order):\n%s\n' "$page" "$out"; status=1; }

  # Each table's row count and its first row as it reads rendered.
  tables=$(awk '
    $0 == ".TS" { state = 1; rows = 0; next }
    $0 == ".TE" { print rows "\t" first; state = 0; next }
    state == 1 { if ($0 ~ /\.$/) state = 2; next }
    state == 2 {
      if (++rows == 1) {
        first = $0
        gsub(/\\f[BIRP]|\\&/, "", first); gsub(/\\-/, "-", first); gsub(/\t/, " ", first)
      }
    }' "$page")
  for width in 64 72 79 80 81 100 120 132; do
    out=$(MANWIDTH=$width man -l "$page" 2>/dev/null | awk -v tables="$tables" '
      BEGIN { n = split(tables, list, "\n") }
      { line = $0; gsub(/[ \t]+/, " ", line); sub(/^ /, "", line); sub(/ $/, "", line) }
      left > 0 { if (line == "") { print "a blank line inside table " k; left = 0 } else left-- }
      k < n {
        split(list[k + 1], t, "\t")
        if (line == t[2]) { k++; left = t[1] - 1 }
      }
      END { if (k < n) print "table " k + 1 " not found" }')
    [ -z "$out" ] || { printf '%s at %s columns:\n%s\n' "$page" "$width" "$out"; status=1; }
  done
done
exit $status
