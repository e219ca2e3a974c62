#!/usr/bin/env bash
# Renews docs/screenshot.png from the real game: builds the checks, installs
# the game as the README does and photographs its window on a virtual X
# server (Xvfb) through Qt's X11 platform.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
tarvelo_install_missing "${TARVELO_BUILD_PACKAGES[@]}" "${TARVELO_CHECK_PACKAGES[@]}"
cmake -S . -B build/check -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELO_WERROR=ON \
    -DTARVELO_TESTS=ON -DTARVELO_BENCHMARKS=ON -DTARVELO_TOOLS=ON \
    -DTARVELO_MAINTAINER="$(tarvelo_check_maintainer)" >/dev/null
cmake --build build/check -j"$(nproc)" --target all
xvfb-run -a -s "-screen 0 1280x1024x24" build/check/tests/realdisplay_check \
    --screenshot docs/screenshot.png build/check . cmake
