#!/usr/bin/env python3
"""Expected bytes of link-protocol records for the tests, packed with struct from the
protocol's layout tables (not from the C++ code). Prints the bytes as hexadecimal.

  make_link_records.py pvt ALT V1 V2 V3 FIX TOW LAT LON V4 V5 V6 HEIGHT LEAP WEEKSTART
  make_link_records.py almanac SATELLITE|- WEEK P0 ... P9 HEALTH|-
  make_link_records.py trkpt TYPE LAT LON TIME [FIELD=VALUE ...]
      TYPE 300 to 304; fields alt, depth, temp, new, hr, dist, cad, sensor (default: not set,
      1.0e25 for floats, and the record's fresh values for the bytes)
  make_link_records.py d210 CLASS DIRECTION FEATURECLASS MAPID LINKID EXTHEX IDENT
  make_link_records.py trkhdr 310|312 DISPLAY COLOUR IDENT
  make_link_records.py trkhdr 311 INDEX
  make_link_records.py rtehdr 200 NUMBER | 201 NUMBER COMMENT | 202 IDENT [nonul]
      D201's comment is given as the 20 bytes it must take (padded with spaces here)
  make_link_records.py wpt TYPE IDENT LAT LON COMMENT [FIELD=VALUE ...]
      TYPE 100 to 104, 107, 151, 152, 154, 155, 400, 403; IDENT and COMMENT are the bytes of
      the 6- and 40-byte texts (cut to the width, padded with spaces here); fields spare, prox
      (default 0), sym (default 18, 0 for 103, 107, 403), dspl (default 3 for 104 and 155, 0
      otherwise), color (0); for 151 to 155 also name, city, state, cc (texts), alt (whole
      metres), sparebyte, cls (default 2 for 151, 4 otherwise)
  make_link_records.py vwpt 105|106 LAT LON SYMBOL IDENT [FIELD=VALUE ...]
      IDENT is written with a NUL (none with nonul=1); D106 fields cls (0), map (the 13 map
      bytes in hex, default ffffffff 0000 ff ffffffff 0000), link (link identifier)
  make_link_records.py d150 IDENT CC CLASS LAT LON ALT CITY STATE NAME COMMENT
  make_link_records.py mwpt 108|109|110 [FIELD=VALUE ...]
      fields marker, cls, color, dspl, attr, sym, fcls, sub, map, id, ext (16 hex digits),
      lat, lon, alt, depth, prox, state, cc, ete, temp, time, cat, ident, cmnt, fac, city,
      addr, cross; defaults are a fresh record's values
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


NOT_SET = 1.0e25


def trkpt(args):
    kind, lat, lon, time = int(args[0]), int(args[1]), int(args[2]), int(args[3])
    f = dict(a.split('=') for a in args[4:])
    alt = float(f.get('alt', NOT_SET))
    depth = float(f.get('depth', NOT_SET))
    temp = float(f.get('temp', NOT_SET))
    new = int(f.get('new', 0))
    out = struct.pack('<iiI', lat, lon, time)
    if kind == 300:
        out += struct.pack('<B', new)
    elif kind == 301:
        out += struct.pack('<ffB', alt, depth, new)
    elif kind == 302:
        out += struct.pack('<fffB', alt, depth, temp, new)
    elif kind == 303:
        out += struct.pack('<fB', alt, int(f.get('hr', 0)))
    elif kind == 304:
        out += struct.pack('<ffBBB', alt, float(f.get('dist', NOT_SET)), int(f.get('hr', 0)),
                           int(f.get('cad', 0xFF)), int(f.get('sensor', 0)))
    return out


def d210(args):
    # 0 u16 class, 2 u8 direction, 3 u8 feature class, 4 u32 map id, 8 u32 link id,
    # 12 8 bytes extended feature id, 20 identifier and a NUL
    out = struct.pack('<HBBII', int(args[0]), int(args[1]), int(args[2]), int(args[3]), int(args[4], 0))
    out += bytes.fromhex(args[5])
    return out + args[6].encode('utf-8') + b'\0'


def trkhdr(args):
    if args[0] == '311':
        return struct.pack('<H', int(args[1]))
    # 0 u8 display flag, 1 u8 colour code, 2 identifier and a NUL
    return struct.pack('<BB', int(args[1]), int(args[2])) + args[3].encode('utf-8') + b'\0'


def rtehdr(args):
    if args[0] == '200':
        return struct.pack('<B', int(args[1]))
    if args[0] == '201':
        # 0 u8 number, 1 comment of exactly 20 bytes
        return struct.pack('<B20s', int(args[1]), args[2].encode('utf-8').ljust(20, b' '))
    # D202: identifier bytes and a NUL (none with "nonul")
    ident = args[1].encode('utf-8')
    return ident if len(args) > 2 and args[2] == 'nonul' else ident + b'\0'


def fixed(text, width):
    return text.encode('utf-8')[:width].ljust(width, b' ')


def wpt(args):
    kind, lat, lon = int(args[0]), int(args[2]), int(args[3])
    f = dict(a.split('=') for a in args[5:])
    prox = float(f.get('prox', 0))
    sym = int(f.get('sym', 0 if kind in (103, 107, 403) else 18))
    dspl = int(f.get('dspl', 3 if kind == 104 else 0))
    # 0 identifier (6), 6 s32 latitude, 10 s32 longitude, 14 u32 spare, 18 comment (40)
    out = fixed(args[1], 6) + struct.pack('<iiI', lat, lon, int(f.get('spare', 0))) + fixed(args[4], 40)
    if kind == 101:
        out += struct.pack('<fB', prox, sym)
    elif kind in (102, 104):
        out += struct.pack('<fH', prox, sym)
        if kind == 104:
            out += struct.pack('<B', dspl)
    elif kind in (103, 107, 403):
        out += struct.pack('<BB', sym, dspl)
        if kind == 107:
            out += struct.pack('<fB', prox, int(f.get('color', 0)))
        elif kind == 403:
            out += struct.pack('<f', prox)
    elif kind == 400:
        out += struct.pack('<f', prox)
    elif kind in (151, 152, 154, 155):
        # 58 f32 proximity, 62 name (30), 92 city (24), 116 state (2), 118 s16 altitude,
        # 120 country (2), 122 spare byte, 123 class; D154 124 u16 symbol; D155 126 display
        out += struct.pack('<f', prox) + fixed(f.get('name', ''), 30) + fixed(f.get('city', ''), 24)
        out += fixed(f.get('state', ''), 2) + struct.pack('<h', int(f.get('alt', 0))) + fixed(f.get('cc', ''), 2)
        out += struct.pack('<BB', int(f.get('sparebyte', 0)), int(f.get('cls', 2 if kind == 151 else 4)))
        if kind in (154, 155):
            out += struct.pack('<H', sym)
        if kind == 155:
            out += struct.pack('<B', int(f.get('dspl', 3)))
    return out


def vwpt(args):
    kind, lat, lon, sym = int(args[0]), int(args[1]), int(args[2]), int(args[3])
    f = dict(a.split('=', 1) for a in args[5:])
    ident = args[4].encode('utf-8') + (b'' if f.get('nonul') == '1' else b'\0')
    # D105: 0 s32 latitude, 4 s32 longitude, 8 u16 symbol, 10 identifier and a NUL
    body = struct.pack('<iiH', lat, lon, sym) + ident
    if kind == 105:
        return body
    # D106: 0 u8 class, 1 the 13 map bytes, 14 the D105 layout, then the link identifier
    # and a NUL
    maps = bytes.fromhex(f.get('map', 'ffffffff' '0000' 'ff' 'ffffffff' '0000'))
    return struct.pack('<B', int(f.get('cls', 0))) + maps + body + f.get('link', '').encode('utf-8') + b'\0'


def d150(args):
    # 0 identifier (6), 6 country (2), 8 u8 class, 9 s32 lat, 13 s32 lon, 17 s16 altitude,
    # 19 city (24), 43 state (2), 45 name (30), 75 comment (40): 115 bytes
    out = fixed(args[0], 6) + fixed(args[1], 2) + struct.pack('<Biih', int(args[2]), int(args[3]), int(args[4]), int(args[5]))
    return out + fixed(args[6], 24) + fixed(args[7], 2) + fixed(args[8], 30) + fixed(args[9], 40)


def mwpt(args):
    kind = int(args[0])
    f = dict(a.split('=', 1) for a in args[1:])
    num = lambda k, d: int(f.get(k, str(d)), 0)
    flt = lambda k: float(f.get(k, NOT_SET))
    text = lambda k: f.get(k, '').encode('utf-8') + b'\0'
    color = num('color', {108: 255, 109: 31, 110: 0}[kind])
    if kind == 108:
        # 0 class, 1 colour, 2 display, 3 attributes, 4 u16 symbol, 6 u8 feature class,
        # 7 u8 subclass
        out = struct.pack('<BBBBHBB', num('cls', 0), color, num('dspl', 0), num('attr', 0x60), num('sym', 18),
                          num('fcls', 0), num('sub', 0))
    else:
        # 0 marker, 1 class, 2 display (bits 5-6) and colour (bits 0-4), 3 attributes,
        # 4 u16 symbol, 6 u16 subclass (bits 11-15) and feature class (bits 0-10)
        out = struct.pack('<BBBBHH', num('marker', 1), num('cls', 0), (num('dspl', 0) << 5) | color,
                          num('attr', 0x80 if kind == 110 else 0x70), num('sym', 18),
                          ((num('sub', 0) << 11) | num('fcls', 0)) & 0xFFFF)
    # 8 u32 map id, 12 u32 id, 16 extended id (8 bytes), 24 s32 lat, 28 s32 lon, 32 f32 alt,
    # 36 f32 depth, 40 f32 proximity, 44 state (2), 46 country (2)
    out += struct.pack('<II', num('map', 0), num('id', 0xFFFFFFFF)) + bytes.fromhex(f.get('ext', 'ff' * 8))
    out += struct.pack('<iifff', num('lat', 0), num('lon', 0), flt('alt'), flt('depth'), flt('prox'))
    out += fixed(f.get('state', ''), 2) + fixed(f.get('cc', ''), 2)
    if kind != 108:
        out += struct.pack('<I', num('ete', 0xFFFFFFFF))
    if kind == 110:
        out += struct.pack('<fIH', flt('temp'), num('time', 0xFFFFFFFF), num('cat', 0))
    for k in ('ident', 'cmnt', 'fac', 'city', 'addr', 'cross'):
        out += text(k)
    return out


def main():
    kinds = {'pvt': pvt, 'almanac': almanac, 'trkpt': trkpt, 'd210': d210, 'trkhdr': trkhdr, 'rtehdr': rtehdr, 'wpt': wpt, 'mwpt': mwpt, 'vwpt': vwpt, 'd150': d150}
    if len(sys.argv) >= 2 and sys.argv[1] in ('-h', '--help'):
        sys.stdout.write('usage: make_link_records.py KIND ARGUMENTS...\n' + __doc__)
        return 0
    if len(sys.argv) < 2 or sys.argv[1] not in kinds:
        sys.stderr.write(__doc__)
        return 2
    sys.stdout.write(kinds[sys.argv[1]](sys.argv[2:]).hex())
    return 0


if __name__ == '__main__':
    sys.exit(main())
