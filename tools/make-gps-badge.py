#!/usr/bin/python3
"""Draws the editor's "GPS linked" badge of the clip previews and its shadow as PNG files:
a map pin 14 by 18 pixels (white with a hole, drawn adding light) and the same shape
in black, a pixel wider all round and softened (drawn adding darkness).

Usage: make-gps-badge.py <folder>   writes GPS_Linked.png and GPS_Linked_Shadow.png
"""
import argparse
import math
import os
import struct
import zlib

W, H = 14, 18
SS = 4  # samples per pixel side


def inside_pin(x, y, grow):
    cx, cy, r = 7.0, 6.5, 5.5 + grow
    d = math.hypot(x - cx, y - cy)
    if d <= r and d >= 2.0 - grow:
        return True
    # The point below the circle: a triangle from the circle's sides to the tip.
    tip = 16.5 + grow
    if cy <= y <= tip:
        half = r * 0.75 * (tip - y) / (tip - cy)
        return abs(x - cx) <= half
    return False


def coverage(px, py, grow):
    hits = 0
    for sy in range(SS):
        for sx in range(SS):
            if inside_pin(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS, grow):
                hits += 1
    return hits / (SS * SS)


def png(path, pixels):
    raw = b"".join(b"\0" + bytes(row) for row in pixels)
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(prog="make-gps-badge.py", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", help="the folder to write the two pictures into (made when missing)")
    folder = parser.parse_args().folder
    os.makedirs(folder, exist_ok=True)
    badge, shadow = [], []
    for y in range(H):
        row_b, row_s = [], []
        for x in range(W):
            a = round(255 * coverage(x, y, 0.0))
            row_b += [255, 255, 255, a]
            s = round(255 * 0.8 * coverage(x, y, 1.0))
            row_s += [0, 0, 0, s]
        badge.append(row_b)
        shadow.append(row_s)
    png(folder + "/GPS_Linked.png", badge)
    png(folder + "/GPS_Linked_Shadow.png", shadow)


if __name__ == "__main__":
    main()
