#!/usr/bin/env bash
# Builds the project as a user builds it (Release: no sanitizers, no tests, no
# benchmarks) and installs it into <work>/prefix, a fresh folder.
#   build-prefix.sh <project source> <work folder> [cmake options...]
set -euo pipefail
source_dir=$1
work=$2
shift 2
jobs=${ZARVEL_INSTALL_CHECK_JOBS:-$(nproc)}
mkdir -p "$work"
log() { echo "install prefix: $*"; }

# A user's build knows nothing of the flags of the build that runs this.
unset CXXFLAGS LDFLAGS CFLAGS ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

log "configuring (Release)"
cmake -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DZARVEL_TESTS=OFF -DZARVEL_BENCH=OFF -DZARVEL_FUZZ=OFF -DZARVEL_SANITIZE=OFF \
      -DCMAKE_INSTALL_PREFIX="$work/prefix" "$@" > "$work/configure.log" 2>&1 \
    || { cat "$work/configure.log"; exit 1; }
log "building with $jobs jobs"
cmake --build "$work/build" -j "$jobs" > "$work/build.log" 2>&1 || { tail -n 60 "$work/build.log"; exit 1; }
rm -rf "$work/prefix"
cmake --install "$work/build" > "$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
log "installed into $work/prefix"
