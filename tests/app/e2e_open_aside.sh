#!/usr/bin/env bash
# Opening a file never holds the window: the real player is started with
# an .m4a whose sample tables declare 80 million samples, and asked over
# the session bus every 20 ms while it opens it. The window must answer
# throughout, the file's memory stays bounded, and the file is refused as
# damaged.
#   e2e_open_aside.sh PROGRAM
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# shellcheck source=x11_waits.sh
. "$here/x11_waits.sh"
in_session_and_xvfb "$0" "$@"
work="$(mktemp -d)"
pid=
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT

sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 1 sine 440 vol 0.5
ffmpeg -nostdin -loglevel error -i "$work/tone.wav" -c:a aac -movflags +faststart "$work/small.m4a"
/usr/bin/python3 "$here/m4a_sample_table.py" "$work/small.m4a" "$work/huge.m4a" 80000000

"$program" "$work/huge.m4a" &
pid=$!
read -r stall peak < <(/usr/bin/python3 "$here/window_stall.py" 4 "$pid" | paste -sd ' ' | sed 's/peak //')
echo "longest wait for the window: $stall ms; peak memory: $peak MB"
kill -0 "$pid" || fail "the player ended"
[ "$stall" -lt 500 ] || fail "the window did not answer for $stall ms while the file opened"
[ "$peak" -lt 600 ] || fail "the file took the player to $peak MB"
# A box beside the main window.
box_shown() { [ "$(boxes)" -gt 0 ]; }
wait_for "the damaged-file box beside the window" box_shown
echo "ok: the window answered while the file opened, and the file was refused"
