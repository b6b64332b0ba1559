#!/usr/bin/python3
"""Records a sound server's sink for SECONDS and prints each silence between
two sounds (10 ms blocks below -40 dBFS) in ms, and each sound's level in
dBFS (RMS), in order.
Usage: gaps.py SINK SECONDS"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app"))
from monitor_recording import RATE, record  # noqa: E402

BLOCK = RATE // 100
sink, seconds = sys.argv[1], float(sys.argv[2])
samples = record(sink, seconds, "float32le", 1)
blocks = [math.sqrt(sum(s * s for s in samples[i:i + BLOCK]) / BLOCK) for i in range(0, len(samples) - BLOCK, BLOCK)]
loud = [b > 0.01 for b in blocks]
runs = []  # (loud, length in blocks, rms)
for i, b in enumerate(loud):
    if runs and runs[-1][0] == b:
        runs[-1][1] += 1
        runs[-1][2].append(blocks[i])
    else:
        runs.append([b, 1, [blocks[i]]])
while runs and not runs[0][0]:
    runs.pop(0)
while runs and not runs[-1][0]:
    runs.pop()
for is_loud, length, levels in runs:
    if is_loud:
        rms = math.sqrt(sum(x * x for x in levels) / len(levels))
        print(f"sound {length * 10} ms at {20 * math.log10(rms):.1f} dBFS")
    else:
        print(f"silence {length * 10} ms")
