# Sourced by the end-to-end scripts: waiting on the X server's windows.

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
