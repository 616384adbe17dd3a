#!/usr/bin/env bash
# Uses an installed prefix (build-prefix.sh) as another project does:
# compiles every installed header on its own, then configures, builds and runs
# a separate program that finds the libraries with find_package(Zarvel) and
# runs with no library path set.
#   check-install.sh <prefix> <consumer source> <work folder>
set -euo pipefail
prefix=$1
consumer_dir=$2
work=$3
jobs=${ZARVEL_INSTALL_CHECK_JOBS:-2}
log() { echo "install check: $*"; }

unset CXXFLAGS LDFLAGS CFLAGS ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS LD_LIBRARY_PATH

log "compiling every installed header on its own"
headers=$work/headers
rm -rf "$headers"
mkdir -p "$headers/src"
sources=""
count=0
for library in QtZarvel QtZarvelSid QtZarvelPellex; do
    dir=$prefix/include/Zarvel/$library
    [ -d "$dir" ] || { echo "missing include folder $dir"; exit 1; }
    for header in "$dir"/*; do
        name=$(basename "$header")
        src=$headers/src/${library}_${name//./_}.cpp
        printf '#include <%s>\n#include <%s/%s>\n' "$name" "$library" "$name" > "$src"
        sources="$sources $src"
        count=$((count + 1))
    done
done
cat > "$headers/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(ZarvelHeaders LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(Zarvel REQUIRED)
add_library(headers OBJECT $sources)
target_compile_options(headers PRIVATE -Wall -Wextra -Werror)
target_compile_definitions(headers PRIVATE QT_NO_KEYWORDS)
target_link_libraries(headers PRIVATE Zarvel::QtZarvelPellex)
CMAKE
cmake -S "$headers" -B "$headers/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" > "$headers/configure.log"
cmake --build "$headers/build" -j "$jobs" > "$headers/build.log" || { cat "$headers/build.log"; exit 1; }
log "$count headers compile on their own"

log "building and running the consumer"
rm -rf "$work/consumer"
cmake -S "$consumer_dir" -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_BUILD_TYPE=Release > "$work/consumer-configure.log"
cmake --build "$work/consumer" > "$work/consumer-build.log" || { cat "$work/consumer-build.log"; exit 1; }
"$work/consumer/consumer"
