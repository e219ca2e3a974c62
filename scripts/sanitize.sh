#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer
# (with Clang, which also builds the fuzz targets fuzz_textfile, fuzz_rules and
# fuzz_matchfile, each run by the suite for at most a minute) and runs it. Any report from
# the project's own code fails the run; the libraries' own reports are
# suppressed in scripts/lsan.supp, each entry explained there.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
tarvelo_install_missing "${TARVELO_BUILD_PACKAGES[@]}" "${TARVELO_CHECK_PACKAGES[@]}"

jobs=$(nproc)
# The build and the tests are the presets "sanitize" (CMakePresets.json): the
# flags, and the tests' environment with the sanitizers' options, which
# make any report fail its test. lintian reads the package, it runs no code
# of ours, and is left out.
cmake --preset sanitize -DTARVELO_MAINTAINER="$(tarvelo_check_maintainer)" >/dev/null
cmake --build --preset sanitize -j"$jobs"

export QT_QPA_PLATFORM=offscreen
# The tests expect the texts' own Slovak whatever the desktop's language;
# those of the other languages choose theirs.
export LC_ALL=C.UTF-8
unset LANGUAGE
ctest --preset sanitize -j"$jobs"
