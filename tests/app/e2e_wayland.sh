#!/usr/bin/env bash
# The player as a native Wayland client, under Weston:
# - headless Weston: started with a track, it plays it, its window is
#   322x586 with the launcher's app id, its buttons and logo show their
#   drawings, and it writes nothing on stderr;
# - Weston's X11 backend nested in Xvfb, driven with xdotool: the start-up
#   message comes first, the ML button folds the window to 322x157, and the
#   media-player interface's play starts a track handed over by a second
#   start.
# The window's size is what the player tells the compositor; its frame is
# left out, as a compositor with server-side frames draws none.
#   e2e_wayland.sh PROGRAM PICTURES_FOLDER
set -euo pipefail
program="$1"
pictures="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# shellcheck source=x11_waits.sh
. "$here/x11_waits.sh"
in_session_and_xvfb "$0" "$@"
work="$(mktemp -d)"
# Weston's socket lies in a runtime folder of its own; the player keeps the
# sound server's.
mkdir -m 700 "$work/runtime"
weston_pid=
player=
trap 'kill $player $weston_pid 2>/dev/null || true; rm -rf "$work"' EXIT

start_weston() {  # start_weston BACKEND
    XDG_RUNTIME_DIR="$work/runtime" weston --backend="$1" --use-pixman --debug --socket=wayland-test \
        --width=1024 --height=768 --idle-time=0 >"$work/weston.log" 2>&1 &
    weston_pid=$!
    wait_for "Weston" test -S "$work/runtime/wayland-test"
    sleep 0.5  # its shell is up
}
stop_weston() {
    kill $weston_pid
    wait $weston_pid 2>/dev/null || true
    rm -f "$work/runtime/wayland-test"*
}
# The player on Weston, its protocol log in $work/$1.log.
run_player() {  # run_player LOG ARGUMENTS...
    local log="$work/$1.log"; shift
    (cd "$here/../.." && WAYLAND_DISPLAY="$work/runtime/wayland-test" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 \
        QT_WAYLAND_DISABLE_WINDOWDECORATION=1 exec "$program" "$@" 2>"$log") &
    player=$!
}
# The window size the player last told the compositor.
last_size() { sed -nE 's/.*set_window_geometry\(0, 0, ([0-9]+), ([0-9]+)\).*/\1x\2/p' "$work/$1.log" | tail -1; }
size_is() { [ "$(last_size "$1")" = "$2" ]; }
# What the player wrote on stderr besides the protocol log.
said() { grep -vE '^\[ *[0-9]+\.[0-9]+\] ' "$work/$1.log" || true; }
screenshot() {
    rm -f "$work"/wayland-screenshot-*.png
    (cd "$work" && XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=wayland-test weston-screenshooter)
    ls "$work"/wayland-screenshot-*.png
}
stream_named() { pactl list sink-inputs | grep -q "media.name = \"$1\""; }
no_stream() { ! pactl list sink-inputs | grep -q 'application.name = "Ezgilik"'; }
sox -n -r 44100 -c 2 -b 16 "$work/dalga.wav" synth 30 sine 440 vol 0.5

echo "== headless Weston"
start_weston headless-backend.so
run_player headless "$work/dalga.wav"
wait_for "the track to play" stream_named dalga
wait_for "the main window" size_is headless 322x586
grep -q 'set_app_id("example.kestane.ezgilik")' "$work/headless.log" || fail "the app id is not the launcher's"
sleep 1  # drawn
/usr/bin/python3 "$here/screenshot.py" "$(screenshot)" "$pictures" >/dev/null
[ -z "$(said headless)" ] || fail "the player wrote on stderr: $(said headless)"
kill $player; wait $player 2>/dev/null || true
stop_weston
echo "ok: native, 322x586, the launcher's app id, pictures as drawn, nothing on stderr"

echo "== Weston nested in Xvfb"
start_weston x11-backend.so
# Weston follows the pointer's motion relatively: from 0,0 each time.
click() { xdotool mousemove 0 0; sleep 0.2; xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; }
run_player nested
message_up() { [ -n "$(last_size nested)" ] && ! size_is nested 322x586; }
wait_for "the start-up message" message_up
xdotool mousemove 0 0; sleep 0.2; xdotool mousemove 600 600; sleep 0.3
xdotool key Return
wait_for "the main window after the message" size_is nested 322x586
sleep 0.5
read -r left top < <(/usr/bin/python3 "$here/screenshot.py" "$(screenshot)")
click $((left + 168 + 15)) $((top + 104 + 15))  # the ML button
wait_for "the window to fold" size_is nested 322x157
(cd "$here/../.." && WAYLAND_DISPLAY="$work/runtime/wayland-test" QT_QPA_PLATFORM=wayland "$program" "$work/dalga.wav")
wait_for "the handed-over track to play" stream_named dalga
playerctl --player=ezgilik stop
wait_for "MPRIS stop" no_stream
playerctl --player=ezgilik play
wait_for "MPRIS play" stream_named dalga
[ -z "$(said nested)" ] || fail "the player wrote on stderr: $(said nested)"
echo "ok: start-up message, folding and MPRIS play on Wayland"
