#!/usr/bin/env bash
# Brings every catalogue up to the texts of the tree: a new text comes in
# marked type="unfinished" (translate it, then remove the mark), an entry
# for a text the program no longer has goes. The `catalogue` test runs
# lupdate the same way and fails on what this would change.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
for catalogue in translations/*.ts; do
    "$lupdate" src packaging -extensions cpp,h,ui -locations none -no-obsolete -ts "$catalogue"
done
if grep -n -B2 'type="unfinished"' translations/*.ts; then
    echo "Translate the entries above." >&2
fi
