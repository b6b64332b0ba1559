#!/usr/bin/env bash
# Starts the real program under Xvfb: the start-up message captioned
# "Ezgilik" must be mapped before the main window, and the program must end
# with exit code 0 within a second, from the exit button, from the close box,
# and from the close box after the help window was shown.
# A third run has a sound server that accepts and never answers: the
# start-up message must still come at once.
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# shellcheck source=x11_waits.sh
. "$here/x11_waits.sh"
in_xvfb "$0" "$@"
export XDG_RUNTIME_DIR="$(mktemp -d)"
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

# Sizes of the mapped top-level windows captioned "Ezgilik", one per line.
ezgilik_windows() {
    xwininfo -root -children 2>/dev/null | grep '"Ezgilik"' | grep -oE '[0-9]+x[0-9]+\+' | tr -d + || true
}


message_shown() { ezgilik_windows | grep -qv '^322x586$'; }
main_shown() { ezgilik_windows | grep -qx '322x586'; }
help_shown() { xwininfo -root -children 2>/dev/null | grep -q '"Yardım"'; }
main_window_id() { xwininfo -root -children | grep '"Ezgilik"' | grep '322x586' | awk '{print $1}'; }

now_ms() { date +%s%3N; }

run_once() {  # run_once exit|close [MAX_MS before the start-up message]
    local started
    started=$(now_ms)
    "$program" &
    local pid=$!
    wait_for "the start-up message" message_shown
    local took=$(($(now_ms) - started))
    if [ -n "${2:-}" ] && [ "$took" -gt "$2" ]; then
        echo "FAIL: the start-up message took $took ms (at most $2)" >&2
        kill "$pid"; return 1
    fi
    if main_shown; then
        echo "FAIL: the main window was shown before the start-up message was confirmed" >&2
        kill "$pid"; return 1
    fi
    sleep 0.3
    xdotool key Return
    wait_for "the main window" main_shown
    sleep 0.3
    if [ "$1" = help-close ]; then
        # The help button: client 200,104.
        xdotool mousemove $((329 + 200 + 15)) $((105 + 104 + 15))
        sleep 0.3
        xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
        wait_for "the help window" help_shown
        sleep 0.3
    fi
    local closing
    closing=$(now_ms)
    if [ "$1" = exit ]; then
        # The exit button: client 264,104 of the window placed at 329,105.
        xdotool mousemove $((329 + 264 + 15)) $((105 + 104 + 15))
        sleep 0.3
        xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
    else
        /usr/bin/python3 "$here/close_window.py" "$(main_window_id)"
    fi
    local status=0
    if ! ends_within 5 "$pid"; then
        echo "FAIL: the program did not end after $1" >&2
        kill "$pid"; return 1
    fi
    local ending=$(($(now_ms) - closing))
    if [ "$ending" -gt 1000 ]; then
        echo "FAIL: the program took $ending ms to end after $1" >&2
        return 1
    fi
    wait "$pid" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "FAIL: exit code $status after $1" >&2
        return 1
    fi
    echo "ok: start-up message first, exit code 0 after $1"
}

run_once exit
run_once close
run_once help-close

hung="$XDG_RUNTIME_DIR/hung-server"
/usr/bin/python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(64)
time.sleep(600)' "$hung" &
hung_pid=$!
trap 'kill $hung_pid 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
for _ in $(seq 1 100); do [ -S "$hung" ] && break; sleep 0.05; done
PULSE_SERVER="unix:$hung" run_once exit 1500
