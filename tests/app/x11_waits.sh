# Sourced by the end-to-end scripts: a private X server, waiting on its
# windows, and how a check fails.

fail() { echo "FAIL: $*" >&2; exit 1; }

# in_xvfb "$0" "$@": runs the calling script again inside a fresh Xvfb,
# once; returns at once when already inside it. Each run looks for a free
# display from a number of its own, so that it does not take the display
# of a server that the previous test is still shutting down.
in_xvfb() {
    if [ -z "${EZGILIK_IN_XVFB:-}" ]; then
        export EZGILIK_IN_XVFB=1
        exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" "$@"
    fi
}

# in_session_and_xvfb "$0" "$@": as in_xvfb, with a private session bus
# too.
in_session_and_xvfb() {
    if [ -z "${EZGILIK_IN_XVFB:-}" ]; then
        export EZGILIK_IN_XVFB=1
        exec dbus-run-session -- xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" "$@"
    fi
}

# wait_for DESCRIPTION COMMAND...: runs COMMAND every 50 ms until it
# succeeds; after 10 s says what it waited for and fails.
wait_for() {
    local what="$1"; shift
    for _ in $(seq 1 200); do
        if "$@"; then return 0; fi
        sleep 0.05
    done
    echo "FAIL: timed out waiting for $what" >&2
    return 1
}

# The id of the first mapped top-level window with caption $1 whose line
# of xwininfo matches $2.
window_id() { xwininfo -root -children 2>/dev/null | grep "\"$1\"" | grep "$2" | awk '{print $1}' | head -1; }

# How many of the player's windows are up beside its main window (322x586):
# its boxes, captioned with the title, which scrolls while a track plays.
boxes() {
    xwininfo -root -children 2>/dev/null | grep '("ezgilik" "ezgilik")' | grep -oE '[0-9]+x[0-9]+\+' |
        grep -vc '^322x586+$' || true
}

# mpris METHOD [ARGUMENT...]: calls the player's media-player interface on
# the session bus (org.mpris.MediaPlayer2.Quit, ...Player.OpenUri URI).
mpris() {
    local method="$1"; shift
    gdbus call --session --dest org.mpris.MediaPlayer2.ezgilik --object-path /org/mpris/MediaPlayer2 \
        --method "$method" "$@" >/dev/null
}

# ends_within SECONDS PID: waits up to SECONDS (whole) for the process PID
# to end; fails when it has not.
ends_within() {
    for _ in $(seq 1 $(($1 * 20))); do
        kill -0 "$2" 2>/dev/null || return 0
        sleep 0.05
    done
    ! kill -0 "$2" 2>/dev/null
}

# await_end PID: waits up to 10 s for the player PID to end, and sets
# `status` to its exit status; when it has not ended, prints where its
# threads are, kills it and fails.
await_end() {
    local pid="$1"
    if ! ends_within 10 "$pid"; then
        gdb -p "$pid" -batch -ex "thread apply all bt" >&2 2>&1 || true
        kill -9 "$pid" 2>/dev/null || true
        fail "the player did not end within 10 s"
    fi
    status=0
    wait "$pid" || status=$?
}
