#!/usr/bin/env python3
"""Independent oracle for the polygon clipper tests, built on shapely.

Reads cases from the file named by argv[1] and writes one line per case to argv[2]:
the area of the operation's result followed by one 0/1 per test point (1 = inside).

Input, whitespace separated: the number of cases, then per case
  op (0 difference, 1 intersection, 2 exclusive-or, 3 union)
  subject polygon, clip polygon: number of contours, then per contour the number of
      vertices and the x y pairs
  number of test points, then the x y pairs.
Each polygon is read with the even-odd rule over all its contours, whatever their
orientation or overlaps, which is how the clipper reads its inputs.
"""
import sys

from shapely.geometry import LineString, Point, Polygon
from shapely.ops import polygonize, unary_union
from shapely.prepared import prep


def read_numbers(path):
    with open(path) as f:
        for token in f.read().split():
            yield token


def crossings(rings, x, y):
    """Number of contour edges that a ray from (x, y) to the right crosses."""
    count = 0
    for ring in rings:
        n = len(ring)
        for i in range(n):
            x0, y0 = ring[i - 1]
            x1, y1 = ring[i]
            if (y0 > y) != (y1 > y):
                xc = x0 + (x1 - x0) * (y - y0) / (y1 - y0)
                if xc > x:
                    count += 1
    return count


def even_odd_region(rings):
    """The even-odd area of a list of rings as a shapely geometry."""
    simple = [Polygon(r) for r in rings if len(r) >= 3]
    if len(simple) == len(rings) and all(p.is_valid for p in simple):
        # Simple rings: the even-odd area is their exclusive-or.
        region = Polygon()
        for p in simple:
            region = region.symmetric_difference(p)
        return region
    return polygonized_region(rings)


def polygonized_region(rings):
    """The even-odd area of rings that may cross themselves or each other: node all the
    edges, then keep the faces whose inner point has an odd crossing count."""
    lines = []
    for ring in rings:
        if len(ring) >= 2:
            lines.append(LineString(list(ring) + [ring[0]]))
    empty = Polygon()
    if not lines:
        return empty
    noded = unary_union(lines)
    faces = []
    for face in polygonize(noded):
        if face.area <= 0.0:
            continue
        p = face.representative_point()
        if crossings(rings, p.x, p.y) % 2 == 1:
            faces.append(face)
    if not faces:
        return empty
    return unary_union(faces)


def main():
    tokens = read_numbers(sys.argv[1])
    nxt = lambda: next(tokens)
    cases = int(nxt())
    out = []
    for _ in range(cases):
        op = int(nxt())
        polys = []
        for _p in range(2):
            rings = []
            for _c in range(int(nxt())):
                n = int(nxt())
                rings.append([(float(nxt()), float(nxt())) for _v in range(n)])
            polys.append(even_odd_region(rings))
        a, b = polys
        if op == 0:
            r = a.difference(b)
        elif op == 1:
            r = a.intersection(b)
        elif op == 2:
            r = a.symmetric_difference(b)
        else:
            r = a.union(b)
        bits = []
        inside = prep(r)
        for _q in range(int(nxt())):
            x, y = float(nxt()), float(nxt())
            bits.append("1" if inside.contains(Point(x, y)) else "0")
        out.append("%.12g %s" % (r.area, "".join(bits)))
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
