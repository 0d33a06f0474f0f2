#!/usr/bin/env python3
"""Independent distances for the geodesy tests.

Reads lines "lat1 lon1 lat2 lon2" (signed 32-bit semicircles, 2^31 per 180 degrees) from
standard input and prints, per line, two distances in metres:
  1. the central angle between the reduced latitudes (vector form) on a sphere of radius
     6378137 m, corrected to first order in the WGS 84 flattening by Lambert's formula;
  2. the WGS 84 geodesic distance (geographiclib), the reference for the model's error.
"""
import math
import sys

from geographiclib.geodesic import Geodesic

A = 6378137.0
F = 1 / 298.257223563
DEG = 180.0 / 2**31


def unit(beta, lam):
    return (math.cos(beta) * math.cos(lam), math.cos(beta) * math.sin(lam), math.sin(beta))


def lambert(lat1, lon1, lat2, lon2):
    if (lat1, lon1) == (lat2, lon2):
        return 0.0
    b1 = math.atan((1 - F) * math.tan(math.radians(lat1)))
    b2 = math.atan((1 - F) * math.tan(math.radians(lat2)))
    u = unit(b1, math.radians(lon1))
    v = unit(b2, math.radians(lon2))
    cross = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    sigma = math.atan2(math.sqrt(sum(c * c for c in cross)), sum(p * q for p, q in zip(u, v)))
    if sigma == 0:
        return 0.0
    p = (b1 + b2) / 2
    q = (b2 - b1) / 2
    x_den = math.cos(sigma / 2) ** 2
    x = 0.0 if x_den == 0 else (sigma - math.sin(sigma)) * math.sin(p) ** 2 * math.cos(q) ** 2 / x_den
    y = (sigma + math.sin(sigma)) * math.cos(p) ** 2 * math.sin(q) ** 2 / math.sin(sigma / 2) ** 2
    return A * (sigma - F / 2 * (x + y))


def main():
    out = []
    for line in sys.stdin.read().split("\n"):
        if not line.strip():
            continue
        lat1, lon1, lat2, lon2 = (int(v) * DEG for v in line.split())
        wgs84 = Geodesic.WGS84.Inverse(lat1, lon1, lat2, lon2)["s12"]
        out.append("%r %r" % (lambert(lat1, lon1, lat2, lon2), wgs84))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
