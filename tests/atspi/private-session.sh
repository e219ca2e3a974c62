#!/bin/sh
# Runs the command on a session bus of its own (dbus-run-session) whose
# AT-SPI bus keeps its socket in a runtime folder of its own. Without one the
# socket lies under the home, which every session of the same user shares,
# so that two checks at the same time would take each other's.
# Usage: private-session.sh <command>...
set -eu
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
status=0
XDG_RUNTIME_DIR=$runtime dbus-run-session -- "$@" || status=$?
exit "$status"
