#!/usr/bin/python3
"""An independent reader of geodata record files of the older layout (data versions 100 to
143), written from the byte layout alone.

Prints the data and header versions, then one line per record: waypoints with their key
and first fields, routes with their point count and first point, tracks with every point
walked, route 0, maps, the volume and the end record. Numbers are little-endian; texts end
in a NUL and are Windows-1252 below data version 109 and UTF-8 from 109 on. An optional
value is a presence byte and the value; at header version 101 or lower an absent one is
followed by a placeholder of the value's size.
"""
import struct
import sys

sys.dont_write_bytecode = True  # the reader runs from the source tree: leave no cache there
from record_file import Cursor as RecordCursor  # noqa: E402


class Cursor(RecordCursor):
    """The record reader's cursor, with the texts and optional values of the older layout."""

    def __init__(self, data, version, header):
        super().__init__(data)
        self.version = version
        self.header = header

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def f64(self):
        return struct.unpack("<d", self.take(8))[0]

    def text(self):
        end = self.data.index(b"\0", self.at)
        raw = self.data[self.at:end]
        self.at = end + 1
        return raw.decode("utf-8" if self.version >= 109 else "cp1252")

    def optional(self, read, size):
        if self.u8():
            return read()
        if self.header <= 101:
            self.take(size)
        return None

    def position(self):
        lat = self.i32()
        lon = self.i32()
        self.optional(self.f64, 8)
        return lat, lon

    def links(self):
        if 106 <= self.version <= 108:
            self.text()
        elif self.version >= 109:
            for _ in range(self.u32()):
                self.text()

    def key(self):
        name = self.text()
        kind = self.i32()
        country = self.text()
        map_id = self.u32()
        feature = self.u32()
        ext = self.take(8)
        cls = self.u8() if self.version == 100 else self.u16()
        link = self.u32() if self.version >= 103 else 0xFFFFFFFF
        if self.version == 102 and ext[0] in (0x1F, 0x21):
            feature, link = 0xFFFFFFFF, feature
        return "%s type=%d country=%s map=%d feature=%d class=%d link=%d" % (
            name, kind, country, map_id, feature, cls, link)

    def trackpoint(self):
        lat, lon = self.position()
        self.optional(self.i32, 4)  # time
        self.optional(self.f64, 8)  # depth
        if self.version >= 106:
            self.optional(self.f64, 8)  # temperature
        if self.version >= 119:
            self.optional(self.f64, 8)  # water temperature
            self.optional(self.f64, 8)  # ambient temperature
            self.optional(self.u8, 1)  # heart rate
            self.optional(self.u8, 1)  # cadence
        return lat, lon


def main(path):
    data = open(path, "rb").read()
    c = Cursor(data, 0, 102)
    assert c.take(4) == b"PvRc"
    header = c.u16()
    length = c.u32()
    assert c.take(1) == b"D"
    version = struct.unpack("<H", c.take(length))[0]
    length = c.u32()
    assert c.take(1) == b"A"
    c.take(length)
    if header > 100:
        c.text()
    out = ["data %d header %d" % (version, header)]
    while c.at < len(data):
        length = c.u32()
        kind = chr(c.u8())
        p = Cursor(c.take(length), version, header)
        if kind == "W":
            key = p.key()
            lat, lon = p.position()
            comment = p.text()
            p.optional(p.f64, 8)  # proximity
            p.i32()  # display mode
            colour = p.i32()
            symbol = p.i32()
            city = p.text()
            out.append("W %s lat=%d lon=%d comment=%s colour=%d symbol=%d city=%s" % (
                key, lat, lon, comment, colour, symbol, city))
        elif kind == "R":
            name = p.text()
            p.u8()
            if p.u8() == 0:
                p.position()
                p.position()
            count = p.u32()
            first = p.text() if count else "-"
            out.append("R %s points=%d first=%s" % (name, count, first))
        elif kind == "T":
            name = p.text()
            display = p.u8()
            colour = p.i32()
            count = p.u32()
            points = [p.trackpoint() for _ in range(count)]
            p.links()
            description = p.text() if version >= 112 else ""
            ends = "%d,%d %d,%d" % (points[0] + points[-1]) if points else "-"
            out.append("T %s display=%d colour=%d points=%d ends=%s description=%s" % (
                name, display, colour, count, ends, description))
            assert p.at == len(p.data), "track record longer than its fields"
        elif kind == "0":
            out.append("0 %s %d %d" % (p.text(), p.u8(), p.u8()))
        elif kind == "L":
            out.append("L")
        elif kind == "V":
            out.append("V '%s' %d" % (p.text(), p.u8()))
        elif kind == "X":
            out.append("X " + p.text())
        else:
            out.append("? %s %d" % (kind, length))
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
