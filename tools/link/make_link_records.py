#!/usr/bin/env python3
"""Expected bytes of link-protocol records for the tests, packed with struct from the
protocol's layout tables (not from the C++ code). Prints the bytes as hexadecimal.

  make_link_records.py pvt ALT V1 V2 V3 FIX TOW LAT LON V4 V5 V6 HEIGHT LEAP WEEKSTART
  make_link_records.py almanac SATELLITE|- WEEK P0 ... P9 HEALTH|-
"""
import struct
import sys


def pvt(args):
    alt, v1, v2, v3 = (float(a) for a in args[0:4])
    fix = int(args[4])
    tow, lat, lon = (float(a) for a in args[5:8])
    v4, v5, v6, height = (float(a) for a in args[8:12])
    leap, week_start = int(args[12]), int(args[13])
    # offsets 0 f32, 4 f32, 8 f32, 12 f32, 16 u16, 18 f64, 26 f64, 34 f64, 42 f32, 46 f32,
    # 50 f32, 54 f32, 58 i16, 60 i32: 64 bytes
    return struct.pack('<ffffHdddffffhi', alt, v1, v2, v3, fix, tow, lat, lon, v4, v5, v6, height, leap, week_start)


def almanac(args):
    out = b''
    if args[0] != '-':
        out += struct.pack('<B', int(args[0]))
    out += struct.pack('<h', int(args[1]))
    out += struct.pack('<10f', *(float(a) for a in args[2:12]))
    if args[12] != '-':
        out += struct.pack('<B', int(args[12]))
    return out


def main():
    kinds = {'pvt': pvt, 'almanac': almanac}
    if len(sys.argv) < 2 or sys.argv[1] not in kinds:
        sys.stderr.write(__doc__)
        return 2
    sys.stdout.write(kinds[sys.argv[1]](sys.argv[2:]).hex())
    return 0


if __name__ == '__main__':
    sys.exit(main())
