#!/usr/bin/python3
"""Draws the pictures of the built-in gauges as PNG files.

Every shape is a signed distance field sampled once per pixel, so edges come out
anti-aliased. Plates, dials and bars are drawn at the size the gauges draw them (one picture
pixel per reference unit of a 1080-line frame); icons are drawn at twice the size they are
shown, so that they stay smooth when the gauge scales them down. Pictures that follow a
template colour are white shapes with alpha: the gauge tints them with the background,
accent or foreground colour when it draws them.

Usage: make-gauge-art.py <resources>   writes the pictures into the resources folder:
       the gauges' pictures into Widgets/, the classic gauge's row into SpecialWidgets/ and
       the icons of the value kinds into Icons/
Only the standard library is used; run it with /usr/bin/python3.
"""
import argparse
import math
import os
import struct
import zlib

WHITE = (255, 255, 255, 255)
# The unfilled part of a scale: white at a quarter, so that it reads in any tint.
FAINT = (255, 255, 255, 64)


# ---- the canvas: straight RGBA floats 0..1, composited with "over" ----

class Canvas:
    """A picture of w x h design units, sampled at `scale` pixels per unit."""

    def __init__(self, w, h, scale=1):
        self.scale = scale
        self.w, self.h = int(round(w * scale)), int(round(h * scale))
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.w * self.h)]

    def paint(self, sdf, color, bbox=None, opacity=1.0):
        """Fills where sdf(x, y) < 0 with colour (a tuple or a function of x, y); x, y and
        the bounding box are in design units."""
        k = self.scale
        x0, y0, x1, y1 = [v * k for v in bbox] if bbox else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0) - 2), max(0, int(y0) - 2)
        x1, y1 = min(self.w, int(math.ceil(x1)) + 2), min(self.h, int(math.ceil(y1)) + 2)
        for y in range(y0, y1):
            cy = (y + 0.5) / k
            row = y * self.w
            for x in range(x0, x1):
                cx = (x + 0.5) / k
                d = sdf(cx, cy) * k
                cov = 0.5 - d
                if cov <= 0.0:
                    continue
                if cov > 1.0:
                    cov = 1.0
                c = color(cx, cy) if callable(color) else color
                sa = c[3] / 255.0 * cov * opacity
                if sa <= 0.0:
                    continue
                p = self.px[row + x]
                da = p[3]
                oa = sa + da * (1.0 - sa)
                for i in range(3):
                    p[i] = (c[i] / 255.0 * sa + p[i] * da * (1.0 - sa)) / oa
                p[3] = oa

    def erase(self, sdf, bbox=None):
        """Clears where sdf(x, y) < 0, with an anti-aliased edge (a cut through what is drawn)."""
        k = self.scale
        x0, y0, x1, y1 = [v * k for v in bbox] if bbox else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0) - 2), max(0, int(y0) - 2)
        x1, y1 = min(self.w, int(math.ceil(x1)) + 2), min(self.h, int(math.ceil(y1)) + 2)
        for y in range(y0, y1):
            for x in range(x0, x1):
                cov = min(1.0, 0.5 - sdf((x + 0.5) / k, (y + 0.5) / k) * k)
                if cov > 0.0:
                    self.px[y * self.w + x][3] *= 1.0 - cov

    def png(self, path):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                p = self.px[y * self.w + x]
                raw.extend(int(round(max(0.0, min(1.0, v)) * 255)) for v in p)

        def chunk(tag, data):
            body = tag + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                      chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# ---- distance functions (negative inside) ----

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def rounded_rect(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius
    return f


def segment(ax, ay, bx, by, r):
    """A stroke from a to b with round caps and half width r."""
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1.0

    def f(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - r
    return f


def polygon(points):
    n = len(points)

    def f(x, y):
        d = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            ll = ex * ex + ey * ey or 1.0
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / ll))
            d = min(d, math.hypot(x - ax - t * ex, y - ay - t * ey))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (by - ay):
                inside = not inside
        return -d if inside else d
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def intersect(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def clock_point(cx, cy, r, degrees):
    """The point at radius r and a clock angle (0 up, clockwise)."""
    a = math.radians(degrees)
    return cx + math.sin(a) * r, cy - math.cos(a) * r


def arc(cx, cy, r, width, start, end, round_caps=True):
    """A band along a circle between two clock angles."""
    mid = (start + end) / 2
    half = (end - start) / 2
    band = ring(cx, cy, r, width)
    a0 = clock_point(cx, cy, r, start)
    a1 = clock_point(cx, cy, r, end)

    def f(x, y):
        ang = math.degrees(math.atan2(x - cx, -(y - cy)))
        diff = (ang - mid + 180) % 360 - 180
        if abs(diff) <= half:
            return band(x, y)
        if round_caps:
            return min(math.hypot(x - a0[0], y - a0[1]), math.hypot(x - a1[0], y - a1[1])) - width / 2
        return float("inf")
    return f


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


def vertical_gradient(y0, y1, top, bottom):
    return lambda x, y: lerp(top, bottom, max(0.0, min(1.0, (y - y0) / (y1 - y0))))


def radial_gradient(cx, cy, r, inner, outer):
    return lambda x, y: lerp(inner, outer, max(0.0, min(1.0, math.hypot(x - cx, y - cy) / r)))


# ---- panels: the dark glass plates every gauge stands on ----

PANEL_TOP = (34, 37, 43, 205)
PANEL_BOTTOM = (14, 15, 18, 220)
RIM = (255, 255, 255, 46)


def panel(w, h, radius=16):
    c = Canvas(w, h)
    body = rounded_rect(1, 1, w - 1, h - 1, radius)
    c.paint(body, vertical_gradient(0, h, PANEL_TOP, PANEL_BOTTOM))
    c.paint(intersect(rounded_rect(1.5, 1.5, w - 1.5, h - 1.5, radius - 0.5),
                      lambda x, y: -rounded_rect(2.5, 2.5, w - 2.5, h - 2.5, radius - 1.5)(x, y)), RIM)
    # A faint highlight along the top edge.
    c.paint(intersect(body, lambda x, y: y - 3.5), (255, 255, 255, 22), bbox=(0, 0, w, 6))
    return c


def accent_strip(w, h, radius=16):
    """The accent bar on a panel's left edge (tinted with the accent colour)."""
    c = Canvas(w, h)
    c.paint(intersect(rounded_rect(1, 1, w - 1, h - 1, radius), lambda x, y: x - 7), WHITE, bbox=(0, 0, 10, h))
    return c


# ---- dials ----

def dial_face(size):
    c = Canvas(size, size)
    m = size / 2
    r = m - 2
    c.paint(circle(m, m, r), radial_gradient(m, m, r, (36, 40, 47, 215), (10, 11, 14, 235)))
    c.paint(ring(m, m, r - 1, 2.5), (215, 220, 230, 150))
    c.paint(ring(m, m, r - 6, 1.0), (255, 255, 255, 30))
    return c


def dial_ticks(size, start, end, majors, minors_per_major, outer, major_len, minor_len):
    c = Canvas(size, size)
    m = size / 2
    steps = (majors - 1) * minors_per_major
    for i in range(steps + 1):
        ang = start + (end - start) * i / steps
        major = i % minors_per_major == 0
        length = major_len if major else minor_len
        a = clock_point(m, m, outer - 1, ang)
        b = clock_point(m, m, outer - length, ang)
        width = 2.2 if major else 1.1
        lo = (min(a[0], b[0]) - 4, min(a[1], b[1]) - 4, max(a[0], b[0]) + 4, max(a[1], b[1]) + 4)
        c.paint(segment(a[0], a[1], b[0], b[1], width), WHITE if major else (255, 255, 255, 170), bbox=lo)
    return c


def dial_arc(size, start, end, r, width, color=WHITE):
    c = Canvas(size, size)
    m = size / 2
    c.paint(arc(m, m, r, width, start, end), color)
    return c


def needle(length, base_half, tail):
    """A tapered needle pointing up, in a picture just wide and long enough to hold it: the
    pivot lies in the middle of the width, `length` + 2 below the top. Drawn turned every
    frame, so its picture is kept small."""
    w = 2 * int(math.ceil(base_half)) + 4
    h = int(math.ceil(length + tail)) + 4
    c = Canvas(w, h)
    m, py = w / 2, length + 2
    outline = [(m - base_half, py + tail), (m - 1.6, py - length), (m + 1.6, py - length), (m + base_half, py + tail)]
    c.paint(polygon(outline), WHITE)
    return c


def hub(size):
    c = Canvas(size, size)
    m = size / 2
    c.paint(circle(m, m, m - 1.5), radial_gradient(m - 3, m - 3, m, (70, 74, 82, 255), (22, 24, 28, 255)))
    c.paint(ring(m, m, m - 2, 1.5), (230, 232, 236, 200))
    return c


# ---- bars and markers ----

def bar(w, h, color):
    c = Canvas(w, h)
    c.paint(rounded_rect(0.5, 0.5, w - 0.5, h - 0.5, h / 2), color)
    return c


def zone_bar(w, h):
    """The five heart-rate zones, cool to hot, as one rounded bar."""
    stops = [(0.0, (64, 156, 255, 255)), (0.25, (52, 199, 89, 255)), (0.5, (255, 214, 10, 255)),
             (0.75, (255, 149, 0, 255)), (1.0, (255, 45, 60, 255))]

    def color(x, y):
        t = x / w
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t <= t1:
                return lerp(c0, c1, (t - t0) / (t1 - t0))
        return stops[-1][1]
    c = Canvas(w, h)
    c.paint(rounded_rect(0.5, 0.5, w - 0.5, h - 0.5, h / 2), color)
    # Thin gaps between the zones.
    for i in range(1, 5):
        x = w * i / 5
        c.paint(lambda px, py, x=x: abs(px - x) - 1.0, (20, 22, 26, 255), bbox=(x - 2, 0, x + 2, h))
    return c


def pointer_down(w, h):
    """A marker pointing down onto a bar."""
    c = Canvas(w, h)
    c.paint(polygon([(1, 1), (w - 1, 1), (w / 2, h - 1)]), WHITE)
    return c


def knob_ring(size):
    c = Canvas(size, size)
    m = size / 2
    c.paint(circle(m, m, m - 0.5), (0, 0, 0, 90))
    c.paint(circle(m, m, m - 2), WHITE)
    return c


def hairline(w, h):
    """The graph's time cursor: a thin vertical line fading out towards the top."""
    c = Canvas(w, h)
    c.paint(lambda x, y: -1.0, vertical_gradient(0, h, (255, 255, 255, 0), (255, 255, 255, 150)))
    return c


def dot(size, fraction):
    c = Canvas(size, size)
    m = size / 2
    c.paint(circle(m, m, (m - 1) * fraction), WHITE)
    return c


# ---- icons: white shapes on a 40 x 40 grid, drawn at twice that size, tinted by the gauge ----

# Half the width of every line of the icons, so that the set has one stroke weight.
STROKE = 1.8
ICON_SCALE = 2


def icon_canvas():
    return Canvas(40, 40, ICON_SCALE)


def icon_speed():
    """A speedometer: an open dial with two ticks, a needle and its hub."""
    c = icon_canvas()
    cx, cy = 20, 23
    c.paint(arc(cx, cy, 15, 2 * STROKE, -125, 125), WHITE)
    for ang in (-62, 0, 62):
        a = clock_point(cx, cy, 10.5, ang)
        b = clock_point(cx, cy, 8.5, ang)
        c.paint(segment(a[0], a[1], b[0], b[1], STROKE * 0.8), WHITE)
    tip = clock_point(cx, cy, 12, 48)
    c.paint(segment(cx, cy, tip[0], tip[1], STROKE), WHITE)
    c.paint(circle(cx, cy, 3.6), WHITE)
    return c


def icon_mountain():
    """Two peaks, the higher one with a snow line."""
    c = icon_canvas()
    c.paint(polygon([(2, 33), (15, 9), (22, 21), (27, 15), (38, 33)]), WHITE)
    c.erase(polygon([(11.2, 16.5), (15, 9), (18.8, 16.5), (17, 18.2), (15, 16.3), (13, 18.2)]))
    return c


def icon_heart():
    c = icon_canvas()
    shape = union(circle(13.5, 15, 8), circle(26.5, 15, 8), polygon([(6.2, 18.5), (33.8, 18.5), (20, 34)]))
    c.paint(shape, WHITE)
    return c


def icon_cadence():
    """A bicycle crank: the toothed chain ring round the spindle, the crank arm and its pedal."""
    c = icon_canvas()
    cx, cy = 16, 16
    c.paint(ring(cx, cy, 10, 2 * STROKE), WHITE)
    for i in range(10):
        a = clock_point(cx, cy, 11.5, i * 36 + 18)
        b = clock_point(cx, cy, 13.2, i * 36 + 18)
        c.paint(segment(a[0], a[1], b[0], b[1], 1.5), WHITE)
    # The arm over the ring, with a dark gap around it so it reads in front of the ring.
    arm = segment(cx, cy, 29, 30, STROKE + 0.9)
    c.erase(segment(cx, cy, 29, 30, STROKE + 2.6))
    c.paint(circle(cx, cy, 4.2), WHITE)
    c.paint(arm, WHITE)
    # The pedal: a short bar across the arm's end.
    c.paint(rounded_rect(22.5, 30.2, 36.5, 35.6, 2.0), WHITE)
    return c


def icon_power():
    """A lightning bolt."""
    c = icon_canvas()
    c.paint(polygon([(24, 2.5), (8.5, 22.5), (18.2, 22.5), (14.5, 37.5), (31.5, 15.5), (21.2, 15.5)]), WHITE)
    return c


def icon_distance():
    """A route from a start point to a flag."""
    c = icon_canvas()
    c.paint(circle(8, 32, 4), WHITE)
    for (ax, ay), (bx, by) in (((8, 32), (17, 24)), ((17, 24), (25, 27)), ((25, 27), (29.5, 19))):
        c.paint(segment(ax, ay, bx, by, STROKE), WHITE)
    c.paint(segment(29.5, 20, 29.5, 4, STROKE), WHITE)
    c.paint(polygon([(30.5, 3.2), (39, 7.6), (30.5, 12)]), WHITE)
    return c


def icon_clock():
    c = icon_canvas()
    c.paint(ring(20, 20, 15, 2 * STROKE), WHITE)
    c.paint(segment(20, 20, 20, 10, STROKE), WHITE)
    c.paint(segment(20, 20, 27, 23.5, STROKE), WHITE)
    c.paint(circle(20, 20, 2.6), WHITE)
    return c


def icon_gforce():
    """A g-meter: a ring with its cross and the ball pushed off the centre."""
    c = icon_canvas()
    c.paint(ring(20, 20, 15, 2 * STROKE), WHITE)
    c.paint(segment(20, 11, 20, 29, STROKE * 0.55), (255, 255, 255, 150))
    c.paint(segment(11, 20, 29, 20, STROKE * 0.55), (255, 255, 255, 150))
    c.paint(circle(26.5, 14.5, 5.2), WHITE)
    return c


def icon_temperature():
    """A thermometer: the tube's outline, the bulb and the column, with marks beside it."""
    c = icon_canvas()
    tube = segment(17, 7, 17, 25, 5.6)
    c.paint(subtract(tube, segment(17, 7, 17, 25, 5.6 - 2 * STROKE)), WHITE)
    c.paint(circle(17, 30, 7), WHITE)
    c.paint(segment(17, 14, 17, 30, 1.1), WHITE)
    for y in (9, 15, 21):
        c.paint(segment(28, y, 32.5, y, STROKE), WHITE)
    return c


def grade_beam(w, h):
    """The slope indicator: a level line with a ball at its upper end, turned by the grade."""
    c = Canvas(w, h)
    m = h / 2
    c.paint(segment(8, m, w - 14, m, 2.6), WHITE)
    c.paint(circle(w - 10, m, 6.5), WHITE)
    return c


def grade_level(w, h):
    """The dashed horizon behind the slope indicator."""
    c = Canvas(w, h)
    m = h / 2
    x = 4.0
    while x < w - 4:
        c.paint(segment(x, m, min(x + 6, w - 4), m, 0.9), (255, 255, 255, 110))
        x += 11
    return c


def classic_row(w, h):
    """One row of the classic gauge: a plate with a smaller radius, rows stand close together."""
    return panel(w, h, 10)


def main():
    parser = argparse.ArgumentParser(prog="make-gauge-art.py", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("resources", help="the resources folder (its subfolders are made when missing)")
    resources = parser.parse_args().resources
    widgets = {
        # Dial of 340 units: face, ticks over 270 degrees, scale arc, needle and hub.
        "DialFace.png": dial_face(340),
        "DialTicks.png": dial_ticks(340, -135, 135, 7, 5, 150, 20, 10),
        "DialArc.png": dial_arc(340, -135, 135, 158, 5),
        "DialArcTrack.png": dial_arc(340, -135, 135, 158, 5, FAINT),
        "DialNeedle.png": needle(142, 6.5, 24),
        "DialHub.png": hub(40),
        # Half dial of 260 x 232 for the cadence: ticks over 180 degrees around (130, 128),
        # the caption and the value below the hub.
        "ArcFace.png": arc_face(260, 232),
        "ArcTicks.png": arc_ticks(260, 232),
        "ArcScale.png": arc_scale(260, 232),
        "ArcScaleTrack.png": arc_scale(260, 232, FAINT),
        "ArcNeedle.png": needle(96, 5, 14),
        "ArcHub.png": hub(28),
        # Panels: a caption of 22 and a value of 42 units stand on each with room for the
        # descenders.
        "PanelValue.png": panel(300, 100),
        "PanelBar.png": panel(380, 128),
        "PanelZone.png": panel(380, 104),
        "PanelSquare.png": panel(340, 340, 20),
        "PanelGraph.png": panel(600, 200),
        "PanelGrade.png": panel(300, 108),
        "StripValue.png": accent_strip(300, 100),
        "StripBar.png": accent_strip(380, 128),
        "StripZone.png": accent_strip(380, 104),
        "StripGrade.png": accent_strip(300, 108),
        # Bars and markers.
        "BarTrack.png": bar(312, 10, FAINT),
        "BarFill.png": bar(312, 10, WHITE),
        "ZoneBar.png": zone_bar(312, 10),
        "BarPointer.png": pointer_down(16, 12),
        "KnobRing.png": knob_ring(26),
        "KnobDot.png": dot(26, 0.62),
        "MarkerRing.png": knob_ring(18),
        "MarkerDot.png": dot(18, 0.6),
        "MarkerLine.png": hairline(2, 128),
        "GradeBeam.png": grade_beam(96, 20),
        "GradeLevel.png": grade_level(96, 20),
        # Icons.
        "IconMountain.png": icon_mountain(),
        "IconHeart.png": icon_heart(),
        "IconCadence.png": icon_cadence(),
        "IconPower.png": icon_power(),
        "IconDistance.png": icon_distance(),
        "IconClock.png": icon_clock(),
    }
    # The icons of the value kinds that value maps hand to gauges (the classic gauge's rows).
    icons = {
        "DataOverlay_icn_speed.png": icon_speed(),
        "DataOverlay_icn_cadence.png": icon_cadence(),
        "DataOverlay_icn_power.png": icon_power(),
        "DataOverlay_icn_heartrate.png": icon_heart(),
        "DataOverlay_icn_gforce.png": icon_gforce(),
        "DataOverlay_icn_elevation.png": icon_mountain(),
        "DataOverlay_icn_temp.png": icon_temperature(),
    }
    special = {"ClassicRow.png": classic_row(340, 60)}
    for folder, pictures in (("Widgets", widgets), ("Icons", icons), ("SpecialWidgets", special)):
        os.makedirs(os.path.join(resources, folder), exist_ok=True)
        for name, canvas in pictures.items():
            canvas.png(os.path.join(resources, folder, name))
            print(os.path.join(folder, name))


# ---- the half dial ----

ARC_CX, ARC_CY, ARC_R = 130, 128, 106


def arc_face(w, h):
    c = Canvas(w, h)
    body = rounded_rect(1, 1, w - 1, h - 1, 18)
    c.paint(body, vertical_gradient(0, h, PANEL_TOP, PANEL_BOTTOM))
    c.paint(intersect(rounded_rect(1.5, 1.5, w - 1.5, h - 1.5, 17.5),
                      lambda x, y: -rounded_rect(2.5, 2.5, w - 2.5, h - 2.5, 16.5)(x, y)), RIM)
    return c


def arc_ticks(w, h):
    c = Canvas(w, h)
    steps = 24
    for i in range(steps + 1):
        ang = -90 + 180 * i / steps
        major = i % 4 == 0
        a = clock_point(ARC_CX, ARC_CY, ARC_R - 1, ang)
        b = clock_point(ARC_CX, ARC_CY, ARC_R - (16 if major else 8), ang)
        c.paint(segment(a[0], a[1], b[0], b[1], 2.0 if major else 1.0), WHITE if major else (255, 255, 255, 170))
    return c


def arc_scale(w, h, color=WHITE):
    c = Canvas(w, h)
    c.paint(arc(ARC_CX, ARC_CY, ARC_R + 6, 4.5, -90, 90), color)
    return c


if __name__ == "__main__":
    main()
