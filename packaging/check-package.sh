#!/usr/bin/env bash
# Validates the desktop entry and the AppStream metadata, builds the Debian
# package into <build dir>/package and compares its file list with the
# expected one. The package stays there for the tests that install it.
set -euo pipefail
source_dir=$1
build_dir=$2
desktop-file-validate "$source_dir/packaging/org.tarvelo.Tarvelo.desktop"
appstreamcli validate --no-net "$source_dir/packaging/org.tarvelo.Tarvelo.metainfo.xml"

out=$build_dir/package
rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$out/work" >"$out/cpack.log" ||
    { cat "$out/cpack.log"; exit 1; }
mv "$out"/work/tarvelo_*.deb "$out/"
rm -rf "$out/work"
package=$(ls "$out"/tarvelo_*.deb)
dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print $6}' | sort >"$out/files"
if ! diff -u "$source_dir/packaging/package-files.txt" "$out/files"; then
    echo "The package's file list differs from packaging/package-files.txt" >&2
    exit 1
fi
depends=$(dpkg-deb -f "$package" Depends)
for needed in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins qt6-wayland fonts-liberation \
    libsqlite3-0; do
    case "$depends" in
    *"$needed"*) ;;
    *) echo "Depends lacks $needed: $depends" >&2; exit 1 ;;
    esac
done
echo "package ok: $(basename "$package")"
echo "Depends: $depends"
