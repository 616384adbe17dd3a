#!/bin/sh
# Runs a test program in a private network namespace with loopback up and the
# addresses of simulated controls on it, so that it can bind the fixed FTP
# and KM service ports (21, 667). Home, caches and settings go to a temporary
# folder; no desktop secret store is reachable.
#   run-in-netns.sh [--or-without] PROGRAM [ARGS...]
# Where no namespace can be made (no unshare, or user namespaces turned off),
# the program is not run and the script exits with 77, which the tests
# register as CTest's skip code; with --or-without the program runs without a
# namespace instead, for a test that has a mode of its own for that.
# The program sees OSTRAND_TEST_NETNS=1 inside a namespace, 0 outside.
without=no
if [ "$1" = --or-without ]; then
    without=yes
    shift
fi
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
if command -v unshare >/dev/null && unshare -rn true 2>/dev/null; then
    OSTRAND_TEST_NETNS=1 unshare -rn sh -c '
        ip link set lo up &&
        ip addr add 10.77.0.1/32 dev lo &&
        ip addr add 10.77.0.2/32 dev lo &&
        ip addr add 10.77.0.3/32 dev lo &&
        exec "$@"' sh "$@"
    exit $?
fi
if [ "$without" = no ]; then
    echo "SKIP: $(basename "$1") needs a private network namespace: unshare -rn is missing or refused here" >&2
    exit 77
fi
OSTRAND_TEST_NETNS=0 "$@"
