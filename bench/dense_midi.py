#!/usr/bin/python3
"""Writes a dense MIDI file, 3 minutes unless SECONDS says otherwise: 16
channels, each with a chord of N notes (default 1) on every eighth note at
120 beats per minute.
Usage: dense_midi.py OUT.mid [N [SECONDS]]"""
import struct
import sys


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)


division = 480
chord = int(sys.argv[2]) if len(sys.argv) > 2 else 1
eighth = division // 2
events = bytearray(b"\x00\xff\x51\x03\x07\xa1\x20")  # 500000 us per beat
for ch in range(16):
    if ch != 9:
        # pianos, mallets, guitars, basses and strings in turn
        events += b"\x00" + bytes([0xC0 | ch, [0, 11, 24, 33, 48, 1, 12, 25][ch % 8]])
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 180
steps = max(1, int(seconds * 4))  # two eighths per 0.5 s beat
for step in range(steps):
    on = bytearray()
    off = bytearray()
    for ch in range(16):
        for k in range(chord):
            key = 36 + ((step * 3 + ch * 5 + k * 4) % 48)
            on += bytes([0x90 | ch, key, 80])
            off += bytes([0x80 | ch, key, 0])
    # all note-ons at delta 0, all note-offs one eighth later
    chunks = [on[i:i + 3] for i in range(0, len(on), 3)]
    for c in chunks:
        events += b"\x00" + c
    offs = [off[i:i + 3] for i in range(0, len(off), 3)]
    events += vlq(eighth) + offs[0]
    for c in offs[1:]:
        events += b"\x00" + c
events += b"\x00\xff\x2f\x00"
with open(sys.argv[1], "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, division))
    f.write(b"MTrk" + struct.pack(">I", len(events)) + events)
