#!/bin/sh
# Runs a command against an X server of its own (Xvfb, 1280x1024, 24 bits),
# with Qt's xcb platform, and ends the server with it. The server picks a
# free display itself (-displayfd), so tests run in parallel never share one.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is missing (Debian package xvfb)" >&2
    exit 1
fi
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT INT TERM
# The server writes its display number once it accepts connections.
tries=0
while ! grep -q '^[0-9]' "$dir/display" 2>/dev/null; do
    if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 300 ]; then
        echo "Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done
DISPLAY=:$(head -n 1 "$dir/display")
export DISPLAY
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
"$@"
status=$?
exit "$status"
