#!/usr/bin/python3
"""An independent reader of geodata record files, written from the byte layout alone.

Prints the header, then one line per record: its type, its payload length and, for the
records whose payload starts with a key, the key. Texts are UTF-8 with a NUL; numbers
are little-endian.
"""
import struct
import sys


class Cursor:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError("cut short")
        part = self.data[self.at:self.at + n]
        self.at += n
        return part

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def i64(self):
        return struct.unpack("<q", self.take(8))[0]

    def text(self):
        end = self.data.index(b"\0", self.at)
        value = self.data[self.at:end].decode("utf-8")
        self.at = end + 1
        return value


def main(path):
    data = open(path, "rb").read()
    c = Cursor(data)
    out = []
    doc_type = c.take(4).decode("ascii")
    header_version = c.u16()
    out.append("type %s header %d" % (doc_type, header_version))
    length = c.u32()
    assert c.take(1) == b"D"
    out.append("data %d" % struct.unpack("<H", c.take(length))[0])
    length = c.u32()
    assert c.take(1) == b"A"
    app = Cursor(c.take(length))
    out.append("app %d %s %s %s" % (app.u16(), app.text(), app.text(), app.text()))
    if header_version > 100:
        out.append("name %s" % c.text())
    while c.at < len(data):
        length = c.u32()
        kind = chr(c.u8())
        payload = Cursor(c.take(length))
        line = "%s %d" % (kind, length)
        if kind in "WRTJK":
            line += " " + payload.text()
        elif kind == "k":
            line += " " + payload.text()
        elif kind in "CB":
            line += " %d" % payload.i64()
        elif kind == "0":
            line += " %s %d %d" % (payload.text(), payload.u8(), payload.u8())
        elif kind == "V":
            line += " '%s' %d" % (payload.text(), payload.u8())
        elif kind == "X":
            line += " " + payload.text()
        out.append(line)
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
