#!/bin/sh
# Runs a command on a D-Bus session bus of its own, as a desktop session has
# one, with a runtime folder of its own (where the AT-SPI bus that the
# session bus may start keeps its socket; without one it lies under the home,
# which every session of the same user shares). The bus ends with the
# command, and the script returns only once it is gone, so that no daemon of
# a test outlives it.
# Usage: session-bus.sh <command> [<argument>...]
set -eu
work=$(mktemp -d)
chmod 700 "$work"
mkdir -m 700 "$work/runtime"
bus=
stop() {
    if [ -n "$bus" ]; then
        kill "$bus" 2>/dev/null || true
        wait "$bus" 2>/dev/null || true
        bus=
    fi
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
# The daemon writes its address into the pipe once it listens; it stays this
# script's child, so that its end can be waited for. The services it starts
# (the AT-SPI bus) take its environment, with the runtime folder.
mkfifo "$work/address"
XDG_RUNTIME_DIR=$work/runtime dbus-daemon --session --nofork --print-address=3 \
    3>"$work/address" 2>"$work/bus.log" &
bus=$!
address=
read -r address <"$work/address" || true
if [ -z "$address" ]; then
    echo "session-bus.sh: dbus-daemon did not start:" >&2
    cat "$work/bus.log" >&2
    exit 1
fi
status=0
DBUS_SESSION_BUS_ADDRESS=$address XDG_RUNTIME_DIR=$work/runtime "$@" || status=$?
exit "$status"
