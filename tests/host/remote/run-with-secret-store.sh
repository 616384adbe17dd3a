#!/bin/sh
# Runs a test program with a private home and either a real Secret Service
# (gnome-keyring in its own D-Bus session), no secret store at all, or a
# silent one (a service that owns the Secret Service's name in its own D-Bus
# session and never answers; its process id is in
# OSTRAND_TEST_SILENT_STORE_PID, so that the test can end it and have the bus
# fail the calls still pending).
#   run-with-secret-store.sh real|none|silent PROGRAM [ARGS...]
# Where "real" cannot be had (no gnome-keyring or dbus-run-session), the
# program runs with OSTRAND_TEST_SECRET_STORE=missing and no store: a program
# that only means to test the real store then ends as skipped (exit 77), one
# with cases of its own for that runs them.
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
if [ "$mode" = silent ]; then
    here=$(cd "$(dirname "$0")" && pwd)
    peer="$here/../../support/silentsecrets/silent-secret-service.py"
    if ! command -v dbus-run-session >/dev/null || ! /usr/bin/python3 -c 'import dbus' 2>/dev/null; then
        echo "SKIP: a silent secret store needs dbus-run-session and python3-dbus" >&2
        exit 77
    fi
    export OSTRAND_TEST_SECRET_STORE=silent
    dbus-run-session -- sh -c '
        mkfifo "$0/ready" || exit 1
        /usr/bin/python3 "$1" >"$0/ready" &
        export OSTRAND_TEST_SILENT_STORE_PID=$!
        read line <"$0/ready"
        [ "$line" = ready ] || exit 1
        shift
        "$@"
        status=$?
        kill $OSTRAND_TEST_SILENT_STORE_PID 2>/dev/null
        exit $status' "$tmp" "$peer" "$@"
    exit $?
fi
export OSTRAND_TEST_SECRET_STORE=none
export DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus"
"$@"
