#!/usr/bin/env bash
# The launcher and a second local user: a data folder that another user can
# change, a data folder that is a link into the player's files, and the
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
