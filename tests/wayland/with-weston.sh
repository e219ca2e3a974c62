#!/usr/bin/env bash
# Runs a command on a Wayland compositor of its own: Debian's weston with
# its headless backend and the pixman renderer, one output of the size given,
# its screenshooter open to clients (--debug). The command finds it through
# WAYLAND_DISPLAY, with no X display set.
# Usage: with-weston.sh <width>x<height> <command>...
set -euo pipefail
width=${1%x*}
height=${1#*x}
shift
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
weston --backend=headless-backend.so --use-pixman --width="$width" --height="$height" \
    --socket=tarvelo-check --idle-time=0 --debug --log="$runtime/weston.log" &
compositor=$!
stop() {
    kill "$compositor" 2>/dev/null || true
    wait "$compositor" 2>/dev/null || true
    rm -rf "$runtime"
}
trap stop EXIT
for _ in $(seq 100); do
    [ -S "$runtime/tarvelo-check" ] && break
    kill -0 "$compositor" 2>/dev/null || { cat "$runtime/weston.log" >&2; exit 1; }
    sleep 0.05
done
[ -S "$runtime/tarvelo-check" ] || { echo "weston did not start" >&2; cat "$runtime/weston.log" >&2; exit 1; }
export WAYLAND_DISPLAY=tarvelo-check
unset DISPLAY
status=0
"$@" || status=$?
[ "$status" -eq 0 ] || { echo "--- weston's log" >&2; tail -20 "$runtime/weston.log" >&2; }
exit "$status"
