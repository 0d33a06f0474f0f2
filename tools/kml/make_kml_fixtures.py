#!/usr/bin/env python3
"""Writes the KML test files of the KML library: KML 2.0, 2.1 and 2.2 documents with a
ground overlay carrying every element the program reads, KMZ archives, small PNG images,
documents with placemarks and lines, and chains of network links.

Usage: make_kml_fixtures.py OUTDIR            the test fixtures
       make_kml_fixtures.py --bench OUTDIR    the benchmark's large archive (bench.kmz)

Network-link documents hold "{BASE}" where the address of the test's server goes; the
server puts its own address in before it answers.
"""
import os
import struct
import sys
import zipfile
import zlib

NAMESPACES = {
    "2.0": "http://earth.google.com/kml/2.0",
    "2.1": "http://earth.google.com/kml/2.1",
    "2.2": "http://www.opengis.net/kml/2.2",
}


def png(width=2, height=2, rgb=(200, 30, 30)):
    """A small opaque RGB image."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    row = b"\x00" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def full_overlay(href="files/map.png"):
    """A ground overlay with every element of the ground-overlay table; the draw order stands
    after the box, out of the schema's order, as files in the wild have it."""
    return f"""<GroundOverlay>
  <name>Full &amp; Overlay</name>
  <visibility>0</visibility>
  <open>1</open>
  <address>1 Main St</address>
  <phoneNumber>+41 1</phoneNumber>
  <Snippet maxLines="2">Short</Snippet>
  <description><![CDATA[<b>Long</b> text]]></description>
  <styleUrl>#style1</styleUrl>
  <Icon>
    <href>{href}</href>
    <refreshMode>onInterval</refreshMode>
    <viewRefreshTime>4</viewRefreshTime>
    <viewBoundScale>0.75</viewBoundScale>
    <viewFormat>BBOX=[bboxWest]</viewFormat>
    <httpQuery>client=x</httpQuery>
  </Icon>
  <altitude>12.5</altitude>
  <altitudeMode>relativeToGround</altitudeMode>
  <LatLonBox>
    <north>47.5</north><south>47.0</south><east>8.5</east><west>8.0</west><rotation>10</rotation>
  </LatLonBox>
  <drawOrder>7</drawOrder>
</GroundOverlay>"""


def overlay(name, href, north=47.5, south=47.0, east=8.5, west=8.0, draw=None, box=True):
    parts = [f"<GroundOverlay><name>{name}</name>"]
    if draw is not None:
        parts.append(f"<drawOrder>{draw}</drawOrder>")
    parts.append(f"<Icon><href>{href}</href></Icon>")
    if box:
        parts.append(f"<LatLonBox><north>{north}</north><south>{south}</south>"
                     f"<east>{east}</east><west>{west}</west></LatLonBox>")
    parts.append("</GroundOverlay>")
    return "".join(parts)


def kml(body, version="2.2", name=None):
    title = f"<name>{name}</name>" if name is not None else ""
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<kml xmlns="{NAMESPACES[version]}">'
            f"<Document>{title}{body}</Document></kml>\n")


def network_link(href, version="2.2"):
    tag = "Url" if version in ("2.0", "2.1") else "Link"
    return f"<NetworkLink><name>link</name><{tag}><href>{href}</href></{tag}></NetworkLink>"


def placemarks(points, line):
    marks = "".join(f"<Placemark><name>{n}</name><description>{d}</description>"
                    f"<Point><coordinates>{lon},{lat},{ele}</coordinates></Point></Placemark>"
                    for n, d, lon, lat, ele in points)
    coords = " ".join(f"{lon},{lat},{ele}" for lon, lat, ele in line)
    return marks + f"<Placemark><name>Line</name><LineString><coordinates>{coords}</coordinates></LineString></Placemark>"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data.encode("utf-8") if isinstance(data, str) else data)


def kmz(path, entries):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries:
            archive.writestr(name, data)


POINTS = [("Start", "first", 8.25, 47.25, 400), ("Summit", "top", 8.3, 47.3, 1200)]
LINE = [(8.25, 47.25, 400), (8.26, 47.26, 500), (8.27, 47.27, 600)]


def fixtures(out):
    image = png()
    for version in ("2.0", "2.1", "2.2"):
        folder = os.path.join(out, f"v{version}")
        write(os.path.join(folder, "full.kml"), kml(full_overlay(), version))
        write(os.path.join(folder, "files", "map.png"), image)
    write(os.path.join(out, "lone", "lone.kml"),
          f'<?xml version="1.0"?>\n<GroundOverlay xmlns="{NAMESPACES["2.2"]}"><name>Lone</name>'
          "<Icon><href>map.png</href></Icon><LatLonBox><north>1</north><south>0</south>"
          "<east>1</east><west>0</west></LatLonBox></GroundOverlay>\n")
    write(os.path.join(out, "lone", "map.png"), image)
    write(os.path.join(out, "other", "other.kml"),
          '<?xml version="1.0"?>\n<kml xmlns="http://example.com/not-kml"><Document><GroundOverlay/></Document></kml>\n')
    # Draw orders, a missing box, links of every kind.
    write(os.path.join(out, "draw", "none.kml"), kml(overlay("A", "a.png") + overlay("B", "a.png")))
    write(os.path.join(out, "draw", "high.kml"), kml(overlay("A", "a.png", draw=250) + overlay("B", "a.png", draw=5)))
    write(os.path.join(out, "draw", "low.kml"), kml(overlay("A", "a.png", draw=-5) + overlay("B", "a.png", draw=50)))
    write(os.path.join(out, "draw", "later.kml"), kml(overlay("A", "a.png") + overlay("B", "a.png", draw=60)))
    write(os.path.join(out, "draw", "a.png"), image)
    write(os.path.join(out, "nobox", "North.kml"), kml(overlay("North", "a.png", box=False)))
    write(os.path.join(out, "nobox", "a.png"), image)
    write(os.path.join(out, "links", "links.kml"), kml(
        overlay("Local", "a.png") + overlay("Remote", "http://host/a/b%20c.png")
        + overlay("Missing", "missing.png") + overlay("NoHost", "file:///etc/x.png")
        + overlay("Climb", "../../../../etc/hostname") + overlay("Absolute", "/etc/hostname"), name="Links"))
    write(os.path.join(out, "links", "a.png"), image)
    write(os.path.join(out, "names", "a b.kml"), kml(overlay("A", "x.png")))
    write(os.path.join(out, "names", "named.kml"),
          kml(f"<Document>{overlay('A', 'x.png')}</Document><Document><name>Se:c/o*nd?</name></Document>"))
    write(os.path.join(out, "names", "empty.kml"), kml(""))
    write(os.path.join(out, "bad", "broken.kml"), '<?xml version="1.0"?>\n<kml xmlns="http://www.opengis.net/kml/2.2"><Document>')
    write(os.path.join(out, "bad", "invalid.kml"),
          kml("<GroundOverlay><drawOrder>high</drawOrder></GroundOverlay>"))
    write(os.path.join(out, "bad", "badlink.kml"), kml(
        "<NetworkLink><Link><href>a</href><refreshMode>sometimes</refreshMode></Link></NetworkLink>"
        + overlay("A", "a.png")))
    # Archives.
    kmz(os.path.join(out, "kmz", "Trail.kmz"),
        [("doc.kml", kml(overlay("Map", "files/map.png"), name="Trail")), ("files/map.png", image),
         ("files/unused.png", png(rgb=(1, 2, 3)))])
    kmz(os.path.join(out, "kmz", "sub.kmz"), [("sub/doc.kml", kml(overlay("A", "a.png")))])
    kmz(os.path.join(out, "kmz", "two.kmz"), [("a.kml", kml("")), ("b.kml", kml(""))])
    kmz(os.path.join(out, "kmz", "Climb.kmz"), [("doc.kml", kml(overlay("Up", "../x.png")))])
    # Made on Windows: the link's folder is separated by a backslash.
    kmz(os.path.join(out, "kmz", "Windows.kmz"),
        [("doc.kml", kml(overlay("Map", "files\\map.png"))), ("files/map.png", image)])
    write(os.path.join(out, "kmz", "x.png"), image)
    kmz(os.path.join(out, "userdata", "Hike.kmz"),
        [("doc.kml", kml(overlay("Map", "files/map.png") + placemarks(POINTS, LINE), name="Hike")),
         ("files/map.png", image)])
    write(os.path.join(out, "userdata", "Plain.kml"), kml(placemarks(POINTS, LINE)))
    write(os.path.join(out, "userdata", "Odd.kml"),
          kml(overlay("Map", "a.png") + "<Placemark><name>Odd</name><Point><coordinates>east,north</coordinates>"
              "</Point></Placemark>"))
    write(os.path.join(out, "userdata", "a.png"), image)
    # Network links: documents served by the test's server under their names.
    served = os.path.join(out, "served")
    write(os.path.join(served, "linked.kml"), kml(overlay("Linked", "files/a.png", north=10, south=9)))
    kmz(os.path.join(served, "linked.kmz"),
        [("doc.kml", kml(overlay("FromArchive", "files/a.png"))), ("files/a.png", png(rgb=(0, 200, 0)))])
    write(os.path.join(served, "cycle_a.kml"), kml(overlay("A", "a.png") + network_link("{BASE}/cycle_b.kml")))
    write(os.path.join(served, "cycle_b.kml"), kml(overlay("B", "b.png") + network_link("{BASE}/cycle_a.kml")))
    for depth in range(8):
        write(os.path.join(served, f"deep{depth}.kml"),
              kml(overlay(f"D{depth}", "d.png") + network_link(f"{{BASE}}/deep{depth + 1}.kml")))
    write(os.path.join(served, "deep8.kml"), kml(overlay("D8", "d.png")))
    for version in ("2.0", "2.1", "2.2"):
        write(os.path.join(out, "net", f"v{version}.kml"), kml(
            overlay("Own", "own.png") + network_link("{BASE}/missing.kml", version)
            + network_link("{BASE}/linked.kml", version), version))


def bench(out, points=100000, marks=5000, overlays=20):
    image = png(64, 64)
    line = [(8.0 + i * 1e-5, 47.0 + i * 1e-5, 400 + i % 100) for i in range(points)]
    pts = [(f"P{i}", f"mark {i}", 8.0 + (i % 100) * 1e-3, 47.0 + (i // 100) * 1e-3, 500) for i in range(marks)]
    grounds = "".join(overlay(f"O{i}", f"files/o{i}.png", north=47.0 + (i + 1) * 0.01, south=47.0 + i * 0.01)
                      for i in range(overlays))
    entries = [("doc.kml", kml(grounds + placemarks(pts, line), name="Bench"))]
    entries += [(f"files/o{i}.png", image) for i in range(overlays)]
    kmz(os.path.join(out, "bench.kmz"), entries)
    write(os.path.join(out, "bench.kml"), entries[0][1])


def main(argv):
    if len(argv) >= 2 and argv[1] in ("-h", "--help"):
        sys.stdout.write(__doc__)
        return 0
    if len(argv) == 3 and argv[1] == "--bench":
        bench(argv[2])
        return 0
    if len(argv) == 2 and not argv[1].startswith("-"):
        fixtures(argv[1])
        return 0
    sys.stderr.write("make_kml_fixtures.py: unknown option or wrong arguments\n" + __doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
