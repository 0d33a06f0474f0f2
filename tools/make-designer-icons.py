#!/usr/bin/env python3
"""Draws the gauge designer's element icons (graph line, track line, text, image, interval markings;
light and dark) as vector images (SVG, 32 x 32 units) into resources/ (or the folder given with --out).
The panels name them "Icn_<kind>.pdf" and "Icn_<kind>_Dark.pdf"; the program finds them by that base
name. The icons are simple round-capped strokes and dots. Run from the repository root."""
import argparse
import math
import os

SIZE = 32


def arc(cx, cy, r, start, end, steps):
    """Points of a circular arc from angle `start` to `end` (degrees, y up)."""
    return [(cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
             cy - r * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]


def ticks(cx, cy, inner, outer, angles):
    return [([(cx + inner * math.cos(math.radians(a)), cy - inner * math.sin(math.radians(a))),
              (cx + outer * math.cos(math.radians(a)), cy - outer * math.sin(math.radians(a)))], 2.0) for a in angles]


GRAPH = ([([(3, 28), (29, 28)], 1.5), ([(3, 4), (3, 28)], 1.5),
          ([(4, 24), (9, 17), (14, 20), (19, 9), (24, 14), (29, 6)], 2.5)], [])
TRACK = ([([(6, 24), (5, 14), (10, 6), (19, 5), (26, 10), (25, 19), (17, 21), (12, 27), (6, 24)], 2.5)],
         [(19, 5, 3.5)])
TEXT = ([([(7, 6), (25, 6)], 3.0), ([(16, 6), (16, 27)], 3.0), ([(12, 27), (20, 27)], 2.0)], [])
IMAGE = ([([(4, 6), (28, 6), (28, 26), (4, 26), (4, 6)], 2.0), ([(6, 24), (13, 14), (19, 21), (23, 17), (27, 22)], 2.0)],
         [(22, 11, 2.5)])
# A scale: an arc with its interval marks, the middle one longer.
INTERVAL = ([(arc(16, 25, 13, 180, 0, 24), 2.0)] + ticks(16, 25, 8, 12, (165, 127.5, 52.5, 15)) +
            ticks(16, 25, 5, 12, (90,)), [(16, 25, 2.0)])
LIGHT = (235, 235, 235)
DARK = (64, 64, 64)


def svg(strokes, dots, color):
    rgb = "#%02x%02x%02x" % color
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (SIZE, SIZE, SIZE, SIZE)]
    for points, width in strokes:
        coords = " ".join("%.2f,%.2f" % p for p in points)
        parts.append('  <polyline points="%s" fill="none" stroke="%s" stroke-width="%.2f" stroke-linecap="round" '
                     'stroke-linejoin="round"/>' % (coords, rgb, width))
    for x, y, r in dots:
        parts.append('  <circle cx="%.2f" cy="%.2f" r="%.2f" fill="%s"/>' % (x, y, r, rgb))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def main():
    parser = argparse.ArgumentParser(
        description="Draws the gauge designer's graph-line, track-line, text, image and interval icons, light and "
        "dark, as SVG files into a folder.")
    parser.add_argument("--out", default="resources", help="the folder written into (default: resources)")
    args = parser.parse_args()
    for name, (strokes, dots) in (("Icn_Graph", GRAPH), ("Icn_Track", TRACK), ("Icn_Text", TEXT), ("Icn_Image", IMAGE),
                                  ("Icn_Interval", INTERVAL)):
        for suffix, color in (("", LIGHT), ("_Dark", DARK)):
            with open(os.path.join(args.out, f"{name}{suffix}.svg"), "w", encoding="utf-8") as out:
                out.write(svg(strokes, dots, color))


if __name__ == "__main__":
    main()
