#!/bin/sh
# The build tree's launcher prepares a data folder and becomes the game: an
# existing history is kept byte for byte, a missing one is made empty, and
# every picture is linked; under any umask the folders it makes are 0700.
# The game is told the folder it was started in, for a match file named by a
# relative path. The game is stopped as soon as it has started.
# Usage: launcher.sh <launcher> <picture>...
set -eu
launcher=$1
shift
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

# Starts the launcher with $data as the data home and waits until it has
# become the game, which it does only once the folder is prepared.
start() {
    XDG_DATA_HOME=${1:-$data} QT_QPA_PLATFORM=offscreen "$launcher" >"$data/out" 2>&1 &
    pid=$!
    tries=0
    until readlink "/proc/$pid/exe" 2>/dev/null | grep -q '/tarvelo$'; do
        tries=$((tries + 1))
        if [ $tries -gt 200 ] || ! kill -0 $pid 2>/dev/null; then
            echo "the launcher did not become the game:" >&2
            cat "$data/out" >&2
            exit 1
        fi
        sleep 0.05
    done
    started_in=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^TARVELO_START_DIRECTORY=//p')
    kill $pid
    wait $pid || true
}

history=$data/tarvelo/Historiazapasov.txt
mkdir -p "$data/tarvelo"
printf 'Ann 300:0 Bob\r\nCy 0:200 Dan\r\n' >"$history"
start
if [ "$(od -c "$history")" != "$(printf 'Ann 300:0 Bob\r\nCy 0:200 Dan\r\n' | od -c)" ]; then
    echo "the launcher changed an existing history:" >&2
    od -c "$history" >&2
    exit 1
fi

rm "$history"
start
if [ ! -f "$history" ] || [ -s "$history" ]; then
    echo "the launcher did not make an empty history" >&2
    exit 1
fi
for picture in "$@"; do
    if [ ! -L "$data/tarvelo/$picture" ] || [ ! -f "$data/tarvelo/$picture" ]; then
        echo "the launcher did not link $picture" >&2
        exit 1
    fi
done
# A first start under each umask makes every missing folder on the way, and
# only private ones, and starts the game.
for mask in 000 002 022 077; do
    home=$data/umask$mask
    (umask $mask && start "$home/deep/share")
    for folder in "$home" "$home/deep" "$home/deep/share" "$home/deep/share/tarvelo"; do
        mode=$(stat -c %a "$folder")
        if [ "$mode" != 700 ]; then
            echo "with umask $mask the launcher made $folder with mode $mode" >&2
            exit 1
        fi
    done
    if [ ! -f "$home/deep/share/tarvelo/Historiazapasov.txt" ]; then
        echo "with umask $mask the launcher made no history" >&2
        exit 1
    fi
done
mkdir "$data/started here"
here=$(cd "$data/started here" && pwd -P)
cd "$here"
start
cd /
if [ "$started_in" != "$here" ]; then
    echo "the game was told it started in \"$started_in\", not in \"$here\"" >&2
    exit 1
fi
echo "launcher ok"
