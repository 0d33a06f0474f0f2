#!/usr/bin/env python3
"""The independent oracle of the shipped time-zone map's test: for each place of a samples
file (lat lon zone), the offsets that Python's zoneinfo gives at instants from 2000 to 2037:
each transition that `zdump -v` lists for the zone, one second before and after it, and
evenly spread instants (interior places); or a few fixed instants (border places).
Writes: lat lon utc offset zone, one line each."""
import subprocess
import sys
from datetime import datetime, timezone
from zoneinfo import ZoneInfo

samples, mode = sys.argv[1], sys.argv[2]
start = int(datetime(2000, 1, 1, tzinfo=timezone.utc).timestamp())
end = int(datetime(2038, 1, 1, tzinfo=timezone.utc).timestamp())
transitions = {}


def zdump_instants(zone):
    if zone not in transitions:
        out = subprocess.run(["zdump", "-v", "-c", "2000,2038", zone], capture_output=True, text=True, check=True).stdout
        times = set()
        for line in out.splitlines():
            if " UT = " not in line:
                continue
            ut = line.split(None, 1)[1].split(" UT = ")[0]
            t = int(datetime.strptime(ut, "%a %b %d %H:%M:%S %Y").replace(tzinfo=timezone.utc).timestamp())
            if start <= t < end:
                times.update((t - 1, t, t + 1))
        transitions[zone] = sorted(times)
    return transitions[zone]


with open(samples) as f:
    for line in f:
        parts = line.split()
        if len(parts) != 3:
            continue
        lat, lon, zone = parts
        z = ZoneInfo(zone)
        if mode == "interior":
            instants = zdump_instants(zone) + list(range(start + 43200, end, (end - start) // 97))
        else:
            instants = [start + 86400 * 20, int(datetime(2021, 1, 15, 12, tzinfo=timezone.utc).timestamp()),
                        int(datetime(2021, 7, 15, 12, tzinfo=timezone.utc).timestamp())]
        for t in instants:
            offset = int(datetime.fromtimestamp(t, tz=z).utcoffset().total_seconds())
            print(lat, lon, t, offset, zone)
