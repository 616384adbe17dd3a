#!/usr/bin/env bash
# Builds optimised and runs every benchmark, printing its figures.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh --bench
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARVEL_TESTS=OFF -DZARVEL_BENCH=ON
cmake --build build/bench -j "$(nproc)"
# The installed system, for the start-up of the installed program with its
# compiled QML (bench_host_startup).
rm -rf build/bench/prefix
cmake --install build/bench --prefix build/bench/prefix > /dev/null
for b in build/bench/bench/*/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $b"
    QT_QPA_PLATFORM=offscreen "$b" "$@"
done
