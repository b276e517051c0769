#!/bin/sh
# Runs a command with a package's files at their installed places, without
# installing it: in a mount namespace of its own, the /usr of the folder the
# package was unpacked into (dpkg -x) lies over the system's /usr as a
# read-only overlay.  The package's /usr/bin/abacor and
# /usr/share/abacor/abacor.help are then there, and everything else is the
# system's.  Nothing outside the command's namespace changes.  The superuser
# needs no user namespace for it, which a chroot or container may not allow.
#
#   in_package_root.sh ROOT COMMAND [ARGUMENT...]
set -eu
root=$1
shift
as_root=--map-root-user
[ "$(id -u)" -eq 0 ] && as_root=
exec unshare --mount $as_root sh -c \
  'mount -t overlay abacor-package -o "lowerdir=$0/usr:/usr" /usr && exec "$@"' "$root" "$@"
