#!/usr/bin/env python3
"""Writes the map product test files of the map product library: product files (the
"TDB" records of an installed product: header, regions, copyrights, names, signature)
and map product bundles ("*.tmap" folders with their description documents), written
from the record and element tables of the formats, independently of the reader.

Usage: make_tdb_fixtures.py OUTDIR                    the test fixtures
       make_tdb_fixtures.py --seeds OUTDIR            fuzz seeds: product files in
                                                      OUTDIR/tdb_product_file, description
                                                      documents in OUTDIR/tdb_bundle
       make_tdb_fixtures.py --bench OUTDIR [N] [M]    N bundles (200) of M products (5)

Every integer is little-endian; a text is its bytes in the product's code page and a NUL.
"""
import os
import struct
import sys
import time

NS1 = "http://www.talvex.com/xmlschemas/MapProduct/v1"
NS2 = "http://www.talvex.com/xmlschemas/MapProduct/v2"

DEG = 2 ** 31 / 180.0


def semi(degrees):
    return int(round(degrees * DEG))


def text(value, codepage="cp1252"):
    return value.encode(codepage) + b"\0"


def record(kind, body):
    """A record: type letter, u16 body length, body."""
    assert len(body) <= 0xFFFF
    return kind.encode("ascii") + struct.pack("<H", len(body)) + body


def header(product_id, name, fmt=100, version=None, family=None, groups="BCDEFGHIJKL", codepage=1252,
           max_node_bits=24, box=(0, 0, 0, 0), display=True, series=False, image=False, kept=12345,
           has_dem=False, vector=False, value_a=0, value_b=0, screen=(False, 0, 0), extra=0,
           not_routeable=False, raw_name=None):
    """The 'P' record. groups names the optional groups written, in order, after group A
    (which is written when version is given)."""
    cp = "cp%d" % codepage
    body = struct.pack("<IH", product_id, fmt) + (raw_name if raw_name is not None else text(name, cp))
    if version is None:
        return record("P", body)
    body += struct.pack("<H", version) + text(family or "", cp)
    for group in groups:
        if group == "B":
            body += bytes([7, 33, 1, 0, 1, 0]) + struct.pack("<I", 0xDEADBEEF)
        elif group == "C":
            body += bytes([max_node_bits])
        elif group == "D":
            body += bytes([display, series, image]) + struct.pack("<iiii", *box)
        elif group == "E":
            body += struct.pack("<i", codepage)
        elif group == "F":
            body += struct.pack("<I", kept)
        elif group == "G":
            body += b"\x01"
        elif group == "H":
            body += bytes([has_dem, vector])
        elif group == "I":
            body += struct.pack("<II", value_a, value_b)
        elif group == "J":
            body += bytes([screen[0]]) + struct.pack("<II", screen[1], screen[2])
        elif group == "K":
            body += struct.pack("<H", extra)
        elif group == "L":
            body += bytes([not_routeable])
    return record("P", body)


def region_head(region_id, parent, box, name, cp="cp1252"):
    return struct.pack("<IIiiii", region_id, parent, *box) + text(name, cp)


def composite(region_id, parent, box, name):
    return record("B", region_head(region_id, parent, box, name))


def leaf(region_id, parent, box, name, files=(), root_files=1, disk=0, first_pair=None, index_size=0,
         names=True, pairs=(), cp="cp1252"):
    """An 'L' record; files is a list of (name, size). first_pair and index_size form
    optional group 1, the names group 2, pairs group 3."""
    body = region_head(region_id, parent, box, name, cp)
    body += struct.pack("<HH", root_files, len(files))
    body += b"".join(struct.pack("<I", size) for _, size in files)
    body += bytes([disk])
    if first_pair is not None:
        body += bytes(first_pair) + struct.pack("<I", index_size)
        if names:
            body += b"".join(text(file_name, cp) for file_name, _ in files)
            if pairs:
                body += struct.pack("<H", len(pairs)) + b"".join(bytes(pair) for pair in pairs)
    return record("L", body)


def copyrights_c(texts, cp="cp1252"):
    return record("C", b"".join(text(t, cp) for t in texts))


def copyrights_d(entries, cp="cp1252"):
    return record("D", b"".join(struct.pack("<I", flags) + text(t, cp) for flags, t in entries))


def region_names(entries, cp="cp1252"):
    return record("R", b"".join(bytes([code]) + text(name, cp) for code, name in entries))


def subregion_names(entries, cp="cp1252"):
    return record("S", b"".join(bytes([r, s]) + text(name, cp) for r, s, name in entries))


def signature(data):
    return record("T", data)


def box(north, east, south, west):
    return (semi(north), semi(east), semi(south), semi(west))


def product_file(product_id, name, family="Family", version=300, regions=True, codepage=1252, **kw):
    """A complete product file of two maps under one composite region."""
    data = header(product_id, name, version=version, family=family, codepage=codepage,
                  box=box(48, 9, 46, 7), **kw)
    if regions:
        data += composite(100, 0, box(48, 9, 46, 7), "All")
        data += leaf(101, 100, box(48, 8, 46, 7), "West", files=[("00000101.TRE", 1000), ("00000101.NOD", 300)],
                     first_pair=(1, 1), index_size=50, pairs=[(1, 2)])
        data += leaf(102, 100, box(48, 9, 46, 8), "East", files=[("00000102.TRE", 2000), ("00000102.DEM", 700)],
                     first_pair=(1, 2), index_size=60)
    data += copyrights_d([(0x0000010A, "Map data Talvex Ltd."), (0x14000F06, "Other Maps Inc.")])
    data += region_names([(1, "Alps")]) + subregion_names([(1, 1, "West"), (1, 2, "East")])
    data += signature(b"\x01\x02\x03\x04")
    return data


def write(path, data, mtime=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode("utf-8"))
    if mtime is not None:
        os.utime(path, (mtime, mtime))


def utc(year, month=6, day=15):
    return int(time.mktime((year, month, day, 12, 0, 0, 0, 0, 0)) - time.timezone)


def info_v2(name, family_id, products, family_files=(), extensions="", data_format="NT"):
    """A version 2 description; products is a list of (number, folder, files, extra xml)."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<MapProduct xmlns="%s">' % NS2, "  <Name>%s</Name>" % name,
           "  <DataVersion>300</DataVersion>", "  <DataFormat>%s</DataFormat>" % data_format]
    if family_id is not None:
        out.append("  <ID>%d</ID>" % family_id)
    if family_files is not None:
        out.append("  <Files>")
        out += ['    <File id="%s">%s</File>' % (kind, path) for kind, path in family_files]
        out.append("  </Files>")
    for number, folder, files, extra in products:
        out += ["  <SubProduct>", "    <Name>%s %d</Name>" % (name, number), "    <ID>%d</ID>" % number,
                "    <BaseMap>base</BaseMap>", "    <Directory>%s</Directory>" % folder, "    <Files>"]
        out += ['      <File id="%s">%s</File>' % (kind, path) for kind, path in files]
        out += ["    </Files>", extra, "  </SubProduct>"]
    if extensions:
        out.append("  <Extensions>%s</Extensions>" % extensions)
    out.append("</MapProduct>\n")
    return "\n".join(line for line in out if line)


def info_v1(name, family_id, products, side=(), data_format="NT"):
    """A version 1 description; products is a list of (number, folder, tdb name)."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<MapProduct xmlns="%s">' % NS1, "  <Name>%s</Name>" % name,
           "  <DataFormat>%s</DataFormat>" % data_format]
    if family_id is not None:
        out.append("  <ID>%d</ID>" % family_id)
    out += ["  <%s>%s</%s>" % (kind, path, kind) for kind, path in side]
    for number, folder, tdb in products:
        out += ["  <SubProduct>", "    <Name>%s %d</Name>" % (name, number), "    <ID>%d</ID>" % number,
                "    <BaseMap>base</BaseMap>", "    <TDB>%s</TDB>" % tdb, "    <Directory>%s</Directory>" % folder,
                "  </SubProduct>"]
    out.append("</MapProduct>\n")
    return "\n".join(out)


def bundle(root, name, family_id, numbers, version=2, ids_in_files=None, tdb_name="product.tdb"):
    """A bundle folder with one product folder per number and its product file."""
    folder = os.path.join(root, name)
    for i, number in enumerate(numbers):
        file_id = ids_in_files[i] if ids_in_files else ((family_id or 0) << 16) + number
        write(os.path.join(folder, "p%d" % number, tdb_name),
              product_file(file_id, "%s %d" % (name, number), family=name, version=300 + number))
        os.makedirs(os.path.join(folder, "p%d" % number, "base"), exist_ok=True)
    if version == 2:
        write(os.path.join(folder, "Info_v2.xml"),
              info_v2(name, family_id, [(n, "p%d" % n, [("TDB", tdb_name)], "") for n in numbers],
                      family_files=[("IDX", "family.idx"), ("TYP", "family.typ")]))
    else:
        write(os.path.join(folder, "Info.xml"),
              info_v1(name, family_id, [(n, "p%d" % n, tdb_name) for n in numbers]))
    return folder


def fixtures(out):
    products = os.path.join(out, "products")
    write(os.path.join(products, "empty.tdb"), b"")
    # Legacy files: the header ends after the name; the file's date decides the version.
    for year in (1998, 1999, 2000):
        write(os.path.join(products, "legacy_%d.tdb" % year), header(0x10001, "Legacy Roads West"), utc(year))
    write(os.path.join(products, "legacy_topo.tdb"), header(0x10002, "Legacy Topo North"), utc(2005))
    write(os.path.join(products, "legacy_unknown.tdb"), header(0x10003, "Unknown Old Product"), utc(1998))
    write(os.path.join(products, "renumbered.tdb"), header(0x2C0000, "Renumbered", version=100, family="F"))
    write(os.path.join(products, "format499.tdb"), header(5, "F", fmt=499, version=1, family="F"))
    write(os.path.join(products, "format500.tdb"), header(5, "F", fmt=500, version=1, family="F"))
    # Product 0x20001 without group C routes with 24 node bits; another product does not.
    write(os.path.join(products, "routing_default.tdb"), header(0x20001, "R", version=1, family="F", groups="B"))
    write(os.path.join(products, "routing_none.tdb"), header(0x30001, "R", version=1, family="F", groups="B"))
    write(os.path.join(products, "basemap.tdb"), header(0x7F90001, "Whatever It Says", version=1, family="F"))
    write(os.path.join(products, "header_only.tdb"), header(0x40001, "Header", version=1, family="F"))
    write(os.path.join(products, "full.tdb"),
          product_file(0x50001, "Full", groups="BCDEFGHIJKL", has_dem=True, vector=True, value_a=7, value_b=0,
                       screen=(True, 640, 480), extra=9, not_routeable=False)
          + record("Z", b"unknown record"))
    write(os.path.join(products, "child_first.tdb"),
          header(0x60001, "Child First", version=1, family="F")
          + leaf(11, 10, box(1, 1, 0, 0), "Child", files=[("A.TRE", 5)]) + composite(10, 0, box(1, 1, 0, 0), "Parent"))
    write(os.path.join(products, "leaf_n0.tdb"),
          header(0x60002, "Empty Leaf", version=1, family="F")
          + leaf(12, 0, box(2, 2, 1, 1), "Nothing", files=[], first_pair=(3, 4), index_size=8, pairs=[(5, 6)])
          + leaf(13, 0, box(2, 3, 1, 2), "Bare", files=[("B.TRE", 9)]))
    write(os.path.join(products, "duplicate_region.tdb"),
          header(0x60003, "Dup", version=1, family="F")
          + leaf(14, 0, box(1, 1, 0, 0), "A", files=[("A", 1)]) + leaf(14, 0, box(1, 1, 0, 0), "B", files=[("B", 1)]))
    write(os.path.join(products, "leaf_parent.tdb"),
          header(0x60004, "Leaf Parent", version=1, family="F")
          + leaf(15, 0, box(1, 1, 0, 0), "A", files=[("A", 1)]) + leaf(16, 15, box(1, 1, 0, 0), "B", files=[("B", 1)]))
    write(os.path.join(products, "composite_only.tdb"),
          header(0x60005, "Composites", version=1, family="F") + composite(20, 0, box(1, 1, 0, 0), "Top")
          + composite(21, 20, box(1, 1, 0, 0), "Below"))
    # Copyright records: the legacy supplier's notice twice, then the 'D' flag cases.
    write(os.path.join(products, "copyright_c.tdb"),
          header(0x70001, "C", version=1, family="F")
          + copyrights_c(["COPYRIGHT NORTHSTAR MAPPING INC.", "COPYRIGHT NORTHSTAR MAPPING INC.", "Plain"]))
    write(os.path.join(products, "copyright_empty_then_d.tdb"),
          header(0x70002, "C", version=1, family="F") + copyrights_c([])
          + copyrights_d([(0x00000101 | (160 << 24), "Hidden"), (0x00000F06 | (20 << 24), "Shown")]))
    write(os.path.join(products, "copyright_twice.tdb"),
          header(0x70003, "C", version=1, family="F") + copyrights_c(["One"]) + copyrights_c(["Two"]))
    write(os.path.join(products, "names_twice.tdb"),
          header(0x70004, "N", version=1, family="F") + region_names([(1, "First"), (1, "Second"), (2, "Two")]))
    # Texts in Windows code pages 1252 and 1250.
    write(os.path.join(products, "cp1252.tdb"),
          header(0x80001, "Caf\u00e9 \u00c5land \u20ac", version=1, family="Stra\u00dfen", codepage=1252)
          + region_names([(1, "M\u00fcnchen")], "cp1252"))
    write(os.path.join(products, "cp1250.tdb"),
          header(0x80002, "\u0141\u00f3d\u017a \u0160umava", version=1, family="\u010cesko", codepage=1250)
          + region_names([(1, "Brno \u0159eka")], "cp1250"))
    # Bounds 50 to 70 degrees north, 170 to 130 degrees west; and a box 45 degrees high.
    write(os.path.join(products, "alaska.tdb"),
          header(0x90001, "North", version=1, family="F") + leaf(30, 0, box(70, -130, 50, -170), "N", files=[("N", 1)]))
    write(os.path.join(products, "tall.tdb"),
          header(0x90002, "Tall", version=1, family="F") + leaf(31, 0, box(45, 10, 0, 0), "T", files=[("T", 1)]))

    bundles = os.path.join(out, "bundles")
    both = bundle(bundles, "Both.tmap", 7, [1, 2], version=2)
    write(os.path.join(both, "Info.xml"), info_v1("Both", 8, [(1, "p1", "product.tdb")]))
    broken = bundle(bundles, "BrokenV2.tmap", 9, [1], version=1)
    write(os.path.join(broken, "Info_v2.xml"), "<MapProduct xmlns='%s'><Name>Broken</Name>" % NS2)
    bundle(bundles, "OnlyV1.tmap", 10, [1, 2], version=1)
    # Family files in document order, with two files of one further kind.
    keyed = os.path.join(bundles, "Keyed.tmap")
    write(os.path.join(keyed, "Info_v2.xml"),
          info_v2("Keyed", 11, [(1, "p1", [("TDB", "product.tdb"), ("Notice", "n.txt"), ("NoticeUtf8", "u.txt"),
                                            ("StartupLogo", "s1.png"), ("StartupLogo", "s2.png"),
                                            ("Odd", "ignored")], "<MapLogosPath>logos</MapLogosPath>")],
                  family_files=[("IDX", "f.idx"), ("MDR", "mdr"), ("SID", "a.sid"), ("TRF", "t.trf"),
                                ("SID", "b.sid"), ("IDX", "g.idx"), ("Trails", "trails.db")],
                  extensions='<x:Note xmlns:x="urn:test:note" kind="a">\n  <x:b>as is</x:b>\n  <x:c/></x:Note>'))
    write(os.path.join(keyed, "p1", "product.tdb"), product_file((11 << 16) + 1, "Keyed 1"))
    # No family id: no family, product ids are the numbers.
    noid = os.path.join(bundles, "NoId.tmap")
    write(os.path.join(noid, "Info_v2.xml"), info_v2("NoId", None, [(3, "p3", [("TDB", "product.tdb")], "")]))
    write(os.path.join(noid, "p3", "product.tdb"), product_file(3, "NoId 3"))
    # Ids at and beyond 65535.
    write(os.path.join(bundles, "MaxId.tmap", "Info_v2.xml"),
          info_v2("MaxId", 65535, [(65535, "p", [("TDB", "product.tdb")], "")]))
    write(os.path.join(bundles, "BigFamily.tmap", "Info_v2.xml"),
          info_v2("BigFamily", 65536, [(1, "p", [("TDB", "product.tdb")], "")]))
    write(os.path.join(bundles, "BigProduct.tmap", "Info_v2.xml"),
          info_v2("BigProduct", 12, [(65536, "p", [("TDB", "product.tdb")], "")]))
    write(os.path.join(bundles, "NoTdb.tmap", "Info_v2.xml"),
          info_v2("NoTdb", 13, [(1, "p1", [("TDB", "product.tdb")], ""), (2, "p2", [("Notice", "n.txt")], "")]))
    write(os.path.join(bundles, "NoFiles.tmap", "Info_v2.xml"), info_v2("NoFiles", 14, [], family_files=None))
    # A version 1 product whose folder is missing.
    write(os.path.join(bundles, "MissingDir.tmap", "Info.xml"),
          info_v1("MissingDir", 15, [(1, "nowhere", "product.tdb")]))
    # Paths that leave the bundle.
    write(os.path.join(bundles, "Escape.tmap", "Info_v2.xml"),
          info_v2("Escape", 16, [(1, "../outside", [("TDB", "product.tdb")], "")]))
    write(os.path.join(bundles, "EscapeV1.tmap", "Info.xml"),
          info_v1("EscapeV1", 17, [(1, "p1", "/etc/passwd")]))
    # A description the schema rejects (no "DataFormat").
    write(os.path.join(bundles, "Invalid.tmap", "Info_v2.xml"),
          "<MapProduct xmlns='%s'><Name>Invalid</Name></MapProduct>" % NS2)

    # Installations for the directory: ids 2 and 3 swapped, 3 under 2, 4 under 2, a bad
    # file next to good ones.
    installs = os.path.join(out, "installs")
    bundle(installs, "Swapped.tmap", None, [2, 3], ids_in_files=[3, 2])
    bundle(installs, "Shifted.tmap", None, [2], ids_in_files=[3])
    bundle(installs, "Mismatch.tmap", None, [2], ids_in_files=[4])
    bundle(installs, "Good.tmap", 20, [1, 2])
    bad = bundle(installs, "BadFile.tmap", 21, [1])
    write(os.path.join(bad, "p1", "product.tdb"), b"X\x00\x00")
    write(os.path.join(installs, "MissingFile.tmap", "Info_v2.xml"),
          info_v2("MissingFile", 22, [(1, "p1", [("TDB", "product.tdb")], "")]))
    # A product file of a format this program does not read.
    newer = bundle(installs, "NewFormat.tmap", 23, [1])
    write(os.path.join(newer, "p1", "product.tdb"), product_file((23 << 16) + 1, "NewFormat.tmap 1", fmt=500))
    # A product file whose extents lie beyond the pole.
    beyond = bundle(installs, "BeyondPole.tmap", 24, [1])
    write(os.path.join(beyond, "p1", "product.tdb"),
          header((24 << 16) + 1, "BeyondPole.tmap 1", version=301, family="BeyondPole.tmap",
                 box=(0x7F000000, semi(9), semi(46), semi(7))))
    write(os.path.join(installs, "readme.txt"), "not a bundle\n")

    # The same family in two places: the first place searched wins.
    bundle(os.path.join(out, "places", "first"), "Seven.tmap", 7, [1])
    bundle(os.path.join(out, "places", "second"), "Seven.tmap", 7, [1, 2])
    # A place whose bundles carry ids out of range beside a good one.
    damaged = os.path.join(out, "places", "damaged")
    write(os.path.join(damaged, "BigFamily.tmap", "Info_v2.xml"),
          info_v2("BigFamily", 65536, [(1, "p", [("TDB", "product.tdb")], "")]))
    write(os.path.join(damaged, "BigProduct.tmap", "Info_v2.xml"),
          info_v2("BigProduct", 12, [(65536, "p", [("TDB", "product.tdb")], "")]))
    bundle(damaged, "Good.tmap", 20, [1])

    # Maps installed as "*.img" files of a product folder.
    maps = os.path.join(out, "imgfolder")
    for name in ("00001234.img", "readme.txt", "abc.img", "00000101.IMG", "00000030.img"):
        write(os.path.join(maps, name), b"")


def seeds(out):
    files = os.path.join(out, "tdb_product_file")
    docs = os.path.join(out, "tdb_bundle")
    samples = {
        "full": product_file(0x50001, "Full", has_dem=True, value_a=7, screen=(True, 640, 480), extra=9),
        "legacy": header(0x10002, "Legacy Topo North"),
        "child_first": header(1, "C", version=1, family="F") + leaf(11, 10, box(1, 1, 0, 0), "Child")
        + composite(10, 0, box(1, 1, 0, 0), "Parent"),
        "copyrights": header(2, "D", version=1, family="F") + copyrights_c(["A"]) + copyrights_d([(0x101, "B")]),
        "cp1250": header(3, "\u0141\u00f3d\u017a", version=1, family="F", codepage=1250)
        + region_names([(1, "\u0159")], "cp1250"),
    }
    # The first byte of a product-file seed chooses whether map installation is allowed.
    for name, data in samples.items():
        write(os.path.join(files, name + ".tdb"), b"\x00" + data)
        write(os.path.join(files, name + "_installed.tdb"), b"\x01" + data)
    # The first byte of a document seed chooses "Info_v2.xml" (1) or "Info.xml" (0).
    write(os.path.join(docs, "v2.xml"),
          "\x01" + info_v2("Seed", 7, [(1, "p1", [("TDB", "product.tdb"), ("NoticeUtf8", "u.txt")], "")],
                  family_files=[("IDX", "f.idx"), ("MDR", "mdr"), ("SID", "a.sid")],
                  extensions='<x:Note xmlns:x="urn:test:note">kept</x:Note>'))
    write(os.path.join(docs, "v1.xml"),
          "\x00" + info_v1("Seed", 7, [(1, "p1", "product.tdb")], side=[("IDX", "f.idx"), ("TYP", "f.typ")]))


def bench(out, count, per_bundle):
    for i in range(count):
        family = 1000 + i
        bundle(out, "Bench%04d.tmap" % i, family, list(range(1, per_bundle + 1)))


def main(argv):
    if len(argv) >= 2 and argv[1] in ("-h", "--help"):
        sys.stdout.write(__doc__)
        return 0
    if len(argv) >= 2 and argv[1].startswith("-") and argv[1] not in ("--seeds", "--bench"):
        sys.stderr.write("make_tdb_fixtures.py: unknown option %s\n%s" % (argv[1], __doc__))
        return 2
    if len(argv) >= 3 and argv[1] == "--seeds":
        seeds(argv[2])
    elif len(argv) >= 3 and argv[1] == "--bench":
        bench(argv[2], int(argv[3]) if len(argv) > 3 else 200, int(argv[4]) if len(argv) > 4 else 5)
    elif len(argv) == 2:
        fixtures(argv[1])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
