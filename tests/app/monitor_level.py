#!/usr/bin/python3
"""Prints the peak level, 0 to 1, that a sound server's sink plays over the
next SECONDS, read from its monitor; with "pitch", the frequency in Hz of
the tone it plays instead, from the left channel's rises through zero (0 for
silence).
Usage: monitor_level.py SINK SECONDS [pitch]"""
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
samples = array.array("h", data[: len(data) // 4 * 4])
peak = max((abs(s) for s in samples), default=0)
if sys.argv[3:] != ["pitch"]:
    print(f"{peak / 32768:.4f}")
elif peak < 300:
    print(0)
else:
    left = samples[::2]
    rises = sum(1 for a, b in zip(left, left[1:]) if a < 0 <= b)
    print(round(rises / (len(left) / RATE)))
