#!/usr/bin/python3
"""Draws the small images of the geodata lists as 16 by 16 PNG files:

  wpt_0 ... wpt_265        waypoint symbols: one shape and colour per family of symbols,
                           with the symbol number as a row of bit dots so that every
                           symbol of a family stays distinguishable
  directions_0 ... _13     an arrow turned in steps of 360/14 degrees
  folder_0 ... folder_16   a folder in one of 17 colours

Usage: make-symbol-images.py <folder>
"""
import argparse
import math
import os
import struct
import zlib

SIZE = 16
SS = 4  # samples per pixel side

# Families of waypoint symbols: (first, last, shape, colour).
FAMILIES = [
    (0, 20, "circle", (40, 110, 200)),      # marine
    (21, 60, "square", (200, 90, 40)),      # services and buildings
    (61, 118, "diamond", (60, 150, 60)),    # outdoors and land marks
    (119, 154, "triangle", (150, 60, 160)), # points and markers
    (155, 220, "circle", (180, 150, 30)),   # transport and places
    (221, 248, "square", (30, 140, 140)),   # geocaches and sport
    (249, 256, "diamond", (120, 80, 40)),   # dogs and flags
    (257, 265, "triangle", (200, 40, 80)),  # later additions
]


def family_of(symbol):
    for first, last, shape, colour in FAMILIES:
        if first <= symbol <= last:
            return shape, colour
    raise ValueError(symbol)


def inside(shape, x, y):
    cx, cy = 8.0, 7.0
    if shape == "circle":
        return math.hypot(x - cx, y - cy) <= 6.0
    if shape == "square":
        return 2.0 <= x <= 14.0 and 1.0 <= y <= 13.0
    if shape == "diamond":
        return abs(x - cx) + abs(y - cy) <= 6.5
    if shape == "triangle":
        return 1.0 <= y <= 13.0 and abs(x - cx) <= (y - 1.0) * 0.55
    raise ValueError(shape)


def cover(test, px, py):
    hits = sum(1 for sy in range(SS) for sx in range(SS)
               if test(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS))
    return hits / (SS * SS)


def blank():
    return [[0, 0, 0, 0] for _ in range(SIZE * SIZE)]


def paint(pixels, test, colour):
    for py in range(SIZE):
        for px in range(SIZE):
            a = cover(test, px, py)
            if a > 0:
                p = pixels[py * SIZE + px]
                # Over-compose a straight-alpha colour.
                out_a = a + p[3] / 255 * (1 - a)
                for c in range(3):
                    v = (colour[c] * a + p[c] * p[3] / 255 * (1 - a)) / out_a if out_a else 0
                    p[c] = int(round(v))
                p[3] = int(round(out_a * 255))


def symbol_image(symbol):
    shape, colour = family_of(symbol)
    pixels = blank()
    paint(pixels, lambda x, y: inside(shape, x, y), colour)
    # Nine bits of the number, one dark dot per set bit, along the bottom rows.
    for bit in range(9):
        if symbol >> bit & 1:
            x = 16 - 2 - bit * 1.6
            paint(pixels, lambda px, py, x=x: abs(px - x) <= 0.6 and 14.0 <= py <= 16.0, (20, 20, 20))
    return pixels


def direction_image(i):
    angle = 2 * math.pi * i / 14

    def arrow(x, y):
        # Turn the point back into the frame of an arrow pointing up.
        dx, dy = x - 8.0, y - 8.0
        u = dx * math.cos(angle) + dy * math.sin(angle)
        v = -dx * math.sin(angle) + dy * math.cos(angle)
        if -7.0 <= v <= -1.0:
            return abs(u) <= (v + 7.0) * 0.8
        return -1.0 <= v <= 6.5 and abs(u) <= 1.5

    pixels = blank()
    paint(pixels, arrow, (30, 30, 30))
    return pixels


def folder_image(i):
    hue = i / 17
    colour = tuple(int(127 + 100 * math.cos(2 * math.pi * (hue + k / 3))) for k in range(3))

    def folder(x, y):
        tab = 1.5 <= x <= 7.0 and 2.0 <= y <= 4.0
        body = 1.0 <= x <= 15.0 and 3.5 <= y <= 14.0
        return tab or body

    pixels = blank()
    paint(pixels, folder, colour)
    return pixels


def write_png(path, pixels):
    rows = []
    for y in range(SIZE):
        row = bytearray(b"\0")
        for x in range(SIZE):
            row += bytes(pixels[y * SIZE + x])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser(prog="make-symbol-images.py", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", help="the folder to write the images into (made when missing)")
    folder = parser.parse_args().folder
    os.makedirs(folder, exist_ok=True)
    for s in range(266):
        write_png(os.path.join(folder, "wpt_%d.png" % s), symbol_image(s))
    for i in range(14):
        write_png(os.path.join(folder, "directions_%d.png" % i), direction_image(i))
    for i in range(17):
        write_png(os.path.join(folder, "folder_%d.png" % i), folder_image(i))


if __name__ == "__main__":
    main()
