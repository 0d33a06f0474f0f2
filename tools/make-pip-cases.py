#!/usr/bin/python3
"""Writes the point-in-polygon cases of the map engine's tests, with shapely as the oracle.

usage: make-pip-cases.py [--out FILE] [--count N]

The polygons and positions come from a small integer generator (splitmix64) that the test
repeats in C++; this script records only the verdicts: '1' inside, '0' outside, '-' for a
case the oracle cannot decide (an invalid polygon, or a position within 4 units of the
boundary, where the engine's own half-open rule holds and shapely's answer means nothing).
The file is written once and checked in, so the tests never need shapely.
"""

import argparse
import os
import sys

MASK = (1 << 64) - 1
SEED = 20261219
DEFAULT_OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "libs", "UNT", "tests", "data",
                           "pnt_in_polygon_cases.txt")


class Random:
    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n


def make_case(rnd):
    """One polygon (list of (lat, lon)) and one position, as the C++ test makes them."""
    k = 3 + rnd.below(10)
    span = 1 << (8 + rnd.below(21))
    lat_c = rnd.below(1 << 29) - (1 << 28)
    lon_c = rnd.below(1 << 31) - (1 << 30)
    pts = [(rnd.below(span), rnd.below(span)) for _ in range(k)]
    along_lat = rnd.below(2)
    # A monotone polygon along the first coordinate: the leftmost point, the points below
    # the line to the rightmost point going right, the rightmost, the rest going back.
    pts.sort()
    left, right = pts[0], pts[-1]
    lower, upper = [], []
    for p in pts[1:-1]:
        cross = (right[0] - left[0]) * (p[1] - left[1]) - (right[1] - left[1]) * (p[0] - left[0])
        (upper if cross > 0 else lower).append(p)
    ring = [left] + lower + [right] + upper[::-1]
    half = span // 2
    poly = []
    for a, b in ring:
        lat, lon = (a, b) if along_lat else (b, a)
        poly.append((lat_c + lat - half, lon_c + lon - half))
    margin = span // 8
    plat = lat_c - half - margin + rnd.below(span + 2 * margin)
    plon = lon_c - half - margin + rnd.below(span + 2 * margin)
    return poly, (plat, plon)


class Checksum:
    def __init__(self):
        self.h = 1469598103934665603

    def add(self, v):
        self.h = ((self.h ^ (v & 0xFFFFFFFF)) * 1099511628211) & MASK


def main(argv):
    parser = argparse.ArgumentParser(prog="make-pip-cases.py",
                                     description="Writes the point-in-polygon cases, with shapely as the oracle.")
    parser.add_argument("--out", default=DEFAULT_OUT, help="the file to write (default: the tests' data file)")
    parser.add_argument("--count", type=int, default=100000, help="decided cases to write (default 100000)")
    args = parser.parse_args(argv)

    from shapely.geometry import Point, Polygon

    rnd = Random(SEED)
    check = Checksum()
    verdicts = []
    decided = 0
    while decided < args.count:
        poly, pos = make_case(rnd)
        for lat, lon in poly:
            check.add(lat)
            check.add(lon)
        check.add(pos[0])
        check.add(pos[1])
        shape = Polygon([(lon, lat) for lat, lon in poly])
        verdict = "-"
        if shape.is_valid and shape.area > 0:
            point = Point(pos[1], pos[0])
            if shape.exterior.distance(point) >= 4:
                verdict = "1" if shape.contains(point) else "0"
        if verdict != "-":
            decided += 1
        verdicts.append(verdict)

    with open(args.out, "w", encoding="ascii") as out:
        out.write("# Point-in-polygon verdicts of shapely, written by tools/make-pip-cases.py.\n")
        out.write("seed %d\n" % SEED)
        out.write("cases %d\n" % len(verdicts))
        out.write("checksum %d\n" % check.h)
        text = "".join(verdicts)
        for i in range(0, len(text), 100):
            out.write(text[i:i + 100] + "\n")
    print("%d cases, %d decided" % (len(verdicts), decided))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
