#!/usr/bin/env bash
# A collection as people have it, handed to the real player: a folder of
# an album (tags, an embedded cover, numbers in natural order) and another
# player's .m3u on the command line; the media keys while the add dialog
# is open; a track that still sounds after the list was cleared.
#   e2e_collection.sh PROGRAM
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# shellcheck source=x11_waits.sh
. "$here/x11_waits.sh"
in_session_and_xvfb "$0" "$@"
work="$(mktemp -d)"
export XDG_CACHE_HOME="$work/cache"
ctl() { playerctl --player=ezgilik "$@"; }
level() { /usr/bin/python3 "$here/monitor_level.py" out 0.3; }
audible() { awk -v level="$(level)" 'BEGIN { exit !(level > 0.3) }'; }
silent() { [ "$(level)" = 0.0000 ]; }
status_is() { [ "$(ctl status 2>/dev/null)" = "$1" ]; }
title_is() { [ "$(ctl metadata xesam:title 2>/dev/null)" = "$1" ]; }
can() {
    gdbus call --session --dest org.mpris.MediaPlayer2.ezgilik --object-path /org/mpris/MediaPlayer2 \
        --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player "$1"
}
streams() { pactl list short sink-inputs | wc -l; }
before=$(streams)
no_stream() { [ "$(streams)" -eq "$before" ]; }
windows() { xwininfo -root -children 2>/dev/null | grep -c '("ezgilik" "ezgilik")' || true; }

pactl set-sink-volume out 100%
mkdir -p "$work/albüm/CD 2"
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 30 sine 440 vol 0.5
ffmpeg -nostdin -loglevel error -f lavfi -i color=c=red:s=16x16 -frames:v 1 "$work/kapak.jpg"
ffmpeg -nostdin -loglevel error -i "$work/tone.wav" -i "$work/kapak.jpg" -map 0 -map 1 -c:a libmp3lame -c:v copy \
    -id3v2_version 3 -metadata title="Bir" -metadata album_artist="Çeşitli" -metadata track=1 \
    -metadata:s:v comment="Cover (front)" "$work/albüm/1 Bir.mp3"
cp "$work/tone.wav" "$work/albüm/2 İki.wav"
cp "$work/tone.wav" "$work/albüm/10 On.wav"
cp "$work/tone.wav" "$work/albüm/CD 2/1 Son.wav"
printf '#EXTM3U\r\n#EXTINF:30,On\r\nalbüm\\10 On.wav\r\n' >"$work/liste.m3u"

cd "$work"
# Started without files: the start-up message is up, and the bus already
# reads the system volume.
"$program" &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
volume_is() { [ "$(ctl volume 2>/dev/null)" = "$1" ]; }
wait_for "the volume read while the start-up message is up" volume_is 1.000000
[ "$(windows)" = 1 ] || fail "$(windows) windows with the start-up message"
xdotool key Return
wait_for "the main window" eval '[ -n "$(window_id Ezgilik 322x586)" ]'
"$program" albüm liste.m3u  # handed to the running player
wait_for "the folder's first file to play" title_is Bir
wait_for "it to be heard" audible
art="$(ctl metadata mpris:artUrl)"
case "$art" in file://"$XDG_CACHE_HOME"/ezgilik/*.jpg) ;; *) fail "cover address: $art" ;; esac
cmp -s "${art#file://}" "$work/kapak.jpg" || fail "the cached cover is not the file's"
[ "$(ctl metadata xesam:albumArtist)" = "Çeşitli" ] || fail "album artist: $(ctl metadata xesam:albumArtist)"
[ "$(ctl metadata xesam:trackNumber)" = 1 ] || fail "track number: $(ctl metadata xesam:trackNumber)"
# Next steps from the entry the last 500 ms tick saw selected: one has run
# once the track has played for more than a tick.
played_beyond() { awk -v at="$(ctl position 2>/dev/null || echo 0)" -v s="$1" 'BEGIN { exit !(at > s) }'; }
wait_for "a tick since the first entry started" played_beyond 0.6
for title in "2 İki" "10 On" "1 Son" "10 On"; do
    ctl next
    wait_for "the next entry, $title" title_is "$title"
done
[ "$(can CanGoNext)" = "(<false>,)" ] || fail "CanGoNext at the list's end: $(can CanGoNext)"
echo "ok: a folder (natural order, sub-folder after) and an .m3u (Windows path) from the command line; the cover in the cache"

# The add dialog is up; the media keys still pause, play and move on.
main=$(window_id Ezgilik 322x586)
xdotool windowfocus --sync "$main"
xdotool key ctrl+e
wait_for "the add dialog" eval '[ "$(windows)" -ge 2 ]'
[ "$(can CanPause)" = "(<true>,)" ] || fail "CanPause with the dialog up: $(can CanPause)"
ctl pause
wait_for "Paused with the dialog up" status_is Paused
wait_for "silence" silent
ctl play
wait_for "Playing again" status_is Playing
wait_for "the track heard again" audible
xdotool key Escape
wait_for "the dialog to close" eval '[ "$(windows)" = 1 ]'
echo "ok: pause and play from the bus while the add dialog is open"

# Hepsini Temizle: the track sounds on, and can still be stopped.
xdotool windowfocus --sync "$main"
xdotool key ctrl+Delete
wait_for "the start-up message after clearing" eval '[ "$(windows)" -ge 2 ]'
xdotool key Return
wait_for "the message to close" eval '[ "$(windows)" = 1 ]'
audible || fail "the track stopped when the list was cleared"
sleep 1  # a tick
[ "$(can CanGoNext)" = "(<false>,)" ] || fail "CanGoNext with an empty list: $(can CanGoNext)"
[ "$(can CanPause)" = "(<true>,)" ] || fail "CanPause while the track sounds: $(can CanPause)"
ctl stop
wait_for "Stopped" status_is Stopped
wait_for "the stream to go" no_stream
sleep 1  # a tick
[ "$(can CanPlay)" = "(<false>,)" ] || fail "CanPlay with an empty list, stopped: $(can CanPlay)"
echo "ok: a track that sounds after the list was cleared stops"
