#!/usr/bin/env python3
"""Map volume files ("PLOTVANE.PVN") for the tests, packed with Python's struct module:
records of a type letter, a little-endian 16-bit payload length and the payload.

make_pvn_fixtures.py OUTDIR writes the files named below (texts are ASCII)."""
import os
import struct
import sys


def record(kind, payload):
    return struct.pack("<cH", kind, len(payload)) + payload


def volume(text, flag):
    return record(b"V", text.encode() + b"\0" + bytes([flag]))


def map_record(product, map_id, first, name, second, numbers=None, final_zero=True):
    payload = struct.pack("<II", product, map_id) + b"".join(t.encode() + b"\0" for t in (first, name, second))
    if numbers is not None:
        payload += b"".join(struct.pack("<I", n) for n in numbers)
        if final_zero:
            payload += struct.pack("<I", 0)
    return record(b"L", payload)


FILES = {
    # One volume record and nothing else.
    "volume_only.pvn": volume("CARD", 1),
    # Only records of other types.
    "others_only.pvn": record(b"X", b"abc") + record(b"Q", b""),
    # A map whose payload ends after its third text, and one with two numbers.
    "maps.pvn": volume("MAPS", 0) + map_record(0x10001, 7, "Product", "Map A", "Area A")
    + map_record(0x10001, 8, "Product", "Map B", "Area B", [5, 9]),
    # The second map's number list lacks its final 0: the whole read fails.
    "no_final_zero.pvn": map_record(0x20002, 1, "P", "Good", "S", [3])
    + map_record(0x20002, 2, "P", "Bad", "S", [4], final_zero=False),
    # A volume text of 60 characters.
    "long_volume.pvn": volume("V" * 60, 0),
    # A map of product 0x40004 whose texts are in code page 1251 (Cyrillic).
    "cyrillic.pvn": struct.pack("<cH", b"L", 4 + 4 + 12) + struct.pack("<II", 0x40004, 3)
    + "Карта".encode("cp1251") + b"\0" + "Мир".encode("cp1251") + b"\0" + b"X\0",
    # A good map, then a record header cut short.
    "cut_last.pvn": map_record(0x30003, 4, "P", "Kept", "S") + b"L\x05",
}


USAGE = "make_pvn_fixtures.py OUTDIR"


def main(argv):
    if len(argv) >= 2 and argv[1] in ("-h", "--help"):
        sys.stdout.write("usage: " + USAGE + "\n" + __doc__)
        return 0
    if len(argv) >= 2 and argv[1].startswith("-") and argv[1] not in ():
        sys.stderr.write("usage: " + USAGE + "\n")
        return 2
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    os.makedirs(argv[1], exist_ok=True)
    for name, data in FILES.items():
        with open(os.path.join(argv[1], name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
