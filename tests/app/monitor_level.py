#!/usr/bin/python3
"""Prints the peak level, 0 to 1, that a sound server's sink plays over the
next SECONDS, read from its monitor.
Usage: monitor_level.py SINK SECONDS"""
import array
import subprocess
import sys

RATE = 44100
sink, seconds = sys.argv[1], float(sys.argv[2])
recorder = subprocess.Popen(
    ["parec", f"--device={sink}.monitor", "--raw", "--format=s16le", "--channels=2", f"--rate={RATE}",
     "--latency-msec=20"],
    stdout=subprocess.PIPE)
wanted = int(RATE * seconds) * 4
data = b""
while len(data) < wanted:
    chunk = recorder.stdout.read(wanted - len(data))
    if not chunk:
        break
    data += chunk
recorder.kill()
recorder.wait()
samples = array.array("h", data[: len(data) // 2 * 2])
print(f"{max((abs(s) for s in samples), default=0) / 32768:.4f}")
