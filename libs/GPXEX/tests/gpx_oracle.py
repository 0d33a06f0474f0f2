# Reads a GPX file with gpxpy (an independent reader, used only by the tests) and prints
# its waypoints and track points one a line, for the writer tests to compare.
import sys

import gpxpy

with open(sys.argv[1], encoding="utf-8") as f:
    gpx = gpxpy.parse(f)


def when(t):
    return t.strftime("%Y-%m-%dT%H:%M:%SZ") if t else "-"


for w in gpx.waypoints:
    print("wpt %s %.7f %.7f %s" % (w.name, w.latitude, w.longitude, when(w.time)))
for t in gpx.tracks:
    print("trk %s" % t.name)
    for s in t.segments:
        for p in s.points:
            print("pt %.7f %.7f %.2f %s" % (p.latitude, p.longitude, p.elevation, when(p.time)))
