#!/bin/sh
# Runs a test program with a private home and either a real Secret Service
# (gnome-keyring in its own D-Bus session) or no secret store at all.
#   run-with-secret-store.sh real|none PROGRAM [ARGS...]
mode=$1
shift
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
if [ "$mode" = real ]; then
    if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
        export OSTRAND_TEST_SECRET_STORE=missing
        "$@"
        exit $?
    fi
    export OSTRAND_TEST_SECRET_STORE=real
    dbus-run-session -- sh -c 'printf %s test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec "$@"' sh "$@"
    exit $?
fi
export OSTRAND_TEST_SECRET_STORE=none
export DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus"
"$@"
