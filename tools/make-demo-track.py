#!/usr/bin/python3
"""Writes the demonstration track that the overlay panel draws its gauge thumbnails from.

The track is a made-up ride of ten minutes, one point a second, on a closed loop with a
climb and a descent, so that track maps, elevation profiles and graphs all show some shape.
Every point has a time, an elevation, a heart rate, a cadence and an air temperature (the
heart-rate extension of GPX 1.1 trackpoints) and a power (the power extension). The values come from smooth formulas, so the
file is the same on every run.

Usage: make-demo-track.py <resources>   writes <resources>/demo_track.gpx
Only the standard library is used; run it with /usr/bin/python3.
"""
import argparse
import math
import os

POINTS = 600
START_LAT, START_LON = 46.5200, 7.9600
# Half-axes of the loop in degrees, with a wobble so the loop is not a plain ellipse.
RADIUS_LAT, RADIUS_LON = 0.0120, 0.0180


def point(i):
    t = i / POINTS
    angle = 2 * math.pi * t
    wobble = 1 + 0.18 * math.sin(3 * angle) + 0.07 * math.cos(5 * angle)
    lat = START_LAT + RADIUS_LAT * wobble * math.sin(angle)
    lon = START_LON + RADIUS_LON * wobble * (1 - math.cos(angle))
    elevation = 820 + 95 * math.sin(angle - 0.6) + 12 * math.sin(7 * angle)
    climbing = math.cos(angle - 0.6)  # the slope's sign: harder work uphill
    heart_rate = int(round(138 + 22 * climbing + 4 * math.sin(11 * angle)))
    cadence = int(round(84 - 9 * climbing + 3 * math.cos(13 * angle)))
    temperature = 17.5 - 0.006 * (elevation - 820)
    power = int(round(185 + 95 * climbing + 12 * math.sin(17 * angle)))
    minute, second = divmod(i, 60)
    time = "2024-06-15T09:%02d:%02dZ" % (minute, second)
    return lat, lon, elevation, time, heart_rate, cadence, temperature, power


def gpx_text():
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<gpx xmlns="http://www.topografix.com/GPX/1/1" version="1.1" creator="Clipwright demo track"'
        ' xmlns:gpxtpx="http://www.talvex.com/xmlschemas/TrackPointExtension/v1"'
        ' xmlns:pwr="http://www.talvex.com/xmlschemas/PowerExtension/v1">',
        '  <trk>',
        '    <name>Demo ride</name>',
        '    <trkseg>',
    ]
    for i in range(POINTS + 1):
        lat, lon, ele, time, hr, cad, temp, power = point(i)
        lines.append(
            '      <trkpt lat="%.6f" lon="%.6f"><ele>%.1f</ele><time>%s</time><extensions>'
            '<gpxtpx:TrackPointExtension><gpxtpx:atemp>%.1f</gpxtpx:atemp><gpxtpx:hr>%d</gpxtpx:hr>'
            '<gpxtpx:cad>%d</gpxtpx:cad></gpxtpx:TrackPointExtension>'
            '<pwr:PowerInWatts>%d</pwr:PowerInWatts></extensions></trkpt>'
            % (lat, lon, ele, time, temp, hr, cad, power))
    lines += ['    </trkseg>', '  </trk>', '</gpx>', '']
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(prog="make-demo-track.py", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("resources", help="the resources folder")
    args = parser.parse_args()
    path = os.path.join(args.resources, "demo_track.gpx")
    with open(path + ".tmp", "w", encoding="utf-8") as out:
        out.write(gpx_text())
    os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
