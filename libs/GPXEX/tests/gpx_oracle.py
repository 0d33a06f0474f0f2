# An independent reading of a GPX file for the tests: Python's own XML parser, not our code,
# walks the document's waypoints, routes and tracks by their element names (any GPX
# namespace) and prints them one a line, for the tests to compare with what was written.
#   gpx_oracle.py FILE            waypoints and track points (name, position, elevation, time)
#   gpx_oracle.py --routes FILE   each route's name and number of points
#   gpx_oracle.py --plain FILE    waypoints and track points with positions as plain numbers
import sys
import xml.etree.ElementTree as ET
from datetime import datetime


def local(tag):
    return tag.rsplit("}", 1)[-1]


def child(node, name):
    for c in node:
        if local(c.tag) == name:
            return c
    return None


def children(node, name):
    return [c for c in node if local(c.tag) == name]


def text(node, name):
    c = child(node, name)
    return c.text.strip() if c is not None and c.text is not None else None


def number(node, name):
    t = text(node, name)
    return float(t) if t is not None else None


def when(node):
    t = text(node, "time")
    if t is None:
        return "-"
    if t.endswith("Z"):
        t = t[:-1] + "+00:00"
    return datetime.fromisoformat(t).strftime("%Y-%m-%dT%H:%M:%SZ")


mode = "points"
args = sys.argv[1:]
if args and args[0].startswith("--"):
    mode = args.pop(0)[2:]
root = ET.parse(args[0]).getroot()

if mode == "routes":
    for r in children(root, "rte"):
        print(text(r, "name"), len(children(r, "rtept")))
    sys.exit(0)

for w in children(root, "wpt"):
    lat, lon = float(w.get("lat")), float(w.get("lon"))
    if mode == "plain":
        print("wpt", text(w, "name"), lat, lon, number(w, "ele"))
    else:
        print("wpt %s %.7f %.7f %s" % (text(w, "name"), lat, lon, when(w)))
for t in children(root, "trk"):
    if mode != "plain":
        print("trk %s" % text(t, "name"))
    for s in children(t, "trkseg"):
        for p in children(s, "trkpt"):
            lat, lon = float(p.get("lat")), float(p.get("lon"))
            if mode == "plain":
                print("trkpt", lat, lon, number(p, "ele"))
            else:
                print("pt %.7f %.7f %.2f %s" % (lat, lon, number(p, "ele"), when(p)))
