#!/bin/sh
# Runs a command as an ordinary user, in the folder HOME names: run by root
# it drops to the user nobody (its own id and group, no other groups, no
# capabilities), so that what the command may write is what a normal user
# may; run by anyone else it runs the command as that user.
#
#   HOME=FOLDER as_user.sh COMMAND [ARGUMENT...]
set -eu
cd "$HOME"
if [ "$(id -u)" -ne 0 ]; then
  exec "$@"
fi
exec setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups \
  --inh-caps=-all --bounding-set=-all -- "$@"
