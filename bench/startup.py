#!/usr/bin/python3
"""Start-up benchmark. Under a private Xvfb, measures for each program the
time from exec until its first top-level window is mapped, and its resident
memory 5 s later while idle. Usage: startup.py PROGRAM [PROGRAM...]
Run it through bench/run-startup, which builds and starts Xvfb."""
import os
import statistics
import subprocess
import sys
import time

from Xlib import X, display

RUNS = 10


def first_map_ms(d, argv):
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    while d.pending_events():
        d.next_event()
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while True:
        e = d.next_event()
        if e.type == X.MapNotify:
            return (time.monotonic() - start) * 1000, proc


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def main():
    d = display.Display()
    for program in sys.argv[1:]:
        times, memory = [], []
        for i in range(RUNS):
            ms, proc = first_map_ms(d, [program])
            times.append(ms)
            if i == 0:
                time.sleep(5)
                memory.append(rss_mb(proc.pid))
            proc.kill()
            proc.wait()
            time.sleep(0.2)
        print(f"{program}\n    first window mapped: median {statistics.median(times):6.1f} ms "
              f"(min {min(times):.1f}, max {max(times):.1f}, {RUNS} runs); "
              f"resident after 5 s idle: {memory[0]:.1f} MB")


main()
