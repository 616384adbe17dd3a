#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs the tests, then builds the libFuzzer
# targets with clang and runs each one for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc)

cmake -S . -B build/test -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DZARVEL_SANITIZE=ON -DZARVEL_TESTS=ON -DZARVEL_BENCH=ON
cmake --build build/test -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}

if [ "${ZARVEL_SKIP_FUZZ:-0}" != 1 ]; then
    # QT_FORCE_ASSERTS keeps Qt's own checks (a list's bounds, ...) in the
    # optimised fuzz build, where they would otherwise be compiled out.
    CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVEL_FUZZ=ON -DZARVEL_TESTS=OFF -DZARVEL_BENCH=OFF \
        -DZARVEL_BUILD_QML=OFF \
        -DCMAKE_CXX_FLAGS=-DQT_FORCE_ASSERTS \
        -DZARVEL_FUZZ_SECONDS="${ZARVEL_FUZZ_SECONDS:-30}"
    cmake --build build/fuzz -j "$jobs"
    ctest --test-dir build/fuzz -j "$jobs" --output-on-failure
fi

ctest --test-dir build/test -j "$jobs" --output-on-failure
