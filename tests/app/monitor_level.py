#!/usr/bin/python3
"""Prints the peak level, 0 to 1, that a sound server's sink plays over the
next SECONDS, read from its monitor; with "pitch", the frequency in Hz of
the tone it plays instead, from the left channel's rises through zero (0 for
silence).
Usage: monitor_level.py SINK SECONDS [pitch]"""
import sys

from monitor_recording import RATE, record

sink, seconds = sys.argv[1], float(sys.argv[2])
samples = record(sink, seconds, "s16le", 2)
peak = max((abs(s) for s in samples), default=0)
if sys.argv[3:] != ["pitch"]:
    print(f"{peak / 32768:.4f}")
elif peak < 300:
    print(0)
else:
    left = samples[::2]
    rises = sum(1 for a, b in zip(left, left[1:]) if a < 0 <= b)
    print(round(rises / (len(left) / RATE)))
