#!/usr/bin/env bash
# The media applet's Quit (or a session ending) while a box or a dialog is
# up: the start-up message, the error box, the box after clearing the list,
# the add dialog, the open-list dialog and the About box. Each time the
# real player, playing a track, must end with exit code 0; the time each
# took is printed.
#   e2e_quit_with_box.sh PROGRAM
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
windows() { xwininfo -root -children 2>/dev/null | grep -c '("ezgilik" "ezgilik")' || true; }
box_up() { [ "$(windows)" -ge 2 ]; }
now_ms() { date +%s%3N; }

sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 30 sine 440 vol 0.5

# quit_with WHAT: the media applet's Quit; the player must end with 0.
quit_with() {
    local started took
    started=$(now_ms)
    mpris org.mpris.MediaPlayer2.Quit
    await_end "$pid"
    took=$(($(now_ms) - started))
    pid=
    [ "$status" -eq 0 ] || fail "the player ended with $status after Quit with the $1 up"
    echo "ok: Quit with the $1 up ends the player with 0 in $took ms"
}

cd "$work"
# Before the main window is made: its start-up message is up.
"$program" &
pid=$!
wait_for "the start-up message" eval '[ "$(windows)" = 1 ]'
wait_for "the player on the bus" eval 'ctl status >/dev/null 2>&1'
quit_with "start-up message"

for row in "error box" "clear-list box" "add dialog" "open-list dialog" "About box"; do
    "$program" "$work/tone.wav" &
    pid=$!
    wait_for "the player playing ($row)" status_is Playing
    wait_for "the main window" eval '[ -n "$(window_id Ezgilik 322x586)" ]'
    main=$(window_id Ezgilik 322x586)
    [ "$(windows)" = 1 ] || fail "$(windows) windows before the $row"
    case "$row" in
    "error box") "$program" "$work/yok.mp3" ;;  # handed over: its box comes up
    *)
        xdotool windowfocus --sync "$main"
        case "$row" in
        "clear-list box") xdotool key ctrl+Delete ;;
        "add dialog") xdotool key ctrl+e ;;
        "open-list dialog") xdotool key ctrl+o ;;
        "About box") xdotool key shift+F1 ;;
        esac
        ;;
    esac
    wait_for "the $row" box_up
    quit_with "$row"
done
