#!/usr/bin/env bash
# The installed desktop entry as the desktop reads it: GLib's own loader
# (through python3-gi), from a fresh home whose PATH has only the system's
# folders. Installed as the README does into ~/.local, and into a prefix
# whose path needs quoting, the entry is listed and its Exec lines start the
# installed launcher; installed for /usr and in the Debian package it keeps
# Exec=tarvelo. The match files' type is installed with it: a file is known
# by its name or by its first line, and the entry opens it.
# Usage: desktop-entry.sh <cmake> <build dir> <source dir>
set -euo pipefail
cmake=$1
build_dir=$2
source_dir=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
entry=org.tarvelo.Tarvelo.desktop

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

install_to() { # prefix [destdir]
    DESTDIR=${2:-} "$cmake" --install "$build_dir" --prefix "$1" >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log"; fail "cannot install into $1"; }
}

# Runs GLib's loader in the session a desktop would give a fresh home:
# XDG_DATA_HOME unset, the system's PATH without ~/.local/bin. Prints what it
# found of the entry; fails when it is not in the list of applications.
glib_view() { # home data_dirs
    env -i HOME="$1" PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games \
        XDG_DATA_DIRS="$2" /usr/bin/python3 - "$entry" <<'EOF'
import sys
from gi.repository import Gio, GLib

entry = sys.argv[1]
listed = [info for info in Gio.AppInfo.get_all() if info.get_id() == entry]
if not listed:
    sys.exit(f"{entry} is not in GLib's list of applications")
info = listed[0]
print("main", *GLib.shell_parse_argv(info.get_commandline())[1], sep="\t")
keys = GLib.KeyFile()
keys.load_from_file(info.get_filename(), GLib.KeyFileFlags.NONE)
for action in info.list_actions():
    exec_line = keys.get_string(f"Desktop Action {action}", "Exec")
    print(action, *GLib.shell_parse_argv(exec_line)[1], sep="\t")
EOF
}

expect_view() { # what home data_dirs expected-lines
    local seen
    seen=$(glib_view "$2" "$3") || fail "$1: $seen"
    [ "$seen" = "$4" ] || fail "$1: GLib reads the entry as
$seen
instead of
$4"
    echo "ok: $1"
}

# Into ~/.local of a fresh home, as the README installs it.
home=$scratch/home
mkdir -p "$home"
install_to "$home/.local"
installed=$home/.local/share/applications/$entry
desktop-file-validate "$installed" || fail "the entry installed into ~/.local is not valid"
launcher=$home/.local/bin/tarvelo
[ -x "$launcher" ] || fail "no launcher at $launcher"
expect_view "~/.local" "$home" /usr/share "main	$launcher	%f
computer	$launcher	--computer"

# The match files' type in the same home, as the file manager finds it once
# the install has brought its caches up to date.
printf 'Tarvelo match 1\nplayer 1: A\n' >"$scratch/named anyhow.txt"
seen=$(env -i HOME="$home" XDG_DATA_DIRS=/usr/share /usr/bin/python3 - "$entry" "$scratch" <<'EOF'
import sys
from gi.repository import Gio

entry, scratch = sys.argv[1], sys.argv[2]
match = "application/x-tarvelo-match"
by_name, _ = Gio.content_type_guess("game.tarvelo", None)
with open(f"{scratch}/named anyhow.txt", "rb") as f:
    by_line, _ = Gio.content_type_guess(None, f.read())
opens = [info.get_id() for info in Gio.AppInfo.get_all_for_type(match)]
print(by_name, by_line, entry in opens, Gio.content_type_is_a(match, "text/plain"))
EOF
)
[ "$seen" = "application/x-tarvelo-match application/x-tarvelo-match True True" ] ||
    fail "the match files' type is read as: $seen"
echo "ok: the match files' type, by name and by first line, opened by the entry"

# The same home with the entry as it stands in the source, Exec=tarvelo: the
# PATH above is one that GLib does not find the launcher on.
cp "$source_dir/packaging/$entry" "$installed"
if glib_view "$home" /usr/share >/dev/null 2>&1; then
    fail "GLib lists Exec=tarvelo although the launcher is not on the PATH: the check proves nothing"
fi
echo "ok: Exec=tarvelo alone is left out there"

# A prefix whose path the entry must quote: a space, quotes, a dollar sign.
odd=$scratch/'Hry a "hlavolamy" $x'
install_to "$odd"
desktop-file-validate "$odd/share/applications/$entry" ||
    fail "the entry installed into $odd is not valid"
expect_view "a prefix that needs quoting" "$scratch/home2" "$odd/share:/usr/share" \
    "main	$odd/bin/tarvelo	%f
computer	$odd/bin/tarvelo	--computer"

# A staged install for /usr, as a distribution packs it, and the Debian
# package: the launcher's folder is on every PATH.
install_to /usr "$scratch/stage"
exec_lines=$(grep '^Exec=' "$scratch/stage/usr/share/applications/$entry")
[ "$exec_lines" = $'Exec=tarvelo %f\nExec=tarvelo --computer' ] ||
    fail "the entry installed for /usr says $exec_lines"
package=$(ls "$build_dir"/package/tarvelo_*.deb)
exec_lines=$(dpkg-deb --fsys-tarfile "$package" | tar -xO "./usr/share/applications/$entry" |
    grep '^Exec=')
[ "$exec_lines" = $'Exec=tarvelo %f\nExec=tarvelo --computer' ] ||
    fail "the Debian package's entry says $exec_lines"
echo "ok: /usr and the Debian package keep Exec=tarvelo"
