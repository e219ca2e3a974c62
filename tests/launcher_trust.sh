#!/usr/bin/env bash
# The launcher and a second local user: a data folder that another user can
# change, a data folder that is a link into the player's files, a link of the
# other user's above the data folder (flipped between the player's folder and
# the other's while the launcher starts, a few hundred times), and the
# player's own files where the game keeps its pictures. Each time the
# launcher starts nothing, says why, and every file outside the data folder
# stays byte for byte as it was.
#
# Usage: launcher_trust.sh LAUNCHER
# Needs root to make the second user; without it the test is skipped (77).
set -euo pipefail
launcher=$1

if [ "$(id -u)" != 0 ]; then
    echo "SKIPPED: making a second local user needs root"
    exit 77
fi

other=tvother$$
useradd --no-create-home --shell /usr/sbin/nologin "$other"
work=$(mktemp -d)
trap 'userdel "$other" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
chmod 755 "$work"

home=$work/home
mkdir -m 700 "$home"
seq -f 'a note of the player, line %g' 20 >"$home/notes.txt"
mkdir "$home/Pictures"
printf 'the player'"'"'s own picture\n' >"$home/Pictures/pozadie.png"
printf 'another picture of the player\n' >"$home/Pictures/zapasy.png"
export HOME=$home
unset XDG_DATA_HOME DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen

# Everything outside the data folders, as it is now.
snapshot() {
    (cd "$home" && find . -path ./.local -prune -o -type f -print0 | sort -z | xargs -0 sha256sum)
}
before=$(snapshot)
failures=0

# expect_refusal NAME REASON: the launcher ends with status 1, starts no
# game, names REASON, and leaves the player's files alone.
expect_refusal() {
    local name=$1 reason=$2 output status
    set +e
    output=$(timeout 20 "$launcher" 2>&1)
    status=$?
    set -e
    if [ "$status" != 1 ] || ! grep -q -- "$reason" <<<"$output"; then
        echo "FAIL: $name: status $status, said: $output"
        failures=$((failures + 1))
    elif [ "$(snapshot)" != "$before" ]; then
        echo "FAIL: $name: the player's files changed"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}

# A folder of the other user's, with the history already planted as a link
# to the player's notes.
shared=$work/shared
mkdir -m 755 "$shared" "$shared/tarvelo"
ln -s "$home/notes.txt" "$shared/tarvelo/Historiazapasov.txt"
chown -hR "$other:" "$shared"
export XDG_DATA_HOME=$shared
expect_refusal "another user's data folder" "patrí inému používateľovi"

# The other user's folder above a data folder of the player's.
mkdir -m 755 "$shared/mine"
export XDG_DATA_HOME=$shared/mine
expect_refusal "another user's folder above the data folder" "patrí inému používateľovi"
if [ -e "$shared/mine/tarvelo" ]; then
    echo "FAIL: the launcher made its folder in another user's folder"
    failures=$((failures + 1))
fi

# A folder above the data folder that anyone may write in, not sticky.
mkdir -m 777 "$work/open"
chmod 777 "$work/open"
export XDG_DATA_HOME=$work/open
expect_refusal "a folder anyone may write in" "môžu doň zapisovať aj iní"

# The data folder a link to the player's pictures.
unset XDG_DATA_HOME
mkdir -p "$home/.local/share"
ln -s "$home/Pictures" "$home/.local/share/tarvelo"
expect_refusal "data folder a link into the player's files" "je to odkaz na iný priečinok"
rm "$home/.local/share/tarvelo"

# A link of the other user's in a sticky folder, as /tmp is, standing for
# XDG_DATA_HOME: the launcher refuses it wherever it points, even while the
# other user flips it between the player's own share folder and a folder of
# theirs, and never makes its folder or starts the game in theirs.
sticky=$work/sticky
mkdir -m 1777 "$sticky"
chmod 1777 "$sticky"
mkdir -m 755 "$sticky/theirs"
chown "$other:" "$sticky/theirs"
setpriv --reuid="$other" --regid="$other" --clear-groups \
    ln -s "$home/.local/share" "$sticky/link"
export XDG_DATA_HOME=$sticky/link
expect_refusal "another user's link above the data folder" "je to odkaz iného používateľa"
setpriv --reuid="$other" --regid="$other" --clear-groups bash -c '
    while :; do
        ln -sfn "$1" "$3.new" && mv -T "$3.new" "$3"
        ln -sfn "$2" "$3.new" && mv -T "$3.new" "$3"
    done' flipper "$home/.local/share" "$sticky/theirs" "$sticky/link" &
flipper=$!
ran=0
for round in $(seq 300); do
    set +e
    output=$(timeout 20 "$launcher" 2>&1)
    status=$?
    set -e
    if [ "$status" != 1 ] || ! grep -q "je to odkaz iného používateľa" <<<"$output"; then
        ran=$((ran + 1))
        [ "$ran" = 1 ] && echo "FAIL: round $round of the flipped link: status $status, said: $output"
    fi
done
kill "$flipper"
wait "$flipper" 2>/dev/null || true
if [ "$ran" != 0 ]; then
    echo "FAIL: $ran of 300 starts through the flipped link were not refused"
    failures=$((failures + 1))
elif [ -n "$(ls -A "$sticky/theirs")" ]; then
    echo "FAIL: the launcher made something in the other user's folder: $(ls -A "$sticky/theirs")"
    failures=$((failures + 1))
elif [ "$(snapshot)" != "$before" ]; then
    echo "FAIL: the flipped link: the player's files changed"
    failures=$((failures + 1))
else
    echo "ok: 300 starts through another user's link flipped all the while"
fi
unset XDG_DATA_HOME

# The player's own files where the game keeps its pictures' links.
mkdir -m 755 "$home/.local/share/tarvelo"
cp "$home/Pictures/pozadie.png" "$home/.local/share/tarvelo/pozadie.png"
inside=$(sha256sum <"$home/.local/share/tarvelo/pozadie.png")
expect_refusal "a picture of the player's in the data folder" "obsahuje váš súbor"
if [ "$(sha256sum <"$home/.local/share/tarvelo/pozadie.png")" != "$inside" ]; then
    echo "FAIL: the launcher changed the player's picture in its folder"
    failures=$((failures + 1))
fi

[ "$failures" = 0 ]
