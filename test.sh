#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (without the benchmarks: bench.sh builds those
# optimised), runs the tests, then builds the tests marked TSAN with
# ThreadSanitizer and runs them, then builds the libFuzzer targets with clang
# and runs each one for a short bounded time. All parts always run and are
# reported at the end; the script fails when any failed.
set -uo pipefail
cd "$(dirname "$0")"

deps=(--run --test)
if [ "${ZARVEL_SKIP_FUZZ:-0}" != 1 ]; then
    deps+=(--fuzz)
fi
./scripts/install-deps.sh "${deps[@]}" || exit 1

jobs=$(nproc)
# Each fuzz target runs 30 s on a machine of 8 cores or more, 10 s on a smaller
# one, so the whole script keeps its time on a small machine.
if [ "$jobs" -ge 8 ]; then default_fuzz_seconds=30; else default_fuzz_seconds=10; fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}

tests_result=failed
if cmake -S . -B build/test -G Ninja \
        -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DZARVEL_SANITIZE=ON -DZARVEL_TESTS=ON -DZARVEL_BENCH=OFF \
    && cmake --build build/test -j "$jobs" \
    && ctest --test-dir build/test -j "$jobs" --output-on-failure; then
    tests_result=passed
fi

# The tests marked TSAN (ctest label tsan), built alone with ThreadSanitizer:
# the target zarvel-tsan-tests builds them and what they need, nothing else.
# Each test's environment sets TSAN_OPTIONS (halt_on_error=1, so a report fails
# the test, and the suppressions for Qt's own internals in tests/tsan.supp).
# Built without assertions (RelWithDebInfo, at -O1): a call from another thread
# is refused here as in a release build, where the Debug build above asserts.
tsan_result=skipped
if [ "${ZARVEL_SKIP_TSAN:-0}" != 1 ]; then
    tsan_result=failed
    if cmake -S . -B build/tsan -G Ninja \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVEL_TSAN=ON -DZARVEL_TESTS=ON \
        && cmake --build build/tsan -j "$jobs" --target zarvel-tsan-tests \
        && ctest --test-dir build/tsan -L tsan -j "$jobs" --output-on-failure; then
        tsan_result=passed
    fi
fi

fuzz_result=skipped
if [ "${ZARVEL_SKIP_FUZZ:-0}" != 1 ]; then
    fuzz_result=failed
    # QT_FORCE_ASSERTS keeps Qt's own checks (a list's bounds, ...) in the
    # optimised fuzz build, where they would otherwise be compiled out.
    if CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVEL_FUZZ=ON -DZARVEL_TESTS=OFF -DZARVEL_BENCH=OFF \
            -DZARVEL_BUILD_QML=OFF \
            -DCMAKE_CXX_FLAGS=-DQT_FORCE_ASSERTS \
            -DZARVEL_FUZZ_SECONDS="${ZARVEL_FUZZ_SECONDS:-$default_fuzz_seconds}" \
        && cmake --build build/fuzz -j "$jobs" \
        && ctest --test-dir build/fuzz -j "$jobs" --output-on-failure; then
        fuzz_result=passed
    fi
fi

echo "== tests: $tests_result; tsan: $tsan_result; fuzzing: $fuzz_result"
[ "$tests_result" = passed ] && [ "$tsan_result" != failed ] && [ "$fuzz_result" != failed ]
