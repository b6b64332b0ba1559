#!/usr/bin/env bash
# The real player heard through Orca, Debian's screen reader, under a
# private session bus with its accessibility bus, and Xvfb: what Orca says
# (read from its debug log) as the keyboard alone goes through the window,
# a track change told by its name, the volume's steps, the help page (its
# start, a link, say-all, Escape), Insert as Orca's key, file dialogs
# closed and chosen in, Pause and Stop, folding the list, Delete and the
# About box (tests/app/orca_heard.py).
#   e2e_orca.sh PROGRAM
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# shellcheck source=x11_waits.sh
. "$here/x11_waits.sh"
in_session_and_xvfb "$0" "$@"
# Orca runs once per user: with another one running (the user's own), this
# test cannot run.
if pgrep -u "$(id -u)" -x orca >/dev/null; then
    echo "skipped: another Orca runs for this user"
    exit 77
fi
work="$(mktemp -d)"
pid=
orca=
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
# The speech server Orca starts for this test (the one whose home is the
# test's) goes with it, before the test's folder, where it writes its log.
stop_speech() {
    local p
    for p in $(pgrep -f speech-dispatcher || true); do
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "HOME=$work/home" && kill "$p" 2>/dev/null
    done
    for _ in $(seq 1 40); do
        pgrep -f speech-dispatcher >/dev/null || break
        sleep 0.05
    done
}
# Orca's own shutdown on SIGTERM may wait on the accessibility bus for long
# (it gives itself 10 s, then looks for what hangs): it has 5 s, then is
# killed.
stop_orca() {
    [ -n "$orca" ] || return 0
    kill "$orca" 2>/dev/null || true
    ends_within 5 "$orca" || kill -9 "$orca" 2>/dev/null || true
    wait "$orca" 2>/dev/null || true
}
trap 'kill $pid 2>/dev/null || true; stop_orca; kill $bus 2>/dev/null || true; stop_speech; rm -rf "$work" || true' EXIT
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 HOME="$work/home"
mkdir -p "$HOME" "$work/orca" "$work/bin"
# The speech server's dummy module "speaks" each utterance by playing a
# 29 s sound with play, aplay or paplay, and say-all waits for each to end:
# stand-ins end at once, as a real voice ends its words.
for player in play aplay paplay; do
    printf '#!/bin/sh\nexit 0\n' >"$work/bin/$player"
    chmod +x "$work/bin/$player"
done
export PATH="$work/bin:$PATH"
# Speech on, as a listener has it: only then do Orca's own messages (a
# window's title, "Could not find current location") reach its log. It
# speaks through speech-dispatcher, started for it, whose dummy module
# needs no sound card.
/usr/bin/python3 "$here/orca_line_log.py" -u "$work/orca" --debug-file "$work/orca.log" \
    >/dev/null 2>&1 &
orca=$!
orca_on() { grep -q "ORCA: Startup complete" "$work/orca.log" 2>/dev/null; }
wait_for "Orca to start" orca_on

for n in 1 2 3; do
    sox -n -r 44100 -c 2 -b 16 "$work/parca$n.wav" synth 60 sine $((300 + n * 100)) vol 0.3
done
# From the source tree, where the player finds its help page.
cd "$here/../.."
"$program" "$work/parca1.wav" "$work/parca2.wav" "$work/parca3.wav" 2>"$work/stderr" &
pid=$!
main_shown() { [ -n "$(window_id Ezgilik 322x586)" ]; }
wait_for "the main window" main_shown
main="$(window_id Ezgilik 322x586)"
/usr/bin/python3 "$here/orca_heard.py" "$work/orca.log" "$main" "$work" || fail "Orca did not say what it should"
xdotool key Return  # the About box's OK
about_shown() { [ -n "$(window_id Hakkımızda "")" ]; }
for _ in $(seq 1 100); do about_shown || break; sleep 0.05; done
xdotool windowfocus --sync "$main" key ctrl+q
ends_within 5 "$pid" || fail "the exit key did not end the player"
# Qt's bridge says so when the screen reader is slow to pass a key on (it
# then takes the key itself), and again when the late answer comes, and
# when the reader asks after an object of a dialog that has closed;
# anything else on stderr is the player's.
grep -v -e "QSpiApplication::keyEventError" \
    -e "QSpiApplication::notifyKeyboardListenerCallback with no queued key called" \
    -e "Qt AtSpiAdaptor: Accessible invalid" \
    "$work/stderr" >"$work/own-stderr" || true
[ ! -s "$work/own-stderr" ] || fail "the player wrote to stderr: $(cat "$work/own-stderr")"
echo "ok: heard through Orca"
