#!/usr/bin/python3
"""Draws the small logos of the share menu's video sites as PNG files, anti-aliased on a
transparent ground:

  YouTube-icon-color.png  a red rounded rectangle with a white play triangle, 28 by 28
  FB-f-logo__blue.png     a blue disc with a white lower-case "f", 28 by 28
  Vimeo-Icon-14.png       a light-blue rounded square with a white "v", 28 by 28
  youku_icon_16.png       a blue disc with a white play triangle, 16 by 16

The menu draws the first three at 14 by 14 points (twice the pixels, for sharp screens) and
the Youku logo at its stored size.

Usage: make-sharing-icons.py <folder>   writes the four files
"""
import argparse
import math
import os
import struct
import zlib

SS = 4  # samples per pixel side

RED = (230, 33, 23)
FACEBOOK_BLUE = (24, 119, 242)
VIMEO_BLUE = (26, 183, 234)
YOUKU_BLUE = (0, 160, 233)


def png(path, size, rows):
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def rounded_rect(x, y, left, top, right, bottom, r):
    cx = min(max(x, left + r), right - r)
    cy = min(max(y, top + r), bottom - r)
    return left <= x <= right and top <= y <= bottom and math.hypot(x - cx, y - cy) <= r


def disc(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) <= r


def triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def draw(size, colour, in_ground, in_mark):
    """Rows of RGBA bytes: the ground in the colour, the mark on it in white."""
    rows = []
    n = SS * SS
    for y in range(size):
        row = []
        for x in range(size):
            ground = mark = 0
            for sy in range(SS):
                for sx in range(SS):
                    px, py = x + (sx + 0.5) / SS, y + (sy + 0.5) / SS
                    if in_ground(px, py):
                        ground += 1
                        if in_mark(px, py):
                            mark += 1
            if ground == 0:
                row += [0, 0, 0, 0]
                continue
            w = mark / ground
            row += [round(c * (1 - w) + 255 * w) for c in colour] + [round(255 * ground / n)]
        rows.append(row)
    return rows


def youtube():
    return draw(28, RED, lambda x, y: rounded_rect(x, y, 0, 4, 28, 24, 6),
                lambda x, y: triangle(x, y, (11, 9), (11, 19), (19.5, 14)))


def facebook():
    def in_f(x, y):
        if 13 <= x <= 17 and 10 <= y <= 28:
            return True
        if 10 <= x <= 20 and 13 <= y <= 16:
            return True
        d = math.hypot(x - 20, y - 10)
        return 2.5 <= d <= 7 and y <= 10 and x <= 21
    return draw(28, FACEBOOK_BLUE, lambda x, y: disc(x, y, 14, 14, 14), in_f)


def vimeo():
    def in_v(x, y):
        half = 2.0
        return segment_distance(x, y, 8, 9, 13, 20) <= half or segment_distance(x, y, 13, 20, 20, 8) <= half
    return draw(28, VIMEO_BLUE, lambda x, y: rounded_rect(x, y, 0, 0, 28, 28, 6), in_v)


def youku():
    return draw(16, YOUKU_BLUE, lambda x, y: disc(x, y, 8, 8, 8),
                lambda x, y: triangle(x, y, (6, 4.5), (6, 11.5), (12, 8)))


def main():
    parser = argparse.ArgumentParser(prog="make-sharing-icons.py", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", help="the folder to write the logos into (made when missing)")
    folder = parser.parse_args().folder
    os.makedirs(folder, exist_ok=True)
    for name, size, rows in (("YouTube-icon-color", 28, youtube()), ("FB-f-logo__blue", 28, facebook()),
                             ("Vimeo-Icon-14", 28, vimeo()), ("youku_icon_16", 16, youku())):
        png(os.path.join(folder, name + ".png"), size, rows)


if __name__ == "__main__":
    main()
