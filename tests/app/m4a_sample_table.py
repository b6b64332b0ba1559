#!/usr/bin/python3
"""Rewrites a small one-track .m4a so that its sample tables declare COUNT
samples of one constant size in a single chunk, as a damaged or hostile
file may: m4a_sample_table.py IN OUT COUNT"""
import struct
import sys

data = bytearray(open(sys.argv[1], "rb").read())
count = int(sys.argv[3])
TABLES = [b"moov", b"trak", b"mdia", b"minf", b"stbl"]


def find(path, start=0, end=None):
    """Offset and size of the box at `path`."""
    end = len(data) if end is None else end
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == path[0]:
            return (at, size) if len(path) == 1 else find(path[1:], at + 8, at + size)
        at += size
    raise KeyError(path)


def replace(kind, payload):
    """Puts a new payload in a table box, and grows or shrinks its parents."""
    parents = [find(TABLES[:i + 1])[0] for i in range(len(TABLES))]
    at, size = find(TABLES + [kind])
    box = struct.pack(">I4s", 8 + len(payload), kind) + payload
    data[at:at + size] = box
    for parent in parents:
        struct.pack_into(">I", data, parent, struct.unpack_from(">I", data, parent)[0] + len(box) - size)


replace(b"stts", struct.pack(">IIII", 0, 1, count, 1024))
replace(b"stsz", struct.pack(">III", 0, 16, count))
replace(b"stsc", struct.pack(">IIIII", 0, 1, 1, count, 1))
replace(b"stco", struct.pack(">III", 0, 1, data.find(b"mdat") + 4))
open(sys.argv[2], "wb").write(data)
