#!/bin/sh
# Fails when a process that a test of this build started still runs once
# every test has ended: a game left open, an X server, a compositor, or a
# D-Bus daemon (a session bus that libdbus launched by itself, the AT-SPI
# bus). Every test's environment carries TARVELO_TEST_RUN=<build dir>:<test>
# (tests/CMakeLists.txt), which whatever it starts inherits; processes of
# other builds and of the desktop carry none or another, and are left alone.
# Servers ended by their tests may take a moment to go, so the check waits a
# little before it fails; it then ends what it reported.
# Usage: leftovers.sh <build dir>
set -u
mark="TARVELO_TEST_RUN=$1:"

left() {
    # A zombie's environment reads empty, so the dead are not counted.
    grep -lzF -- "$mark" /proc/[0-9]*/environ 2>/dev/null | sed 's|^/proc/\([0-9]*\)/environ$|\1|'
}

pids=$(left)
tries=0
while [ -n "$pids" ] && [ "$tries" -lt 50 ]; do
    sleep 0.2
    tries=$((tries + 1))
    pids=$(left)
done
if [ -z "$pids" ]; then
    echo "no process of the tests is left"
    exit 0
fi
echo "still running after the tests ended (the process, its parent, the test, its command):"
for pid in $pids; do
    parent=$(sed -n 's/^PPid:[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null)
    test=$(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | sed -n "s|^$mark||p" | head -n 1)
    command=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)
    echo "  $pid ${parent:-?} ${test:-?} ${command:-?}"
done
# shellcheck disable=SC2086
kill $pids 2>/dev/null
exit 1
