#!/usr/bin/python3
"""Prints the frequency in Hz of the tone that a sound server's sink plays
over the next SECONDS, read from its monitor by counting the left channel's
rises through zero; 0 for silence.
Usage: monitor_pitch.py SINK SECONDS"""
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
left = array.array("h", data[: len(data) // 4 * 4])[::2]
if max((abs(s) for s in left), default=0) < 300:
    print(0)
    sys.exit(0)
rises = sum(1 for a, b in zip(left, left[1:]) if a < 0 <= b)
print(round(rises / (len(left) / RATE)))
