#!/usr/bin/env bash
# The media-player interfaces on the session bus, as a desktop's media keys
# and panel use them: playerctl drives the real player under a private
# session bus and Xvfb, and what it does is checked on the test sound
# server's sink and in what the player announces.
#   e2e_mpris.sh PROGRAM
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# shellcheck source=x11_waits.sh
. "$here/x11_waits.sh"
in_session_and_xvfb "$0" "$@"
work="$(mktemp -d)"
ctl() { playerctl --player=ezgilik "$@"; }
level() { /usr/bin/python3 "$here/monitor_level.py" out 0.3; }
audible() { awk -v level="$(level)" 'BEGIN { exit !(level > 0.3) }'; }
silent() { [ "$(level)" = 0.0000 ]; }
status_is() { [ "$(ctl status 2>/dev/null)" = "$1" ]; }
title_is() { [ "$(ctl metadata xesam:title 2>/dev/null)" = "$1" ]; }
streams() { pactl list short sink-inputs | wc -l; }
before=$(streams)
no_stream() { [ "$(streams)" -eq "$before" ]; }

pactl set-sink-volume out 100%
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 20 sine 440 vol 0.5
LC_ALL=C.UTF-8 lame --quiet --id3v2-only --id3v2-utf16 --tt "Çiğdem Şarkısı" "$work/tone.wav" "$work/etiketli.mp3"
sox -n -r 44100 -c 2 -b 16 "$work/düz parça.wav" synth 20 sine 330 vol 0.5

"$program" "$work/etiketli.mp3" "$work/düz parça.wav" &
pid=$!
restore_sinks() {
    pactl list short modules | awk '/sink_name=phones/ { print $1 }' | xargs -r -n1 pactl unload-module
    pactl set-default-sink out
    pactl set-sink-volume out 100%
}
trap 'kill $pid $follower 2>/dev/null || true; restore_sinks; rm -rf "$work"' EXIT
follower=
wait_for "the player on the bus" status_is Playing
ctl --follow status >"$work/announced" 2>/dev/null &
follower=$!

[ "$(ctl metadata xesam:title)" = "Çiğdem Şarkısı" ] || fail "the tag's title is not shown: $(ctl metadata)"
[ "$(ctl metadata xesam:url)" = "file://$(/usr/bin/python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$work/etiketli.mp3")" ] ||
    fail "wrong address: $(ctl metadata xesam:url)"
[ "$(ctl metadata mpris:length)" = 20000000 ] || fail "wrong length: $(ctl metadata mpris:length)"
wait_for "the track to be heard" audible

ctl pause
wait_for "Paused" status_is Paused
wait_for "silence while paused" silent
ctl play
wait_for "Playing again" status_is Playing
wait_for "the track to be heard again" audible

ctl next
wait_for "the next track's file name as its title" title_is "düz parça"
status_is Playing || fail "not playing after next: $(ctl status)"
wait_for "the next track to be heard" audible

ctl volume 0.5
volume="$(pactl get-sink-volume out | grep -o '[0-9]*%' | head -1)"
[ "$volume" = 50% ] || fail "the system volume is $volume, not 50%"
[ "$(ctl volume)" = 0.501961 ] || fail "the player reads the volume as $(ctl volume)"
ctl volume 1
# Headphones plugged in: a new sink becomes the default, and the volume is
# that sink's, both ways; the old sink keeps its own.
module="$(pactl load-module module-null-sink sink_name=phones)"
pactl set-sink-volume phones 20%
pactl set-default-sink phones
volume_is() { [ "$(ctl volume)" = "$1" ]; }
wait_for "the new default sink's volume" volume_is 0.200000
ctl volume 0.6
sink_volume_is() { [ "$(pactl get-sink-volume "$1" | grep -o '[0-9]*%' | head -1)" = "$2" ]; }
wait_for "the new default sink at 60%" sink_volume_is phones 60%
sink_volume_is out 100% || fail "the old sink was changed: $(pactl get-sink-volume out)"
pactl unload-module "$module"
wait_for "the volume of the default sink again" volume_is 1.000000

ctl stop
wait_for "Stopped" status_is Stopped
wait_for "the stream to go" no_stream
[ "$(ctl metadata mpris:trackid)" = "'/org/mpris/MediaPlayer2/TrackList/NoTrack'" ] || fail "a track is shown after stop"
# The changes were announced as they happened.
wait_for "the stop to be announced" grep -qx Stopped "$work/announced"
[ "$(uniq "$work/announced" | tr '\n' ' ')" = "Playing Paused Playing Stopped " ] ||
    fail "announced: $(tr '\n' ' ' <"$work/announced")"
echo "ok: play, pause, next, volume (following the default sink) and stop act on the real player; titles from the tag and the file name"

# While an error box is up, the media keys act, as the window's ticks do.
# The boxes carry the title of the moment; the main window is the one of its size.
boxes() { xwininfo -root -children 2>/dev/null | grep '("ezgilik" "ezgilik")' | grep -vc '322x586' || true; }
one_box() { [ "$(boxes)" = 1 ]; }
"$program" "$work/yok.mp3"
wait_for "the error box for the missing file" one_box
sleep 1  # Previous steps from the entry the last tick saw
ctl previous
wait_for "the previous track with the box up" title_is "düz parça"
wait_for "it to be heard" audible
[ "$(boxes)" = 1 ] || fail "$(boxes) boxes"
xdotool key Return
wait_for "the box to close" eval '[ "$(boxes)" = 0 ]'
echo "ok: the media keys act while an error box is up"

mpris org.mpris.MediaPlayer2.Quit
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the player ended with $status after Quit"
echo "ok: Quit ends the player with 0"
