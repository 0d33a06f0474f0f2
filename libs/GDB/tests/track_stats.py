#!/usr/bin/env python3
"""Statistics of a run of trackpoints, computed independently of the C++ code.

Input: a file with one trackpoint per line, whitespace-separated fields
    lat lon time altitude heartrate cadence speed temperature ambienttemp watertemp
    ambientpressure barometricpressure power
(latitude and longitude in semicircles, time in whole seconds, "-" for an absent value).

Output, for each of three runs, lines "<run>.<name> <value>" ("none" when unset):
    pushback  the statistics a segment builds point by point at its end (the leg from the
              first point to itself, then every leg in order);
    recalc    the statistics a segment recomputes (every leg in order, then the leg from
              the last point to itself);
    range     the statistics of the points [FIRST, LAST) given on the command line (the legs
              from FIRST up to LAST - 1, no leg to itself, every point of the range counted).

Rules: a leg (a, b) counts both ends into the heart-rate, cadence, pressure and power sums;
its length is the great-circle distance on a sphere of radius 6378137 m corrected to first
order for the WGS 84 flattening (Lambert's formula on the reduced latitudes); its time is the
absolute time difference; a leg whose speed (a's recorded speed, else length over time) is
below the moving-speed threshold counts as stopped; a leg of at least 3 m between two points
with altitudes has a grade (rise over length); the area is the shoelace sum of the run,
closed from its last point to its first, scaled at the box's middle latitude.
"""
import math
import sys

THRESHOLD = 0.25
SEMIS_PER_RADIAN = 683565275.5764323
METERS_PER_SEMI = 0.009330691929342794
RADIUS = 6378137.0
FLATTENING = 1 / 298.257223563
FIELDS = ["lat", "lon", "time", "alt", "hr", "cad", "speed", "temp", "amb", "water", "ap", "bp", "power"]
INTS = {"lat", "lon", "time", "hr", "cad", "power"}


def parse(path):
    points = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            p = {}
            for name, text in zip(FIELDS, parts):
                p[name] = None if text == "-" else (int(text) if name in INTS else float(text))
            points.append(p)
    return points


def distance(a, b):
    """Lambert's formula: the central angle s between the reduced latitudes b1 and b2, then
    d = R (s - f/2 (X + Y)) with P = (b1 + b2)/2, Q = (b2 - b1)/2,
    X = (s - sin s) sin^2 P cos^2 Q / cos^2(s/2), Y = (s + sin s) cos^2 P sin^2 Q / sin^2(s/2)."""
    f = FLATTENING
    b1 = math.atan((1 - f) * math.tan(a["lat"] / SEMIS_PER_RADIAN))
    b2 = math.atan((1 - f) * math.tan(b["lat"] / SEMIS_PER_RADIAN))
    dlon = ((b["lon"] - a["lon"] + 2**31) % 2**32 - 2**31) / SEMIS_PER_RADIAN
    h = math.sin((b2 - b1) / 2) ** 2 + math.cos(b1) * math.cos(b2) * math.sin(dlon / 2) ** 2
    s = 2 * math.asin(math.sqrt(min(1.0, h)))
    if s == 0:
        return 0.0
    p, q = (b1 + b2) / 2, (b2 - b1) / 2
    x = (s - math.sin(s)) * math.sin(p) ** 2 * math.cos(q) ** 2 / math.cos(s / 2) ** 2
    y = (s + math.sin(s)) * math.cos(p) ** 2 * math.sin(q) ** 2 / math.sin(s / 2) ** 2
    return RADIUS * (s - f / 2 * (x + y))


def run_stats(legs, extra_points):
    """Folds the list of legs (pairs of points) into the statistics of the run."""
    s = {"points": len(legs) + extra_points, "distance": 0.0}
    elapsed = moving = stopped = None
    speeds, speeds3d, grades = [], [], []
    values = {k: [] for k in ("alt", "hr", "cad", "ap", "bp", "power", "temp", "amb", "water")}
    area = 0.0
    lats, lons = [], []
    for a, b in legs:
        d = distance(a, b)
        s["distance"] += d
        lats += [a["lat"], b["lat"]]
        lons += [a["lon"], b["lon"]]
        area += a["lon"] * b["lat"] - a["lat"] * b["lon"]
        for k in values:
            for p in (a, b):
                if p[k] is not None:
                    values[k].append(p[k])
        if a["time"] is not None and b["time"] is not None:
            dt = abs(b["time"] - a["time"])
            elapsed = (elapsed or 0) + dt
            leg_moving, leg_stopped = dt, 0
            if dt != 0:
                if a["speed"] is not None:
                    v = v3 = a["speed"]
                else:
                    v = d / dt
                    v3 = v
                    if a["alt"] is not None and b["alt"] is not None:
                        v3 = math.sqrt(d * d + (b["alt"] - a["alt"]) ** 2) / dt
                speeds.append(v)
                speeds3d.append(v3)
                if v < THRESHOLD:
                    leg_moving, leg_stopped = 0, dt
            moving = (moving or 0) + leg_moving
            stopped = (stopped or 0) + leg_stopped
        if a["alt"] is not None and b["alt"] is not None and d >= 3.0:
            grades.append((b["alt"] - a["alt"]) / d)
    s["elapsed"], s["moving"], s["stopped"] = elapsed, moving, stopped
    s["maxspeed"], s["minspeed"] = (max(speeds), min(speeds)) if speeds else (None, None)
    s["maxspeed3d"], s["minspeed3d"] = (max(speeds3d), min(speeds3d)) if speeds3d else (None, None)
    for k, v in values.items():
        s["max" + k], s["min" + k] = (max(v), min(v)) if v else (None, None)
        if k in ("hr", "cad", "ap", "bp", "power"):
            s["sum" + k] = sum(v) if v else None
            s["count" + k] = len(v) if v else None
    if values["power"]:
        s["sumpower"] %= 2**32  # the power sum is kept in 32 bits
    s["avghr"] = s["sumhr"] // s["counthr"] if values["hr"] else None
    s["avgcad"] = s["sumcad"] // s["countcad"] if values["cad"] else None
    s["avgap"] = s["sumap"] / s["countap"] if values["ap"] else None
    s["avgbp"] = s["sumbp"] / s["countbp"] if values["bp"] else None
    s["avgpower"] = s["sumpower"] // s["countpower"] if values["power"] else None
    s["maxgrade"], s["mingrade"] = (max(grades), min(grades)) if grades else (None, None)
    s["sumgrade"] = sum(grades) if grades else None
    s["countgrade"] = len(grades) if grades else None
    s["avgspeed"] = s["distance"] / elapsed if elapsed else None
    s["movingspeed"] = s["distance"] / moving if moving else None
    first, last = legs[0][0], legs[-1][1]
    s["grade"] = None
    if first["alt"] is not None and last["alt"] is not None and abs(s["distance"]) >= 3.0:
        s["grade"] = (last["alt"] - first["alt"]) / s["distance"]
    # The test runs stay away from the 180-degree meridian: the box is plain extremes.
    s["north"], s["south"], s["east"], s["west"] = max(lats), min(lats), max(lons), min(lons)
    middle = int((s["south"] + s["north"]) / 2)  # truncates toward zero
    closed = last["lon"] * first["lat"] - first["lon"] * last["lat"] + area
    s["area"] = abs(closed * 0.5 * math.cos(middle / SEMIS_PER_RADIAN) * METERS_PER_SEMI ** 2)
    return s


def main():
    points = parse(sys.argv[1])
    first, last = int(sys.argv[2]), int(sys.argv[3])
    legs = list(zip(points, points[1:]))
    runs = {
        "pushback": run_stats([(points[0], points[0])] + legs, 0),
        "recalc": run_stats(legs + [(points[-1], points[-1])], 0),
        "range": run_stats(legs[first:last - 1], 1),
    }
    for run, s in runs.items():
        for name, value in s.items():
            print(f"{run}.{name} {'none' if value is None else repr(value)}")


if __name__ == "__main__":
    main()
