#!/usr/bin/python3
"""Draws the picture of the Vimeo upload page's finish stage as a PNG file: a blue badge
96 by 96 pixels with rounded corners and a white tick, anti-aliased.

Usage: make-vimeo-finish-picture.py <folder>   writes Vimeo_logo_blue.png
"""
import argparse
import math
import os
import struct
import zlib

W = H = 96
SS = 4  # samples per pixel side
BLUE = (26, 183, 234)


def in_badge(x, y):
    r = 18.0
    cx = min(max(x, r), W - r)
    cy = min(max(y, r), H - r)
    return math.hypot(x - cx, y - cy) <= r


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def in_tick(x, y):
    half = 6.0
    return (segment_distance(x, y, 26, 50, 42, 66) <= half or segment_distance(x, y, 42, 66, 72, 32) <= half)


def png(path, pixels):
    raw = b"".join(b"\0" + bytes(row) for row in pixels)
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(prog="make-vimeo-finish-picture.py", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", help="the folder to write the picture into (made when missing)")
    folder = parser.parse_args().folder
    os.makedirs(folder, exist_ok=True)
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            badge = tick = 0
            for sy in range(SS):
                for sx in range(SS):
                    px, py = x + (sx + 0.5) / SS, y + (sy + 0.5) / SS
                    if in_badge(px, py):
                        badge += 1
                        if in_tick(px, py):
                            tick += 1
            n = SS * SS
            a = badge / n
            if badge == 0:
                row += [0, 0, 0, 0]
                continue
            w = tick / badge  # white share of the covered samples
            row += [round(c * (1 - w) + 255 * w) for c in BLUE] + [round(255 * a)]
        rows.append(row)
    png(os.path.join(folder, "Vimeo_logo_blue.png"), rows)


if __name__ == "__main__":
    main()
