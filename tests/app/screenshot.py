#!/usr/bin/python3
"""Finds the player's main window in a compositor's screenshot.

  screenshot.py FILE.png [PICTURES_DIR]

Finds the window by its banner (the title bar's blue, 200 pixels wide, at
105,5 of the window) and prints its place on the screen. Given the pictures
folder, checks that the buttons and the logo of the unfolded window show
their drawings pixel for pixel."""
import struct
import sys
import zlib


def read_png(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                sys.exit(f"FAIL: {path}: not an 8-bit RGB(A) PNG")
        elif kind == b"IDAT":
            idat += body
    size = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * size
    rows, previous, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - size] if x >= size else 0
            b = previous[x]
            c = previous[x - size] if x >= size else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * size:x * size + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def find_window(rows):
    blue = (0, 0, 255)
    for y, row in enumerate(rows):
        for x in range(len(row) - 200):
            if row[x] == blue and all(p == blue for p in row[x:x + 200]) and row[x - 1] != blue:
                return x - 105, y - 5
    sys.exit("FAIL: no window with the banner on the screen")


def main():
    _, _, rows = read_png(sys.argv[1])
    left, top = find_window(rows)
    if len(sys.argv) > 2:
        pictures = sys.argv[2]
        glyphs = {"play": (8, 104), "pause": (40, 104), "previous": (72, 104), "next": (104, 104),
                  "stop": (136, 104), "help": (200, 104), "info": (232, 104), "exit": (264, 104),
                  "add": (8, 504), "remove": (40, 504), "clear": (72, 504), "save": (104, 504),
                  "open": (136, 504)}
        for name, (x0, y0) in glyphs.items():
            w, h, drawing = read_png(f"{pictures}/{name}.png")
            key = drawing[h - 1][0]
            wrong = sum(1 for y in range(h) for x in range(w)
                        if drawing[y][x] != key and rows[top + y0 + 3 + y][left + x0 + 3 + x] != drawing[y][x])
            if wrong:
                sys.exit(f"FAIL: the {name} button differs from its drawing in {wrong} pixels")
        w, h, logo = read_png(f"{pictures}/logo.png")
        wrong = sum(1 for y in range(h) for x in range(w) if rows[top + 504 + y][left + 240 + x] != logo[y][x])
        if wrong:
            sys.exit(f"FAIL: the logo differs from its drawing in {wrong} pixels")
    print(f"{left} {top}")


main()
