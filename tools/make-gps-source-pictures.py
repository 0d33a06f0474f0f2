#!/usr/bin/python3
"""Draws the pictures of the GPS log selection panel's sources as PNG files, 40 by 40
pixels, each in a grey look (normal) and a blue look (selected): the clip library as a
film strip, a memory card, and the handheld device families as a unit outline with a
small mark of their own (a number, a letter or a shape), so that the rows tell apart.

Usage: make-gps-source-pictures.py <folder>   writes AddGPS_<name>_grey.png and
                                              AddGPS_<name>_blue.png for every name
"""
import argparse
import math
import os
import struct
import zlib

W, H = 40, 40
SS = 3  # samples per pixel side

LOOKS = {"grey": (120, 124, 130), "blue": (40, 110, 220)}


def rounded_box(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return x0 <= x <= x1 and y0 <= y <= y1 and math.hypot(x - cx, y - cy) <= r


def ring(x, y, x0, y0, x1, y1, r, width):
    return rounded_box(x, y, x0, y0, x1, y1, r) and not rounded_box(x, y, x0 + width, y0 + width, x1 - width,
                                                                     y1 - width, max(r - width, 0))


def disc(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) <= r


# Seven-segment digits for the family marks: segments a..g as boxes in a 6x10 cell.
SEGMENTS = {
    "a": (0, 0, 6, 1.6), "b": (4.4, 0, 6, 5), "c": (4.4, 5, 6, 10), "d": (0, 8.4, 6, 10),
    "e": (0, 5, 1.6, 10), "f": (0, 0, 1.6, 5), "g": (0, 4.2, 6, 5.8),
}
DIGITS = {"2": "abged", "3": "abgcd", "4": "fgbc", "6": "afgedc"}


def digit(x, y, ch, ox, oy):
    for s in DIGITS[ch]:
        x0, y0, x1, y1 = SEGMENTS[s]
        if ox + x0 <= x <= ox + x1 and oy + y0 <= y <= oy + y1:
            return True
    return False


def handheld(mark):
    def shape(x, y):
        if ring(x, y, 11, 4, 29, 36, 4, 2):
            return True
        if ring(x, y, 14, 8, 26, 22, 1.5, 1.2):  # the screen
            return True
        return mark(x, y)
    return shape


def mark_digits(text):
    def mark(x, y):
        return any(digit(x, y, ch, 13.5 + 7 * i, 24.5) for i, ch in enumerate(text))
    return mark


MARKS = {
    "24": mark_digits("24"),
    "36": mark_digits("36"),
    "Kestrin": lambda x, y: disc(x, y, 20, 29, 3.2),
    "Wendal": lambda x, y: 15 <= x <= 25 and 27 <= y <= 31,
    "iVesk": lambda x, y: (19 <= x <= 21 and 26 <= y <= 33) or disc(x, y, 20, 24.5, 1),
    "Torvel": lambda x, y: (15 <= x <= 25 and 26 <= y <= 27.6) or (19.2 <= x <= 20.8 and 26 <= y <= 33),
    "Marlow400Calvessa": lambda x, y: abs(x - 20) + abs(y - 29) <= 4,
    "MarlowBrannock": lambda x, y: abs(x - 20) + abs(y - 29) <= 4 and not abs(x - 20) + abs(y - 29) <= 2.4,
    "Quill": lambda x, y: disc(x, y, 20, 29, 3.4) and not disc(x, y, 20, 29, 2) or (21.5 <= x <= 24 and 31 <= y <= 33.5),
}


def clip_library(x, y):
    if ring(x, y, 4, 9, 36, 31, 2.5, 2):
        return True
    if 4 <= x <= 36 and (11 <= y <= 14 or 26 <= y <= 29):  # the film's perforated bands
        return int(x) % 4 != 1
    return 15 <= y <= 25 and (int(x) in (15, 16, 24, 25))


def sd_card(x, y):
    outline = (x >= 9 and x <= 31 and y >= 5 and y <= 35 and x + y >= 9 + 12)
    inner = (x >= 11 and x <= 29 and y >= 7 and y <= 33 and x + y >= 11 + 12.8)
    if outline and not inner:
        return True
    return 7 <= y <= 13 and any(a <= x <= a + 1.6 for a in (17, 20.5, 24))


PICTURES = dict({"ClipLibrary": clip_library, "SDCard": sd_card},
                **{name: handheld(mark) for name, mark in MARKS.items()})


def render(shape, colour):
    rows = []
    for py in range(H):
        row = bytearray([0])
        for px in range(W):
            n = sum(1 for sy in range(SS) for sx in range(SS)
                    if shape(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS))
            row += bytes(colour) + bytes([round(255 * n / (SS * SS))]) if n else bytes(4)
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
    for name, shape in PICTURES.items():
        for look, colour in LOOKS.items():
            with open(os.path.join(folder, "AddGPS_%s_%s.png" % (name, look)), "wb") as out:
                out.write(png(render(shape, colour)))


if __name__ == "__main__":
    main()
