#!/usr/bin/env bash
# The real program started with a file, as a file manager's "open with"
# does, under Xvfb against the test sound server: no start-up message, the
# file in the playlist, playing (a stream on the server), exit code 0.
#   e2e_open_with.sh PROGRAM
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# shellcheck source=x11_waits.sh
. "$here/x11_waits.sh"
in_xvfb "$0" "$@"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

sox -n -r 44100 -c 2 -b 16 "$work/şarkı.wav" synth 5 sine 440 vol 0.5
streams() { pactl list short sink-inputs | wc -l; }
before=$(streams)
playing() { [ "$(streams)" -gt "$before" ]; }
main_shown() { [ -n "$(window_id Ezgilik 322x586)" ]; }
message_shown() { xwininfo -root -children 2>/dev/null | grep '"Ezgilik"' | grep -qv '322x586'; }

cd "$work"
"$program" şarkı.wav &
pid=$!
wait_for "the main window" main_shown
wait_for "the file to play" playing
message_shown && fail "the start-up message was shown"
/usr/bin/python3 "$here/close_window.py" "$(window_id Ezgilik 322x586)"
await_end "$pid"
[ "$status" -eq 0 ] || fail "exit code $status"
echo "ok: started with a file, it plays at once, without the start-up message"
