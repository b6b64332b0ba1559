#!/usr/bin/env bash
# Commands while tracks open slowly: the real player on a folder that holds
# each open, stat and seek for half a second, as a slow network share does
# (tests/support/slow_folder.c, preloaded), driven over the media-player
# interfaces as media keys drive it. Whatever the commands, at most one
# stream plays, the track the interfaces name is the one heard, and no box
# comes up; the close box ends the player within a second while a track
# opens, and Quit while a large folder is being read.
#   e2e_slow_open.sh PROGRAM SLOW_FOLDER_SOURCE
set -euo pipefail
program="$1"
source_file="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# shellcheck source=x11_waits.sh
. "$here/x11_waits.sh"
in_session_and_xvfb "$0" "$@"
work="$(mktemp -d)"
pid=
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
gcc -shared -fPIC -O2 "$source_file" -o "$work/slow_folder.so" -ldl
# A sanitizer build's runtime then comes after the preloaded library.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

ctl() { playerctl --player=ezgilik "$@"; }
status_is() { [ "$(ctl status 2>/dev/null)" = "$1" ]; }
title_is() { [ "$(ctl metadata xesam:title 2>/dev/null)" = "$1" ]; }
streams() { pactl list short sink-inputs | wc -l; }
pitch() { /usr/bin/python3 "$here/monitor_level.py" out 0.4 pitch; }
box_shown() { [ "$(boxes)" -gt 0 ]; }
now_ms() { date +%s%3N; }
# Waits for the player to end; prints how long that took, in ms.
time_to_end() {
    local start=$1
    for _ in $(seq 1 200); do
        kill -0 "$pid" 2>/dev/null || { echo $(( $(now_ms) - start )); return 0; }
        sleep 0.025
    done
    echo never
}
# quit_within MS WHEN: the media applet's Quit must end the player within MS.
quit_within() {
    local start took
    start=$(now_ms)
    mpris org.mpris.MediaPlayer2.Quit
    took=$(time_to_end "$start")
    [ "$took" != never ] && [ "$took" -lt "$1" ] || fail "Quit $2 ended the player after $took ms"
    echo "ok: Quit $2 ended the player in $took ms"
}

before=$(streams)
mkdir "$work/slow"
declare -A tone=([1]=440 [2]=660 [3]=990)
for n in 1 2 3; do
    sox -n -r 44100 -c 2 -b 16 "$work/slow/$n.wav" synth 60 sine "${tone[$n]}" vol 0.5
done
pactl set-sink-volume out 100%

# The track named and the track heard agree, with one stream for it; or,
# stopped, nothing is heard and no stream is left.
consistent() {
    local status title heard
    status=$(ctl status 2>/dev/null) || return 1
    if [ "$status" != Playing ]; then
        [ "$(streams)" -le $((before + 1)) ] && [ "$(pitch)" = 0 ]
        return
    fi
    title=$(ctl metadata xesam:title 2>/dev/null) || return 1
    heard=$(pitch)
    [ "$(streams)" -eq $((before + 1)) ] && [ -n "${tone[$title]:-}" ] &&
        [ "$heard" -gt $(( ${tone[$title]} - 15 )) ] && [ "$heard" -lt $(( ${tone[$title]} + 15 )) ]
}

EZGILIK_SLOW_FOLDER="$work/slow" EZGILIK_SLOW_MS=500 LD_PRELOAD="$work/slow_folder.so" "$program" "$work/slow" &
pid=$!
wait_for "the first track to play" title_is 1
wait_for "the first track to be heard" consistent

# Next, then Next and Pause within half a second: the third track, paused.
ctl next; sleep 0.3; ctl next; ctl pause
wait_for "the third track named" title_is 3
wait_for "Paused" status_is Paused
box_shown && fail "a box came up"
ctl play
wait_for "the third track to be heard" consistent
echo "ok: next, next and pause while opening: the third track, paused, then heard"

# Eight commands in a row while tracks open.
for command in previous play pause stop next previous play next; do ctl "$command"; done
sleep 4
wait_for "one stream, and the track named is the one heard" consistent
box_shown && fail "a box came up"
echo "ok: eight commands in a row: $(ctl status) $(ctl metadata xesam:title 2>/dev/null || true), $(($(streams) - before)) stream"

# Stop while a track opens stops at once.
ctl previous
sleep 0.2
ctl stop
start=$(now_ms)
wait_for "Stopped" status_is Stopped
stopped=$(( $(now_ms) - start ))
sleep 4
status_is Stopped || fail "a cancelled open started playing"
[ "$(pitch)" = 0 ] || fail "sound after Stop"
echo "ok: Stop while opening: stopped in $stopped ms"

# A sheet handed over on the slow folder (read aside, some seconds), then
# Stop at once: the entries come, the track does not start.
printf 'FILE "2.wav" WAVE\r\n TRACK 01 AUDIO\r\n  INDEX 01 00:00:00\r\n' >"$work/slow/album.cue"
mpris org.mpris.MediaPlayer2.Player.OpenUri "file://$work/slow/album.cue"
ctl stop
# The sheet's read takes its stat, open and the check of its file, each
# held half a second: nothing may start for five seconds.
for _ in $(seq 1 50); do
    status_is Playing && fail "the handed sheet started after Stop"
    sleep 0.1
done
[ "$(pitch)" = 0 ] || fail "sound after Stop"
box_shown && fail "a box came up: $(xwininfo -root -children | grep ezgilik)"
echo "ok: Stop right after a sheet was handed over on the slow folder: nothing started"

# The close box while a track opens.
ctl play
sleep 0.2
main=$(window_id Ezgilik 322x586)
start=$(now_ms)
/usr/bin/python3 "$here/close_window.py" "$main"
took=$(time_to_end "$start")
[ "$took" != never ] && [ "$took" -lt 1000 ] || fail "the close box ended the player after $took ms"
echo "ok: the close box while a track opened ended the player in $took ms"

# Quit while a folder of 3,000 entries is read at 10 ms an entry.
mkdir "$work/slow/links"
/usr/bin/python3 -c 'import os, sys
for i in range(1, 3001): os.symlink("../1.wav", f"{sys.argv[1]}/{i}.mp3")' "$work/slow/links"
sox -n -r 44100 -c 2 -b 16 "$work/fast.wav" synth 60 sine 440 vol 0.5
EZGILIK_SLOW_FOLDER="$work/slow" EZGILIK_SLOW_MS=10 LD_PRELOAD="$work/slow_folder.so" "$program" "$work/fast.wav" &
pid=$!
wait_for "the player to play" status_is Playing
"$program" "$work/slow/links"  # handed to the running player
sleep 1
quit_within 1000 "while a folder was read"

# The share stalls mid-track: every read held 5 s. Stop answers at once,
# and Quit ends the player within a second or two, whatever the read does.
silent() { [ "$(pitch)" = 0 ]; }
rm -rf "$work/slow/links"
EZGILIK_SLOW_FOLDER="$work/slow" EZGILIK_SLOW_MS=0 EZGILIK_STALL_MARK="$work/stall" EZGILIK_STALL_MS=5000 \
    LD_PRELOAD="$work/slow_folder.so" "$program" "$work/slow/1.wav" &
pid=$!
# stall WHAT: reads held from now on; waits until the track has run out of
# what it had read ahead.
stall() {
    touch "$work/stall"
    wait_for "the stalled track to fall silent ($1)" silent
}
wait_for "the track to play" consistent
stall "before Stop"
start=$(now_ms)
ctl stop
wait_for "Stopped while a read is held" status_is Stopped
stopped=$(( $(now_ms) - start ))
[ "$stopped" -lt 1500 ] || fail "Stop with a read held took $stopped ms to answer"
echo "ok: Stop while a read was held for 5 s answered in $stopped ms"
rm "$work/stall"
ctl play
wait_for "the track to play again" consistent
stall "before Quit"
quit_within 2000 "while a read was held for 5 s"
