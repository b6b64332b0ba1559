#!/usr/bin/python3
"""Prints the share (0 to 1) of a window's pixels that are not white:
window_ink.py WINDOW_ID (as xwininfo prints it)."""
import sys

from Xlib import X, display

screen = display.Display()
window = screen.create_resource_object("window", int(sys.argv[1], 0))
geometry = window.get_geometry()
image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
pixels = image.data
bytes_per_pixel = len(pixels) // (geometry.width * geometry.height)
inked = sum(
    1
    for i in range(0, len(pixels), bytes_per_pixel)
    if pixels[i] < 200 or pixels[i + 1] < 200 or pixels[i + 2] < 200
)
print(f"{inked / (geometry.width * geometry.height):.4f}")
