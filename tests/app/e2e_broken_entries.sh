#!/usr/bin/env bash
# Broken entries in an evening's music: the real player, a folder and a
# Windows list each with a broken entry between two good tracks. The broken
# entry costs one box, and the track after it plays while the box is open;
# a list whose every entry fails stops after one round, with one box.
#   e2e_broken_entries.sh PROGRAM
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# shellcheck source=x11_waits.sh
. "$here/x11_waits.sh"
in_session_and_xvfb "$0" "$@"
work="$(mktemp -d)"
pid=
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT

ctl() { playerctl --player=ezgilik "$@"; }
status_is() { [ "$(ctl status 2>/dev/null)" = "$1" ]; }
title_is() { [ "$(ctl metadata xesam:title 2>/dev/null)" = "$1" ]; }
boxes_are() { [ "$(boxes)" = "$1" ]; }
heard() {
    local pitch
    pitch=$(/usr/bin/python3 "$here/monitor_level.py" out 0.4 pitch)
    [ "$pitch" -gt $(($1 - 15)) ] && [ "$pitch" -lt $(($1 + 15)) ]
}
tone() { sox -n -r 44100 -c 2 -b 16 "$1" synth "$2" sine "$3" vol 0.5; }
pactl set-sink-volume out 100%

# Starts the player on $1, waits for the first good track ($2), then for
# the box of the broken entry and the track after it ($3, heard at $4 Hz)
# playing while the box is open.
plays_past_the_broken_entry() {
    "$program" "$1" &
    pid=$!
    wait_for "the first track" title_is "$2"
    wait_for "the broken entry's box" boxes_are 1
    wait_for "the track after it" title_is "$3"
    status_is Playing || fail "$(ctl status) after the broken entry"
    wait_for "the track after it to be heard" heard "$4"
    boxes_are 1 || fail "$(boxes) boxes"
    kill "$pid"; wait "$pid" 2>/dev/null || true
}

mkdir "$work/klasör"
tone "$work/klasör/1.wav" 1.5 440
: >"$work/klasör/2.mp3"
tone "$work/klasör/3.wav" 30 990
plays_past_the_broken_entry "$work/klasör" 1 3 990
echo "ok: a folder with an empty MP3 between two tracks plays on past it, with one box"

mkdir "$work/liste"
tone "$work/liste/a.wav" 1.5 440
tone "$work/liste/b.wav" 30 660
printf 'a.wav\r\nC:\\Belgelerim\\yok.mp3\r\nb.wav\r\n' >"$work/liste/gece.m3u"
plays_past_the_broken_entry "$work/liste/gece.m3u" a b 660
echo "ok: a Windows list with a missing entry plays on past it, with one box"

# Every entry fails once the good one is gone: one round, one box, Stopped.
mkdir "$work/hepsi"
tone "$work/hepsi/1.wav" 1.5 440
: >"$work/hepsi/2.mp3"
head -c 5000 /dev/urandom >"$work/hepsi/3.mp3"
"$program" "$work/hepsi" &
pid=$!
wait_for "the first track" title_is 1
rm "$work/hepsi/1.wav"
wait_for "the player to stop after one round" status_is Stopped
sleep 2
boxes_are 1 || fail "$(boxes) boxes"
status_is Stopped || fail "$(ctl status) after a round of failures"
echo "ok: a list whose every entry fails stops after one round, with one box"
