#!/usr/bin/python3
"""Idle benchmark. Starts a program, lets it settle for 5 s, then counts for
SECONDS its CPU time and its wake-ups (context switches of all its
threads, by thread name). Usage: idle.py SECONDS PROGRAM [ARGS...]
Run it through bench/run-idle, which starts Xvfb and a sound server."""
import collections
import os
import subprocess
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")


def sample(pid):
    cpu = 0
    switches = collections.Counter()
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches[name] += int(line.split()[1])
        except FileNotFoundError:
            continue
        cpu += int(fields[11]) + int(fields[12])  # utime, stime
    return cpu, switches


def main():
    seconds = float(sys.argv[1])
    proc = subprocess.Popen(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(5)
    cpu0, sw0 = sample(proc.pid)
    t0 = time.monotonic()
    time.sleep(seconds)
    cpu1, sw1 = sample(proc.pid)
    elapsed = time.monotonic() - t0
    proc.terminate()
    proc.wait()
    print(f"CPU {100 * (cpu1 - cpu0) / TICKS / elapsed:.2f} %, "
          f"wake-ups {sum((sw1 - sw0).values()) / elapsed:.1f}/s")
    for name, count in sorted((sw1 - sw0).items()):
        print(f"  {name}: {count / elapsed:.1f}/s")


main()
