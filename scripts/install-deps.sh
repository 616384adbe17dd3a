#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
set -euo pipefail

packages=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev qt6-base-private-dev qt6-base-dev-tools
    zlib1g-dev extra-cmake-modules
    qt6-declarative-dev qt6-declarative-private-dev qt6-declarative-dev-tools
    qt6-charts-dev qt6-multimedia-dev
    qml6-module-qtquick qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
    qml6-module-qtquick-window qml6-module-qtquick-layouts qml6-module-qttest
    libcurl4-openssl-dev qtkeychain-qt6-dev
    python3-pyftpdlib vsftpd gnome-keyring dbus libsecret-tools iproute2
    xvfb xauth
    clang libclang-rt-14-dev
)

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
    echo "All ${#packages[@]} required packages are installed"
fi
