#!/usr/bin/env bash
# One player per session, under a private session bus and Xvfb against the
# test sound server: a second start with a file hands it to the first
# player, which plays it, and ends with 0, also while the first still shows
# its start-up message; a second start without files ends with 0 too.
#   e2e_one_player.sh PROGRAM
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# shellcheck source=x11_waits.sh
. "$here/x11_waits.sh"
in_session_and_xvfb "$0" "$@"
work="$(mktemp -d)"
main_windows() { xwininfo -root -children 2>/dev/null | grep '"Ezgilik"' | grep -c '322x586' || true; }
message_shown() { xwininfo -root -children 2>/dev/null | grep '"Ezgilik"' | grep -qv '322x586'; }
one_main() { [ "$(main_windows)" = 1 ]; }
streams() { pactl list short sink-inputs | wc -l; }
before=$(streams)
playing() { [ "$(streams)" -gt "$before" ]; }
title_is() { [ "$(playerctl --player=ezgilik metadata xesam:title 2>/dev/null)" = "$1" ]; }

sox -n -r 44100 -c 2 -b 16 "$work/b.wav" synth 5 sine 440 vol 0.5
sox -n -r 44100 -c 2 -b 16 "$work/c.wav" synth 5 sine 330 vol 0.5
"$program" &
first=$!
trap 'kill $first 2>/dev/null || true; rm -rf "$work"' EXIT
wait_for "the start-up message" message_shown

# Handed over while the first player's start-up message is up: the file
# waits for the window.
status=0
timeout 10 "$program" "$work/b.wav" || status=$?
[ "$status" -eq 0 ] || fail "the second start during the start-up message ended with $status"
sleep 0.3
xdotool key Return
wait_for "the main window" one_main
wait_for "the first player to play the file handed over" playing
title_is b || fail "playing $(playerctl --player=ezgilik metadata xesam:title), not b"

status=0
timeout 10 "$program" "$work/c.wav" || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with $status"
wait_for "the first player to play the next file handed over" title_is c
[ "$(main_windows)" = 1 ] || fail "a second main window"
status=0
timeout 10 "$program" || status=$?
[ "$status" -eq 0 ] || fail "the second start without files ended with $status"
kill -0 "$first" || fail "the first player is gone"
echo "ok: a second start hands its file to the running player and ends with 0"

/usr/bin/python3 "$here/close_window.py" "$(window_id Ezgilik 322x586)"
await_end "$first"
[ "$status" -eq 0 ] || fail "the first player ended with $status"
