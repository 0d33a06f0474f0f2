#!/usr/bin/env python3
"""ADM user-data files for the tests, packed with Python's struct module from the byte
layout alone (file header, list headers, descriptor tables, records, footer), so that the
C++ reader is checked against a writer that shares none of its code.

make_adm_fixtures.py OUTDIR      writes the fixtures and OUTDIR/manifest.txt, one line per
                                 item that the files must read as (see Manifest below)
make_adm_fixtures.py --seeds DIR writes the same files (no manifest) as fuzz seeds
"""
import os
import struct
import sys

NO_VALUE = struct.unpack("<f", struct.pack("<I", 0x69045951))[0]

USER_TABLE = [(0, 1), (1, 4), (2, 4), (20, None), (21, None), (22, 2), (23, 1), (24, 4), (25, 4), (26, 4)]
PROX_TABLE = [(0, 1), (1, 4), (2, 4), (20, None), (21, None), (22, 2), (23, 1), (24, 4), (40, None), (41, None),
              (42, None), (43, 2), (44, 1), (60, 4), (61, 4), (62, 8), (63, 1), (100, 4), (25, 4), (26, 4)]
ROUTE_WPT_TABLE = [d for d in PROX_TABLE if d[0] != 100]
ROUTE_HEADER_TABLE = [(200, None), (201, 4), (202, 4)]
TRACK_HEADER_TABLE = [(300, None), (301, 2), (302, 1), (303, 1), (304, 4)]
TRACK_POINT_TABLE = [(500, 4), (501, 4), (502, 4), (503, 4), (504, 1), (505, 4)]

TEXT_FIELDS = {20: "name", 21: "desc", 40: "ident", 41: "addr", 42: "city", 200: "name", 300: "name"}


def text_widths(table, records):
    """The table with each text field as wide as its longest text (0 when all empty)."""
    out = []
    for field, width in table:
        if width is None:
            key = TEXT_FIELDS[field]
            width = max([len(encoded(r.get(key, ""))) for r in records] + [0])
        out.append((field, width))
    return out


def pack_table(table):
    return b"".join(struct.pack("<HH", f, w) for f, w in table)


def encoded(text):
    """A text field's bytes: a str in UTF-8, bytes as they are (another program's code page)."""
    return text if isinstance(text, bytes) else text.encode("utf-8")


def pack_text(text, width):
    data = encoded(text)[:width]
    return data + b"\0" * (width - len(data))


def pack_field(field, width, rec):
    """One field of a waypoint or track point record; fields unknown here are filled with
    0xEE bytes, which a reader must step over."""
    if field in TEXT_FIELDS:
        return pack_text(rec.get(TEXT_FIELDS[field], ""), width)
    fixed = {
        0: ("<B", rec.get("form", 0)), 1: ("<i", rec.get("lat", 0)), 2: ("<i", rec.get("lon", 0)),
        22: ("<H", rec.get("sym", 18)), 23: ("<B", rec.get("dspl", 3)), 24: ("<f", rec.get("depth", NO_VALUE)),
        25: ("<f", rec.get("temp", NO_VALUE)), 26: ("<I", rec.get("time", 0xFFFFFFFF)),
        43: ("<H", rec.get("fclass", 0)), 44: ("<B", rec.get("fsub", 0)), 60: ("<I", rec.get("map", 0)),
        61: ("<I", rec.get("feature", 0xFFFFFFFF)), 63: ("<B", rec.get("cls", 0)),
        100: ("<f", rec.get("prox", NO_VALUE)),
        500: ("<i", rec.get("lat", 0)), 501: ("<i", rec.get("lon", 0)), 502: ("<I", rec.get("time", 0)),
        503: ("<f", rec.get("depth", NO_VALUE)), 504: ("<B", rec.get("new", 0)),
        505: ("<f", rec.get("temp", NO_VALUE)),
    }
    if field == 62:
        return bytes(rec.get("ext", [0xFF] * 8))
    if field == 45:
        return struct.pack("<II", rec.get("map", 0), rec.get("feature", 0xFFFFFFFF)) + bytes(rec.get("ext", [0xFF] * 8))
    if field in fixed:
        fmt, value = fixed[field]
        assert struct.calcsize(fmt) == width, (field, width)
        return struct.pack(fmt, value)
    return b"\xEE" * width


def pack_record(table, rec):
    return b"".join(pack_field(f, w, rec) for f, w in table)


def frame(list_type, body, version=100):
    """Header, list and footer; the footer carries the byte sum of all before it."""
    footer_offset = 15 + len(body)
    head = struct.pack("<HIBII", 0, footer_offset, list_type, 15, version)
    data = head + body
    return data + struct.pack("<HII", 1, 10, sum(data) & 0xFFFFFFFF)


def waypoint_file(list_type, table, records, version=100):
    table = text_widths(table, records)
    size = sum(w for _, w in table)
    start = 15
    table_offset = start + 22
    first = table_offset + 4 * len(table)
    length = 22 + 4 * len(table) + len(records) * size
    body = struct.pack("<HIIIII", 2, length, table_offset, len(table), first, len(records))
    body += pack_table(table) + b"".join(pack_record(table, r) for r in records)
    return frame(list_type, body, version)


def two_table_file(list_type, header_table, element_table, records, elements_key, header_record):
    header_table = text_widths(header_table, records)
    element_table = text_widths(element_table, [e for r in records for e in r[elements_key]])
    start = 15
    ht = start + 30
    et = ht + 4 * len(header_table)
    first = et + 4 * len(element_table)
    header_size = sum(w for _, w in header_table)
    out = b""
    position = first
    for r in records:
        elements = b"".join(pack_record(element_table, e) for e in r[elements_key])
        out += header_record(header_table, r, position + header_size) + elements
        position += header_size + len(elements)
    body_len = 30 + 4 * len(header_table) + 4 * len(element_table) + len(out)
    body = struct.pack("<HIIIIIII", 2, body_len, ht, len(header_table), et, len(element_table), first, len(records))
    return frame(list_type, body + pack_table(header_table) + pack_table(element_table) + out)


def route_header(table, r, first_offset):
    out = b""
    for f, w in table:
        if f == 200:
            out += pack_text(r["name"], w)
        elif f == 201:
            out += struct.pack("<I", len(r["wpts"]))
        elif f == 202:
            out += struct.pack("<I", first_offset)
    return out


def track_header(table, r, first_offset):
    out = b""
    for f, w in table:
        if f == 300:
            out += pack_text(r["name"], w)
        elif f == 301:
            out += struct.pack("<H", len(r["pts"]))
        elif f == 302:
            out += struct.pack("<B", r.get("display", 1))
        elif f == 303:
            out += struct.pack("<B", r["color"])
        elif f == 304:
            out += struct.pack("<I", first_offset)
    return out


DEG = 11930464.711111112  # semicircles per degree


def fixtures():
    """(file name, bytes) pairs and the manifest lines.

    Manifest lines:
      wpt NAME TYPE LAT LON SYMBOL DISPLAY_MODE DESCRIPTION
      rte NAME VIA,VIA,...
      trk NAME POINTS COLOUR DISPLAY FIRST_LAT LAST_LAT FIRST_TIME
    (positions in semicircles, times in device seconds, symbols and colours as the
    geodata model numbers them)."""
    files, manifest = [], []
    # User waypoints, version 199, with a field no reader knows (number 777, 3 bytes)
    # between the position and the name, and the display options 7, 4 and 5.
    user_table = USER_TABLE[:3] + [(777, 3)] + USER_TABLE[3:]
    users = [
        dict(name="ALPHA", desc="first", lat=int(47.5 * DEG), lon=int(8.25 * DEG), sym=8257, dspl=7, time=1000),
        dict(name="B", lat=-int(10 * DEG), lon=-int(170 * DEG), sym=999, dspl=4, depth=12.5),
        dict(name="Gamma long name", desc="third one", lat=0, lon=1, sym=36, dspl=5),
    ]
    files.append(("user.wpt", waypoint_file(0, user_table, users, version=199)))
    manifest += ["wpt ALPHA 0 %d %d 136 1 first" % (int(47.5 * DEG), int(8.25 * DEG)),
                 "wpt B 0 %d %d 18 0 " % (-int(10 * DEG), -int(170 * DEG)),
                 "wpt Gamma long name 0 0 1 35 2 third one"]
    # Proximity waypoints: a map point (class 1) keyed by its identifier whose map
    # identity is in the older 16-byte field 45 (map-identity form 0), and a user one.
    prox_table = PROX_TABLE[:13] + [(45, 16), (63, 1), (100, 4), (25, 4), (26, 4)]
    proxs = [
        dict(name="shown", ident="MAPPT", cls=1, form=0, lat=100, lon=200, sym=18, dspl=1, map=77, feature=5,
             ext=[1, 2, 3, 4, 5, 6, 7, 8], prox=250.0, addr="Main St 1", city="Town"),
        dict(name="NEAR", ident="NEAR", cls=0, lat=300, lon=400, sym=18, dspl=3, prox=50.0),
    ]
    files.append(("prox.wpt", waypoint_file(1, prox_table, proxs)))
    manifest += ["wpt MAPPT 8 100 200 18 0 ", "wpt NEAR 0 300 400 18 1 "]
    # Routes: one of three waypoints, one with none (dropped), one whose middle waypoint
    # lies beyond the pole (dropped, the third still read from its place).
    w = lambda n, lat, lon: dict(name=n, ident=n, lat=lat, lon=lon, sym=18, dspl=3, form=0)
    routes = [
        dict(name="R1", wpts=[w("RA", 1000, 1000), w("RB", 2000, 3000), w("RC", 5000, 1000)]),
        dict(name="R0", wpts=[]),
        dict(name="R2", wpts=[w("RD", 7000, 7000), w("RX", (1 << 30) + 1, 0), w("RE", 9000, 9000)]),
    ]
    files.append(("routes.rte", two_table_file(2, ROUTE_HEADER_TABLE, ROUTE_WPT_TABLE, routes, "wpts", route_header)))
    manifest += ["rte R1 RA,RB,RC", "rte R2 RD,RE"]
    for n, lat, lon in [("RA", 1000, 1000), ("RB", 2000, 3000), ("RC", 5000, 1000), ("RD", 7000, 7000),
                        ("RE", 9000, 9000)]:
        manifest.append("wpt %s 0 %d %d 18 1 " % (n, lat, lon))
    # Tracks: five points with new-track flags on points 1 and 3 (two tracks under one
    # name), colour 255 (default, read as 9); a track of colour code 200 (unknown: code 0,
    # colour 1) hidden; a point beyond the pole dropped.
    p = lambda lat, t, new=0: dict(lat=lat, lon=-lat, time=t, new=new)
    tracks = [
        dict(name="Walk", color=255, pts=[p(10, 100, 1), p(20, 101), p(30, 102, 1), p(40, 103), p(50, 104)]),
        dict(name="Ride", color=200, display=0, pts=[p(60, 0), p((1 << 30) + 5, 7), p(70, 300)]),
    ]
    files.append(("tracks.trk", two_table_file(3, TRACK_HEADER_TABLE, TRACK_POINT_TABLE, tracks, "pts", track_header)))
    manifest += ["trk Walk 2 9 1 10 20 100", "trk Walk 001 3 9 1 30 50 102", "trk Ride 2 1 0 60 70 0"]
    # User waypoints whose names and description are in Latin 1, not UTF-8 (read with a
    # replacement character for each such byte). A seed only: not in the manifest.
    latin = [dict(name=b"Caf\xe9 1", desc=b"Stra\xdfe", lat=10, lon=20),
             dict(name=b"Caf\xe9 2", lat=30, lon=40)]
    files.append(("latin.wpt", waypoint_file(0, USER_TABLE, latin)))
    return files, manifest


USAGE = "make_adm_fixtures.py [--seeds] OUTDIR"


def main(argv):
    if len(argv) >= 2 and argv[1] in ("-h", "--help"):
        sys.stdout.write("usage: " + USAGE + "\n" + __doc__)
        return 0
    if len(argv) >= 2 and argv[1].startswith("-") and argv[1] not in ('--seeds',):
        sys.stderr.write("usage: " + USAGE + "\n")
        return 2
    seeds = len(argv) == 3 and argv[1] == "--seeds"
    if not (seeds or len(argv) == 2):
        sys.stderr.write(__doc__)
        return 2
    out = argv[-1]
    os.makedirs(out, exist_ok=True)
    files, manifest = fixtures()
    for name, data in files:
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    if not seeds:
        with open(os.path.join(out, "manifest.txt"), "w") as f:
            f.write("\n".join(manifest) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
