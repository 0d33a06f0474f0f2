#!/usr/bin/python3
"""Draws the import page's pictures of the two cameras as PNG files, 240 by 160 pixels:
the Brisko as a box camera seen from the front (a rounded body, a large lens, a small
screen and a button) and the Veltra as a bar camera lying on its side (a long rounded
body with the lens at one end and a record button on top).

Usage: make-camera-pictures.py <folder>   writes KavoConnected_hardwaregraphic_brisko.png
                                          and KavoConnected_hardwaregraphic_veltra.png
"""
import argparse
import math
import os
import struct
import zlib

W, H = 240, 160
SS = 3  # samples per pixel side

BODY = (58, 62, 70)
EDGE = (32, 34, 40)
LENS_RING = (120, 126, 136)
GLASS = (20, 40, 70)
SHINE = (150, 190, 230)
RED = (210, 40, 40)
SCREEN = (70, 110, 150)


def rounded_box(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return x0 <= x <= x1 and y0 <= y <= y1 and math.hypot(x - cx, y - cy) <= r


def disc(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) <= r


def brisko(x, y):
    if disc(x, y, 140, 82, 16):
        return SHINE if disc(x, y, 134, 76, 4) else GLASS
    if disc(x, y, 140, 82, 30):
        return LENS_RING
    if rounded_box(x, y, 60, 50, 92, 70, 3):
        return SCREEN
    if rounded_box(x, y, 150, 28, 176, 38, 3):
        return RED
    if rounded_box(x, y, 50, 36, 190, 128, 14):
        return BODY if rounded_box(x, y, 53, 39, 187, 125, 12) else EDGE
    return None


def veltra(x, y):
    if disc(x, y, 176, 84, 14):
        return SHINE if disc(x, y, 171, 79, 3.5) else GLASS
    if disc(x, y, 176, 84, 24):
        return LENS_RING
    if rounded_box(x, y, 70, 50, 100, 60, 4):
        return RED
    if rounded_box(x, y, 30, 58, 206, 110, 26):
        return BODY if rounded_box(x, y, 33, 61, 203, 107, 23) else EDGE
    return None


def render(shape):
    rows = []
    for py in range(H):
        row = bytearray([0])
        for px in range(W):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    c = shape(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    if c:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        acc[3] += 1
            n = acc[3]
            if n:
                row += bytes([round(acc[0] / n), round(acc[1] / n), round(acc[2] / n), round(255 * n / (SS * SS))])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    folder = parser.parse_args().folder
    os.makedirs(folder, exist_ok=True)
    for name, shape in (("brisko", brisko), ("veltra", veltra)):
        with open(os.path.join(folder, "KavoConnected_hardwaregraphic_%s.png" % name), "wb") as out:
            out.write(png(render(shape)))


if __name__ == "__main__":
    main()
