#!/usr/bin/env bash
# Validates the desktop entry and the AppStream metadata, builds the Debian
# package and compares its file list with the expected one.
set -euo pipefail
source_dir=$1
build_dir=$2
desktop-file-validate "$source_dir/packaging/org.tarvelo.Tarvelo.desktop"
appstreamcli validate --no-net "$source_dir/packaging/org.tarvelo.Tarvelo.metainfo.xml"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work/cpack.log" ||
    { cat "$work/cpack.log"; exit 1; }
package=$(ls "$work"/tarvelo_*.deb)
dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print $6}' | sort >"$work/files"
if ! diff -u "$source_dir/packaging/package-files.txt" "$work/files"; then
    echo "The package's file list differs from packaging/package-files.txt" >&2
    exit 1
fi
depends=$(dpkg-deb -f "$package" Depends)
for needed in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins fonts-liberation; do
    case "$depends" in
    *"$needed"*) ;;
    *) echo "Depends lacks $needed: $depends" >&2; exit 1 ;;
    esac
done
echo "package ok: $(basename "$package")"
echo "Depends: $depends"
