#!/usr/bin/env python3
"""Draws the gauge designer's element icons (graph line, track line, text, image; light and dark) as
32 x 32 PNG files into resources/ (or the folder given with --out). The icons are simple strokes, antialiased by sampling
each pixel's distance to the stroke. Run from the repository root."""
import argparse
import math
import os
import struct
import zlib

SIZE = 32


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def draw(strokes, dots, color):
    """strokes: list of (points, width); dots: list of (x, y, radius). Returns RGBA rows."""
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            coverage = 0.0
            for sx in (0.25, 0.75):
                for sy in (0.25, 0.75):
                    px, py = x + sx, y + sy
                    inside = False
                    for points, width in strokes:
                        for (ax, ay), (bx, by) in zip(points, points[1:]):
                            if segment_distance(px, py, ax, ay, bx, by) <= width / 2:
                                inside = True
                    for cx, cy, r in dots:
                        if math.hypot(px - cx, py - cy) <= r:
                            inside = True
                    coverage += 0.25 if inside else 0.0
            row += bytes((color[0], color[1], color[2], int(round(coverage * 255))))
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


GRAPH = ([([(3, 28), (29, 28)], 1.5), ([(3, 4), (3, 28)], 1.5),
          ([(4, 24), (9, 17), (14, 20), (19, 9), (24, 14), (29, 6)], 2.5)], [])
TRACK = ([([(6, 24), (5, 14), (10, 6), (19, 5), (26, 10), (25, 19), (17, 21), (12, 27), (6, 24)], 2.5)],
         [(19, 5, 3.5)])
TEXT = ([([(7, 6), (25, 6)], 3.0), ([(16, 6), (16, 27)], 3.0), ([(12, 27), (20, 27)], 2.0)], [])
IMAGE = ([([(4, 6), (28, 6), (28, 26), (4, 26), (4, 6)], 2.0), ([(6, 24), (13, 14), (19, 21), (23, 17), (27, 22)], 2.0)],
         [(22, 11, 2.5)])
LIGHT = (235, 235, 235)
DARK = (64, 64, 64)


def main():
    parser = argparse.ArgumentParser(
        description="Draws the gauge designer's graph-line, track-line, text and image icons, light and dark, "
        "as 32 x 32 PNG files into a folder.")
    parser.add_argument("--out", default="resources", help="the folder written into (default: resources)")
    args = parser.parse_args()
    for name, (strokes, dots) in (("Icn_Graph", GRAPH), ("Icn_Track", TRACK), ("Icn_Text", TEXT), ("Icn_Image", IMAGE)):
        write_png(os.path.join(args.out, f"{name}.png"), draw(strokes, dots, LIGHT))
        write_png(os.path.join(args.out, f"{name}_Dark.png"), draw(strokes, dots, DARK))


if __name__ == "__main__":
    main()
