#!/usr/bin/env bash
# Runs the whole system in one command: installs what is missing, builds
# (Release, build/run), starts the Pellex control simulator with the demo
# interface definition and starts ostrand with the demo GUI application bound
# to it. Closing ostrand stops the simulator.
#
#   bash ./run.sh [--no-deps] [--port N] [--jobs N] [-- ostrand options...]
#
#   --no-deps   do not call scripts/install-deps.sh
#   --port N    TCP port of the simulated control (default 20611, or $DEMO_PORT)
#   --jobs N    parallel build jobs (default 4)
#   -- ...      everything after "--" goes to ostrand (e.g. -- -p Quillon -s 1.5)
#
# Without $DISPLAY and $WAYLAND_DISPLAY, ostrand runs under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

deps=1
port=${DEMO_PORT:-20611}
jobs=4
ostrand_args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --no-deps) deps=0 ;;
        --port) port=$2; shift ;;
        --jobs) jobs=$2; shift ;;
        --) shift; ostrand_args=("$@"); break ;;
        -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "run.sh: unknown option $1 (options for ostrand go after --)" >&2; exit 2 ;;
    esac
    shift
done
case "$port" in
    ''|*[!0-9]*) echo "run.sh: --port wants a number" >&2; exit 2 ;;
esac

if [ "$deps" = 1 ]; then
    # Only what building and running the demo needs.
    ./scripts/install-deps.sh --run
fi

build=${OSTRAND_RUN_BUILD:-$root/build/run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARVEL_TESTS=OFF -DZARVEL_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target ostrand pellex-simulator QtZarvelQml

# The demo runs from a copy in the build folder (its ini and tags files are
# written beside it), bound to the chosen port.
demo="$build/demo"
mkdir -p "$demo"
sed "s/port: 20611/port: $port/" examples/demo/main.qml > "$demo/main.qml"
cp examples/demo/demo.xml "$demo/demo.xml"

sim_log="$demo/simulator.log"
"$build/bin/pellex-simulator" --host 127.0.0.1 --port "$port" --sid "$demo/demo.xml" \
    --vary Demo.Temperature --vary Demo.Pressure --vary Demo.Runs --vary Demo.Alarm \
    --event Demo.Events:1,4 --event-time --vary-events --verbose >"$sim_log" 2>&1 &
sim_pid=$!
stop_simulator() {
    if kill -0 "$sim_pid" 2>/dev/null; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
}
trap stop_simulator EXIT INT TERM

for _ in $(seq 1 100); do
    grep -q "listening on" "$sim_log" 2>/dev/null && break
    if ! kill -0 "$sim_pid" 2>/dev/null; then
        echo "run.sh: the simulator did not start:" >&2
        cat "$sim_log" >&2
        exit 1
    fi
    sleep 0.1
done
head -n 1 "$sim_log"
echo "Simulator log: $sim_log"

ostrand=("$build/bin/ostrand" "${ostrand_args[@]}" "$demo/main.qml")
status=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: running ostrand under xvfb-run"
    xvfb-run -a -s "-screen 0 1280x1024x24" "${ostrand[@]}" || status=$?
else
    "${ostrand[@]}" || status=$?
fi
exit "$status"
