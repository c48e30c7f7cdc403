#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the program's XPM image as a Windows icon file: one image, 4 bits
per pixel (16 colours), with the XPM's transparent pixels masked out.

usage: xpm-to-ico.py ICON.xpm ICON.ico
"""
import re
import struct
import sys


def read_xpm(path):
    with open(path) as f:
        strings = re.findall(r'"((?:[^"\\]|\\.)*)"', f.read())
    width, height, colours, per_pixel = map(int, strings[0].split()[:4])
    palette = {}
    for line in strings[1:1 + colours]:
        words = line[per_pixel:].split()
        value = words[words.index("c") + 1]
        palette[line[:per_pixel]] = None if value.lower() == "none" else int(value.lstrip("#"), 16)
    rows = [[row[i:i + per_pixel] for i in range(0, width * per_pixel, per_pixel)]
            for row in strings[1 + colours:1 + colours + height]]
    return width, height, palette, rows


def padded(row):
    return bytes(row) + bytes(-len(row) % 4)


def main():
    source, target = sys.argv[1], sys.argv[2]
    width, height, palette, rows = read_xpm(source)
    colours = sorted({value for value in palette.values() if value is not None})
    if len(colours) > 15:
        sys.exit(f"{source}: {len(colours)} colours; an icon of 16 colours keeps one for the mask")
    # Entry 0 is black, behind the transparent pixels.
    index = {key: 0 if value is None else 1 + colours.index(value) for key, value in palette.items()}
    table = [0] + colours + [0] * (15 - len(colours))

    pixels = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bottom-up, as bitmaps are
        codes = [index[key] for key in row] + [0]
        pixels += padded([codes[i] << 4 | codes[i + 1] for i in range(0, width, 2)])
        bits = [1 if palette[key] is None else 0 for key in row] + [0] * 7
        mask += padded([sum(bits[i + k] << (7 - k) for k in range(8)) for i in range(0, width, 8)])

    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 4, 0, len(pixels) + len(mask),
                         0, 0, 16, 0)
    colour_table = b"".join(struct.pack("<BBBB", c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF, 0)
                            for c in table)
    image = header + colour_table + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack(
        "<BBBBHHII", width % 256, height % 256, 16, 0, 1, 4, len(image), 6 + 16)
    with open(target, "wb") as f:
        f.write(directory + image)


if __name__ == "__main__":
    main()
