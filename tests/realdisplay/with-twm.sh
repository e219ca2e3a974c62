#!/bin/sh
# Runs a command on $DISPLAY under twm, started here with the settings file
# given first, and ends twm when the command ends.
# Usage: with-twm.sh <twmrc> <command> [<argument>...]
set -u
settings=$1
shift
# twm warns of every character set its one font lacks; that is noise here.
twm -f "$settings" >/dev/null 2>&1 &
manager=$!
"$@"
status=$?
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
exit "$status"
