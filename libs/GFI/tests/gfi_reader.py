#!/usr/bin/env python3
"""Lists the records of a collection file ("FolderData.gfi", data version 188), read
straight from its byte layout: one line per record, for comparison with the program's
own reader."""
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("cut short")
        part = self.data[self.pos:self.pos + n]
        self.pos += n
        return part

    def unpack(self, fmt):
        return struct.unpack("<" + fmt, self.take(struct.calcsize("<" + fmt)))[0]

    def i32(self):
        return self.unpack("i")

    def u32(self):
        return self.unpack("I")

    def u16(self):
        return self.unpack("H")

    def u8(self):
        return self.unpack("B")

    def f32(self):
        return self.unpack("f")

    def f64(self):
        return self.unpack("d")

    def text(self):
        end = self.data.index(b"\0", self.pos)
        value = self.data[self.pos:end].decode("utf-8")
        self.pos = end + 1
        return value

    def optional_time(self):
        return self.i32() if self.u8() else None

    def at_end(self):
        return self.pos >= len(self.data)


def number(value):
    return ("%.6f" % value).rstrip("0").rstrip(".")


def header(r):
    magic = r.take(4).decode("ascii")
    header_version = r.u16()
    length = r.u32()
    assert r.take(1) == b"D" and length == 2
    data_version = r.u16()
    length = r.u32()
    assert r.take(1) == b"A"
    r.take(length)
    if header_version > 100:
        r.text()
    return "header %s %d %d" % (magic, header_version, data_version)


def children(r):
    items = []
    for _ in range(r.u32()):
        kind = r.i32()
        item = r.i32()
        items.append(("L" if kind == 0 else "F") + str(item))
    return ",".join(items)


def folder(r):
    fid = r.i32()
    name = r.text()
    parent = r.i32()
    kids = children(r)
    opened = r.u8()
    ftype = r.i32()
    r.i32()  # modified
    line = "F %d %s parent %d children %s open %d type %d" % (fid, name, parent, kids, opened, ftype)
    if r.u8():
        days = r.u32()
        travel = r.f64()
        round_trip = r.u8()
        start = r.optional_time()
        line += " trip %d %s %d %s" % (days, number(travel), round_trip, "-" if start is None else start)
    return line


# Field forms of a rule after its type, by criteria type.
RULE_FIELDS = {
    0: "IHHHdI", 11: "IHHHdI", 1: "I", 2: "ii", 3: "fi", 4: "fi", 5: "ii", 7: "ii", 8: "ii", 9: "", 10: "fi",
}


def rule(r):
    kind = r.i32()
    if kind == 6:
        r.text()
        r.i32()
    elif kind == 12:
        r.text()
        r.text()
        r.i32()
    else:
        for code in RULE_FIELDS[kind]:
            r.unpack(code)
    return kind


def lst(r):
    lid = r.i32()
    name = r.text()
    ltype = r.i32()
    parent = r.i32()
    line = "I %d %s type %d parent %d" % (lid, name, ltype, parent)
    if ltype in (3, 5, 8):
        match_all = r.u8()
        kinds = [rule(r) for _ in range(r.u32())]
        line += " all %d rules %s" % (match_all, ",".join(str(k) for k in kinds))
    elif ltype == 9:
        route = None
        if r.u8():
            route = r.text()
            r.u8()
        r.optional_time()
        day = r.u32()
        profile = r.i32()
        trip = r.text()
        line += " day %s %d %d %s" % (route or "-", day, profile, trip)
    return line


def pair(kind, r):
    lid = r.i32()
    name = r.text()
    if kind in "RTW":
        r.take(1 if kind == "R" else 4)
    return "%s %d %s" % (kind, lid, name)


def main(path):
    with open(path, "rb") as f:
        r = Reader(f.read())
    print(header(r))
    while not r.at_end():
        length = r.u32()
        kind = r.take(1).decode("ascii")
        payload = Reader(r.take(length))
        if kind == "F":
            print(folder(payload))
        elif kind == "I":
            print(lst(payload))
        elif kind in "RTWKJ":
            print(pair(kind, payload))


if __name__ == "__main__":
    main(sys.argv[1])
