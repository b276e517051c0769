#!/bin/sh
# Validates the AppStream metadata without the network and checks that it
# describes this program: the id, the desktop entry it launches and the
# release of this version.
#
# The id is the program's name rather than a reversed domain name: the
# project has no domain, and the id must match the desktop entry's name.
# The validator's warning about that is lowered to a note; anything else it
# reports as a warning or an error fails.
file=$1
version=$2
out=$(appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info "$file" 2>&1) ||
  { echo "$out"; exit 1; }
! printf '%s\n' "$out" | grep -Eq '^(E|W):' || { echo "$out"; exit 1; }
grep -q '<component type="desktop-application">' "$file" || { echo "not a desktop application"; exit 1; }
grep -q '<id>abacor</id>' "$file" || { echo "the id is not abacor"; exit 1; }
grep -q '<launchable type="desktop-id">abacor.desktop</launchable>' "$file" ||
  { echo "it does not launch abacor.desktop"; exit 1; }
grep -q '<content_rating type="oars-1.1"' "$file" || { echo "no content rating"; exit 1; }
grep -q "<release version=\"$version\"" "$file" || { echo "no release $version"; exit 1; }
