#!/usr/bin/env bash
# One player per session, under a private session bus and Xvfb against the
# test sound server: a second start with a file hands it to the first
# player, which plays it, and ends with 0; a second start without files
# ends with 0 too; without a session bus every start is a player of its own.
#   e2e_one_player.sh PROGRAM
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ -z "${EZGILIK_IN_SESSION:-}" ]; then
    export EZGILIK_IN_SESSION=1
    exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
work="$(mktemp -d)"
# shellcheck source=x11_waits.sh
. "$here/x11_waits.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
main_windows() { xwininfo -root -children 2>/dev/null | grep '"Ezgilik"' | grep -c '322x586' || true; }
message_shown() { xwininfo -root -children 2>/dev/null | grep '"Ezgilik"' | grep -qv '322x586'; }
one_main() { [ "$(main_windows)" = 1 ]; }
streams() { pactl list short sink-inputs | wc -l; }
before=$(streams)
playing() { [ "$(streams)" -gt "$before" ]; }

sox -n -r 44100 -c 2 -b 16 "$work/b.wav" synth 5 sine 440 vol 0.5
"$program" &
first=$!
trap 'kill $first 2>/dev/null || true; rm -rf "$work"' EXIT
wait_for "the start-up message" message_shown
sleep 0.3
xdotool key Return
wait_for "the main window" one_main

status=0
timeout 10 "$program" "$work/b.wav" || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with $status"
wait_for "the first player to play the handed file" playing
[ "$(main_windows)" = 1 ] || fail "a second main window"
status=0
timeout 10 "$program" || status=$?
[ "$status" -eq 0 ] || fail "the second start without files ended with $status"
kill -0 "$first" || fail "the first player is gone"
echo "ok: a second start hands its file to the running player and ends with 0"

/usr/bin/python3 "$here/close_window.py" "$(window_id Ezgilik 322x586)"
status=0
wait "$first" || status=$?
[ "$status" -eq 0 ] || fail "the first player ended with $status"
