#!/usr/bin/env bash
# Installs the Debian packages a task needs, only those missing.
#
#   scripts/install-deps.sh [--run] [--test] [--fuzz] [--bench]
#
#   --run    building the system and running the demo (run.sh)
#   --test   also what the tests start: FTP servers, the secret store, network
#            namespaces, QML test modules (test.sh)
#   --fuzz   also clang and libFuzzer for the fuzz targets (test.sh)
#   --bench  also the FTP server of the remote benchmark (bench.sh)
#
# Without options: everything (--run --test --fuzz --bench).
set -euo pipefail

build=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev qt6-base-private-dev qt6-base-dev-tools
    zlib1g-dev extra-cmake-modules
    qt6-declarative-dev qt6-declarative-private-dev qt6-declarative-dev-tools
    qt6-charts-dev qt6-multimedia-dev
    libcurl4-openssl-dev qtkeychain-qt6-dev
    qt6-tools-dev
)
# What the demo's and the host's QML import at run time; xvfb-run when there is
# no display.
run=(
    qml6-module-qtquick qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
    xvfb xauth
)
# The window tests' runs on an X server of their own draw with Mesa's software
# OpenGL (libgl1-mesa-dri), as the program does on a display without a GPU.
test=(
    qml6-module-qtquick-window qml6-module-qtquick-layouts qml6-module-qttest
    python3-pyftpdlib vsftpd gnome-keyring dbus libsecret-tools iproute2 python3-dbus
    libgl1-mesa-dri
)
fuzz=(clang libclang-rt-14-dev)
bench=(python3-pyftpdlib iproute2)

sets=()
while [ $# -gt 0 ]; do
    case "$1" in
        --run|--test|--fuzz|--bench) sets+=("${1#--}") ;;
        -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "install-deps.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
[ ${#sets[@]} -gt 0 ] || sets=(run test fuzz bench)

packages=("${build[@]}")
for set in "${sets[@]}"; do
    case "$set" in
        run) packages+=("${run[@]}") ;;
        # The tests run the demo too.
        test) packages+=("${run[@]}" "${test[@]}") ;;
        fuzz) packages+=("${fuzz[@]}") ;;
        bench) packages+=("${run[@]}" "${bench[@]}") ;;
    esac
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++')

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${#missing[@]} missing package(s): ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    # On a freshly booted machine the unattended upgrades may hold the package
    # lock for a while: wait for it (bounded) instead of failing at once.
    lock_wait=${ZARVEL_APT_LOCK_TIMEOUT:-600}
    echo "Waiting up to ${lock_wait}s for the package lock if another process holds it"
    # The package lists have a lock of their own: retry until the same bound.
    deadline=$((SECONDS + lock_wait))
    until $SUDO apt-get -o DPkg::Lock::Timeout="$lock_wait" update -qq; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "apt-get update still failing after ${lock_wait}s" >&2
            exit 1
        fi
        echo "apt-get update failed (lock held?); retrying in 10s"
        sleep 10
    done
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout="$lock_wait" \
        install -y -qq --no-install-recommends "${missing[@]}"
    echo "Installed: ${missing[*]}"
else
    echo "All ${#packages[@]} packages for ${sets[*]} are installed"
fi
