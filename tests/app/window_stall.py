#!/usr/bin/python3
"""Measures how long the player's window thread leaves the desktop waiting.

window_stall.py SECONDS [PID]

Asks the player for a property over the session bus every 20 ms for
SECONDS, once its name is on the bus; the window thread answers each. Prints
the longest wait in milliseconds, and with PID the process's peak resident
memory in MB as "peak N".
"""
import sys
import time

from gi.repository import Gio, GLib

NAME = "org.mpris.MediaPlayer2.ezgilik"
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def ask(timeout_ms):
    bus.call_sync(NAME, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties", "Get",
                  GLib.Variant("(ss)", ("org.mpris.MediaPlayer2.Player", "PlaybackStatus")),
                  None, Gio.DBusCallFlags.NONE, timeout_ms, None)


for _ in range(400):
    try:
        ask(1000)
        break
    except GLib.Error:
        time.sleep(0.05)
else:
    sys.exit("the player never came on the bus")

longest = 0.0
end = time.monotonic() + float(sys.argv[1])
while time.monotonic() < end:
    start = time.monotonic()
    ask(60000)
    longest = max(longest, time.monotonic() - start)
    time.sleep(0.02)
print(f"{longest * 1000:.0f}")
if len(sys.argv) > 2:
    with open(f"/proc/{sys.argv[2]}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                print(f"peak {int(line.split()[1]) // 1024}")
