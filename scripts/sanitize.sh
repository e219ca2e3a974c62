#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer
# (with Clang, which also builds the fuzz target) and runs it. Any report from
# the project's own code fails the run; the libraries' own reports are
# suppressed in scripts/lsan.supp, each entry explained there.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
tarvelo_install_missing "${TARVELO_BUILD_PACKAGES[@]}" "${TARVELO_CHECK_PACKAGES[@]}"

jobs=$(nproc)
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build/sanitize -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DTARVELO_TESTS=ON -DTARVELO_TOOLS=ON -DTARVELO_BENCHMARKS=OFF -DTARVELO_WERROR=ON \
    -DTARVELO_MAINTAINER="$(tarvelo_check_maintainer)" >/dev/null
cmake --build build/sanitize -j"$jobs"

export QT_QPA_PLATFORM=offscreen
# The tests expect the texts' own Slovak whatever the desktop's language;
# those of the other languages choose theirs.
export LC_ALL=C.UTF-8
unset LANGUAGE
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# lintian reads the package, it runs no code of ours.
ctest --test-dir build/sanitize --output-on-failure -j"$jobs" -E '^lintian$'
