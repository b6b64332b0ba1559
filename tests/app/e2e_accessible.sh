#!/usr/bin/env bash
# The real player as a screen reader and a keyboard user meet it, under a
# private session bus with its accessibility bus, and Xvfb:
# - every control's role, name, description and value over AT-SPI, the logo
#   pressed as a button and the About box's description, no control renamed
#   and the progress bar's value told at most once while a track plays, the
#   help page as a document;
# - one focused object through a track change, with the focus on each of
#   the three controls that take it; the list's entry focused on Tab;
# - the keyboard alone: Tab to the playlist, Down, Enter plays the entry on
#   the test sound server; pause, stop, fold and exit by their keys.
#   e2e_accessible.sh PROGRAM
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# shellcheck source=x11_waits.sh
. "$here/x11_waits.sh"
in_session_and_xvfb "$0" "$@"
work="$(mktemp -d)"
tree() { /usr/bin/python3 "$here/accessible_tree.py" "$@"; }

/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

pactl set-sink-volume out 100%
sox -n -r 44100 -c 2 -b 16 "$work/birinci.wav" synth 30 sine 440 vol 0.5
sox -n -r 44100 -c 2 -b 16 "$work/ikinci.wav" synth 30 sine 660 vol 0.5
stream_named() { pactl list sink-inputs | grep -q "media.name = \"$1\""; }
no_stream() { ! pactl list sink-inputs | grep -q 'application.name = "Ezgilik"'; }
corked() { pactl list sink-inputs | grep -B30 'application.name = "Ezgilik"' | grep -q "Corked: $1"; }

# From the source tree, where the player finds its help page.
cd "$here/../.."
"$program" "$work/birinci.wav" 2>"$work/stderr" &
pid=$!
trap 'kill $pid $bus 2>/dev/null || true; rm -rf "$work"' EXIT
wait_for "the first track to play" stream_named birinci
sleep 1.2  # a display tick has run

echo "== the controls as a screen reader reads them"
tree table "$work/birinci.wav"
tree quiet 3.5
pactl set-sink-volume out 60%
value_is() { [ "$(tree value "Ses düzeyi")" = "$1" ]; }
wait_for "the volume read as 60 per cent" value_is 60
tree set "Ses düzeyi" 30
sink_at() { pactl get-sink-volume out | grep -q " $1% "; }
wait_for "the sink set to 30 per cent through the slider" sink_at 30
tree press-logo
tree about
xdotool key Return  # the About box's OK

echo "== the keyboard alone"
main=$(window_id Ezgilik 322x586)
[ -n "$main" ] || fail "no main window"
xdotool windowfocus --sync "$main"
xdotool key F1
tree help Ezgilik
xdotool windowfocus --sync "$main"
xdotool key alt+v
wait_for "the stop key to stop the track" no_stream
"$program" "$work/ikinci.wav" 2>/dev/null  # handed to the running player, which plays it
wait_for "the second track to play" stream_named ikinci
xdotool key alt+v
wait_for "the stop key to stop the track" no_stream
list_focused() { [ "$(tree focused)" = "list Müzik Listesi" ]; }
for _ in 1 2 3; do
    list_focused && break
    xdotool key Tab
    sleep 0.2
done
list_focused || fail "Tab does not reach the playlist: $(tree focused)"
xdotool key Home Down Return
wait_for "Enter to play the second entry" stream_named ikinci

echo "== focus stays with the keyboard through a track change"
focus_on() {
    for _ in 1 2 3 4; do
        [ "$(tree focused)" = "$1" ] && return 0
        xdotool key Tab
        sleep 0.2
    done
    fail "Tab does not reach the $1: $(tree focused)"
}
# Previous and Next move the selection by code, each to the other track.
playing=ikinci
for control in "progress bar Çalma konumu" "slider Ses düzeyi" "list Müzik Listesi"; do
    focus_on "$control"
    if [ $playing = ikinci ]; then key=alt+z playing=birinci; else key=alt+b playing=ikinci; fi
    xdotool key $key
    wait_for "the track to change to $playing" stream_named $playing
    want="$control"
    [ "$control" = "list Müzik Listesi" ] && want="$control | list item $work/$playing.wav"
    focused="$(tree all-focused)"
    [ "$focused" = "$want" ] || fail "focused after the change with the focus on the $control: $focused"
done
# Tab away and back: the list's selected entry takes the focus with it.
xdotool key Tab Tab
focus_on "list Müzik Listesi"
focused="$(tree all-focused)"
[ "$focused" = "list Müzik Listesi | list item $work/$playing.wav" ] || fail "focused on Tab to the list: $focused"
xdotool key alt+c
wait_for "the pause key to pause" corked yes
xdotool key alt+c
wait_for "the pause key to resume" corked no
folded() { [ -n "$(window_id Ezgilik 322x157)" ]; }
xdotool key ctrl+l
wait_for "the fold key to fold the window" folded
xdotool key ctrl+q
ends_within 2 "$pid" || fail "the exit key did not end the player"
status=0
wait $pid || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after the exit key"
[ ! -s "$work/stderr" ] || fail "the player wrote to stderr: $(cat "$work/stderr")"
echo "ok: screen reader and keyboard"
