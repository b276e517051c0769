#!/bin/sh
# Validates the desktop entry and checks what it must and must not say.
entry=$1
out=$(desktop-file-validate "$entry" 2>&1) || { echo "$out"; exit 1; }
[ -z "$out" ] || { echo "$out"; exit 1; }
grep -qx 'Categories=.*' "$entry" || { echo "no Categories"; exit 1; }
for category in Utility Calculator; do
  grep -Eq "^Categories=(.*;)?$category;" "$entry" || { echo "not in $category"; exit 1; }
done
grep -qx 'StartupNotify=false' "$entry" || { echo "StartupNotify is not false"; exit 1; }
grep -qx 'StartupWMClass=Abacor' "$entry" || { echo "StartupWMClass is not the window's class Abacor"; exit 1; }
grep -qx 'Keywords=calculator;scientific;programmer;hex;binary;bits;history;' "$entry" || { echo "Keywords are not the searched words"; exit 1; }
grep -qx 'Icon=abacor' "$entry" || { echo "Icon is not the installed abacor icon"; exit 1; }
