#!/usr/bin/env python3
"""GCJ-02 and BD-09 positions of a set of GPS positions, computed from the rules of the
transforms (not from the program's code), for the C++ test to compare with.

Each output line: "<kind> <in1> <in2> <out1> <out2>" with every number in repr form, where
kind is "mars" (GPS lat/lon to GCJ-02 lat/lon), "baidu" (GPS to BD-09), "m2b" (GCJ-02 to
BD-09), "dlat" or "dlon" (the offset terms of x, y; out2 repeats out1).
"""
import math

PI = 3.14159265358979
A = 6378245.0
EE = 0.006693421622965943
A_ONE_MINUS_EE = 6335552.717000426
X_PI = 52.35987755982983


def out_of_area(lat, lon):
    return lon < 72.004 or lon > 137.8347 or lat < 0.8293 or lat > 55.8271


def two_thirds(bracket):
    return (bracket * 2.0) / 3.0


def whole_root(x):
    return math.sqrt(abs(math.trunc(x)))


def offset_lat(x, y):
    r = (2.0 * x - 100.0) + 3.0 * y
    r += 0.2 * y * y
    r += 0.1 * x * y
    r += 0.2 * whole_root(x)
    r += two_thirds(20.0 * math.sin(6.0 * PI * x) + 20.0 * math.sin(2.0 * PI * x))
    r += two_thirds(20.0 * math.sin(PI * y) + 40.0 * math.sin(PI * y / 3.0))
    r += two_thirds(160.0 * math.sin(PI * y / 12.0) + 320.0 * math.sin(PI * y / 30.0))
    return r


def offset_lon(x, y):
    r = (300.0 + x) + 2.0 * y
    r += 0.1 * x * x
    r += 0.1 * x * y
    r += 0.1 * whole_root(x)
    r += two_thirds(20.0 * math.sin(6.0 * PI * x) + 20.0 * math.sin(2.0 * PI * x))
    r += two_thirds(20.0 * math.sin(PI * x) + 40.0 * math.sin(PI * x / 3.0))
    r += two_thirds(150.0 * math.sin(PI * x / 12.0) + 300.0 * math.sin(PI * x / 30.0))
    return r


def to_mars(lat, lon):
    if out_of_area(lat, lon):
        return lat, lon
    d_lat = offset_lat(lon - 105.0, lat - 35.0)
    d_lon = offset_lon(lon - 105.0, lat - 35.0)
    rad = lat / 180.0 * PI
    magic = 1.0 - EE * math.sin(rad) ** 2
    root = math.sqrt(magic)
    d_lat = (d_lat * 180.0) / ((A_ONE_MINUS_EE / (magic * root)) * PI)
    d_lon = (d_lon * 180.0) / ((A / root) * math.cos(rad) * PI)
    return lat + d_lat, lon + d_lon


def mars_to_baidu(lat, lon):
    x, y = lon, lat
    z = math.hypot(x, y) + 0.00002 * math.sin(y * X_PI)
    theta = math.atan2(y, x) + 0.000003 * math.cos(x * X_PI)
    return z * math.sin(theta) + 0.006, z * math.cos(theta) + 0.0065


def to_baidu(lat, lon):
    if out_of_area(lat, lon):
        return lat, lon
    return mars_to_baidu(*to_mars(lat, lon))


def positions():
    # Cities, the bounds of the area and just outside them, the steps of the whole-number
    # root around longitude 105, the southern and northern ends, and places far outside.
    fixed = [(39.9, 116.4), (31.2304, 121.4737), (22.5431, 114.0579), (30.5728, 104.0668),
             (35.0, 105.0), (35.0, 104.5), (35.0, 105.999), (35.0, 106.0), (35.0, 103.9999),
             (0.8293, 72.004), (55.8271, 137.8347), (0.82929, 100.0), (30.0, 137.83471),
             (48.0, 150.0), (-10.0, 110.0), (0.0, 0.0), (51.5, -0.12), (-33.9, 151.2)]
    grid = [(lat, lon) for lat in (1.5, 12.25, 23.0, 34.75, 45.5, 55.0)
            for lon in (73.0, 88.8, 101.1, 104.2, 106.7, 119.3, 130.05, 137.5)]
    return fixed + grid


def main():
    for lat, lon in positions():
        print("mars %r %r %r %r" % ((lat, lon) + to_mars(lat, lon)))
        print("baidu %r %r %r %r" % ((lat, lon) + to_baidu(lat, lon)))
        print("m2b %r %r %r %r" % ((lat, lon) + mars_to_baidu(lat, lon)))
    for x, y in [(0.0, 0.0), (0.5, 0.0), (1.0, 0.0), (-1.0, 0.0), (-2.7, 3.3), (11.4, 4.9), (-33.0, -34.2), (32.8, 20.8)]:
        print("dlat %r %r %r %r" % (x, y, offset_lat(x, y), offset_lat(x, y)))
        print("dlon %r %r %r %r" % (x, y, offset_lon(x, y), offset_lon(x, y)))


if __name__ == "__main__":
    main()
