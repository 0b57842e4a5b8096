#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors under ASan + UBSan,
# and runs every test through ctest: first the whole program, then the core
# alone, configured without Qt (-DNAVOKET_GUI=OFF).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0
for gui in ON OFF; do
    build=build-test
    [[ $gui == OFF ]] && build=build-core
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNAVOKET_GUI="$gui" \
        -DNAVOKET_SANITIZE=ON -DNAVOKET_WERROR=ON -DNAVOKET_BUILD_BENCH=OFF
    cmake --build "$build" -j "$(nproc)"
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
done
