#!/usr/bin/python3
"""Draws the small images of the geodata lists as PNG files, 16 by 16 pixels by default:

  wpt_0 ... wpt_265        the waypoint symbols: a picture of what each symbol's name says
  directions_0 ... _13     an arrow turned in steps of 360/14 degrees
  folder_0 ... folder_16   a folder in one of 17 colours
  GearTemplate             a gear in black on transparency, the button image of a smart
                           list (a template image: only its shape counts)

One style for all symbols: places and services are white pictograms on a rounded badge whose
colour says the family (blue for services, teal for the water, brown for leisure, green for
the land, olive for hunting, red for danger and care); markers (flags, pins, shapes, letters,
numbers, buoys) and faces are drawn as the things themselves. Every shape is a signed
distance field on a 16-unit grid, sampled once per pixel, so edges are anti-aliased at any
size; --size 32 draws the same pictures at 32 pixels to look at them closer.

Usage: make-symbol-images.py [--size N] <folder>
Only the standard library is used; run it with /usr/bin/python3.
"""
import argparse
import math
import os
import struct
import zlib

# ---- distance functions on the 16-unit grid (negative inside) ----


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2


def ellipse(cx, cy, rx, ry):
    m = min(rx, ry)
    return lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * m


def box(x0, y0, x1, y1, radius=0.0):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius
    return f


def seg(ax, ay, bx, by, w):
    """A stroke of width w from a to b with round ends."""
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1.0

    def f(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - w / 2
    return f


def line(points, w):
    return union(*[seg(a[0], a[1], b[0], b[1], w) for a, b in zip(points, points[1:])])


def poly(points):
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


def arc(cx, cy, r, w, start, end):
    """A stroke along a circle between two clock angles (0 up, clockwise), round ends."""
    pts = []
    steps = max(4, int(abs(end - start) / 12))
    for i in range(steps + 1):
        a = math.radians(start + (end - start) * i / steps)
        pts.append((cx + math.sin(a) * r, cy - math.cos(a) * r))
    return line(pts, w)


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def sub(a, *bs):
    return lambda x, y: max(a(x, y), *(-b(x, y) for b in bs))


def inter(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def grow(f, d):
    return lambda x, y: f(x, y) - d


def moved(f, dx, dy, k=1.0):
    """The shape scaled by k about the grid's centre, then moved."""
    return lambda x, y: f((x - dx - 8) / k + 8, (y - dy - 8) / k + 8) * k


def turned(f, degrees, cx=8.0, cy=8.0):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return lambda x, y: f(cx + (x - cx) * c + (y - cy) * s, cy - (x - cx) * s + (y - cy) * c)


def star(cx, cy, r_out, r_in, points=5, turn=0.0):
    pts = []
    for i in range(2 * points):
        a = math.radians(turn + 180.0 * i / points)
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + math.sin(a) * r, cy - math.cos(a) * r))
    return poly(pts)


# ---- colours ----

WHITE = (255, 255, 255)
BLACK = (28, 28, 30)
INK = (40, 42, 48)
RED = (214, 40, 40)
GREEN = (46, 150, 60)
BLUE = (36, 100, 208)
AMBER = (240, 160, 20)
ORANGE = (240, 110, 20)
VIOLET = (130, 60, 180)
YELLOW = (250, 210, 40)
SKIN = (246, 204, 160)
BROWN_HAIR = (110, 70, 40)
DARK_HAIR = (40, 32, 28)
BLONDE = (240, 200, 90)

# Badge colours of the families.
SERVICE = (40, 96, 176)
WATER = (20, 124, 150)
LEISURE = (150, 92, 44)
LAND = (58, 128, 64)
HUNT = (104, 110, 46)
DANGER = (204, 40, 40)
AIR = (84, 96, 120)
CACHE = (70, 120, 40)


def darker(c, k=0.6):
    return tuple(int(v * k) for v in c)


# ---- pictures: lists of (shape, colour) painted in order ----


def badge(colour, *shapes, round_badge=False):
    """A pictogram (white unless a shape brings its colour) on a badge of the family colour."""
    plate = circle(8, 8, 7.5) if round_badge else box(0.5, 0.5, 15.5, 15.5, 3.2)
    layers = [(plate, darker(colour)), (grow(plate, -0.9), colour)]
    for s in shapes:
        layers.append(s if isinstance(s, tuple) else (s, WHITE))
    return layers


def thing(shape, colour, outline=None):
    """An object in its colour with a darker outline, so that it reads on light and dark."""
    edge = outline if outline else darker(colour, 0.55)
    return [(grow(shape, 0.8), edge), (shape, colour)]


# Pictograms, white on their badge; coordinates on the 16-unit grid.

def p_anchor():
    return union(ring(8, 3.6, 1.4, 1.2), seg(8, 5, 8, 13, 1.5), seg(5, 6.5, 11, 6.5, 1.3),
                 arc(8, 8, 5, 1.4, 115, 245), poly([(2, 10.2), (4.5, 9.2), (3.4, 12)]),
                 poly([(14, 10.2), (11.5, 9.2), (12.6, 12)]))


def p_bell():
    return union(poly([(4, 11.5), (5, 6), (6.5, 3.6), (9.5, 3.6), (11, 6), (12, 11.5)]),
                 box(3, 11, 13, 12.5, 0.6), circle(8, 13.4, 1.4), circle(8, 3, 1))


def p_horn():
    return union(poly([(3, 6.5), (6, 6.5), (12.5, 3), (12.5, 13), (6, 9.5), (3, 9.5)]),
                 box(3, 6.5, 5, 9.5))


def p_lighthouse():
    return union(poly([(6, 14), (7, 6), (9, 6), (10, 14)]), box(6.3, 4, 9.7, 6.2, 0.3),
                 poly([(6.5, 4), (8, 2.2), (9.5, 4)]), seg(10.5, 4.5, 14, 3, 0.9), seg(10.5, 5.5, 14, 7, 0.9),
                 seg(5.5, 4.5, 2, 3, 0.9), seg(5.5, 5.5, 2, 7, 0.9))


def p_fish():
    return union(ellipse(7, 8, 4.6, 2.8), poly([(10.5, 8), (14.5, 4.8), (14.5, 11.2)]))


def p_pump():
    return union(box(3, 3, 9.5, 14, 0.8), box(2, 13, 10.5, 14.5), line([(9.5, 5), (12, 6.5), (12, 11.5), (13.5, 12)],
                 1.2))


def p_pump_window(colour):
    return (box(4.3, 4.5, 8.2, 7.5, 0.4), colour)


def p_house():
    return union(poly([(2, 8), (8, 2.5), (14, 8)]), box(3.8, 7.5, 12.2, 14))


def p_house_door(colour):
    return (box(6.8, 10, 9.2, 14), colour)


def p_fork_knife():
    return union(seg(5, 2.5, 5, 14, 1.3), seg(3.3, 2.5, 3.3, 6, 0.9), seg(6.7, 2.5, 6.7, 6, 0.9),
                 box(3, 5.6, 7, 7, 0.6), seg(11, 9, 11, 14, 1.4), ellipse(11, 6, 1.9, 3.8))


def p_glass():
    return union(poly([(3, 3), (13, 3), (8, 9)]), seg(8, 8.5, 8, 13, 1.2), box(5, 12.6, 11, 13.8, 0.5))


def p_bank_building():
    return union(poly([(2, 5.5), (8, 2), (14, 5.5)]), box(2.5, 12.5, 13.5, 14), seg(4.3, 6.5, 4.3, 12, 1.4),
                 seg(8, 6.5, 8, 12, 1.4), seg(11.7, 6.5, 11.7, 12, 1.4))


def p_skull():
    return union(sub(union(ellipse(8, 6.5, 4.6, 4.2), box(5.5, 8, 10.5, 11.5, 1)),
                     circle(6.2, 6.8, 1.3), circle(9.8, 6.8, 1.3), poly([(8, 8.2), (7.2, 9.8), (8.8, 9.8)])),
                 seg(2.5, 11.5, 13.5, 15, 1.3), seg(13.5, 11.5, 2.5, 15, 1.3))


def p_ship_wreck():
    return union(turned(poly([(2, 8), (14, 8), (12, 12), (4, 12)]), 15), turned(seg(8, 8, 8, 2.5, 1.2), 15),
                 line([(1.5, 14), (4, 13), (6.5, 14), (9, 13), (11.5, 14), (14.5, 13)], 1.0))


def p_person_in_water():
    return union(circle(8, 4.5, 1.9), poly([(4, 10), (6, 7), (10, 7), (12, 10)]),
                 seg(6, 7.5, 3, 3.5, 1.3), seg(10, 7.5, 13, 3.5, 1.3),
                 line([(1.5, 12), (4, 10.8), (6.5, 12), (9, 10.8), (11.5, 12), (14.5, 10.8)], 1.1),
                 line([(1.5, 14.6), (4, 13.4), (6.5, 14.6), (9, 13.4), (11.5, 14.6), (14.5, 13.4)], 1.1))


def p_radio_beacon():
    return union(poly([(6.5, 14), (8, 6), (9.5, 14)]), circle(8, 6, 1.3), arc(8, 6, 3.2, 1.0, -60, 60),
                 arc(8, 6, 5.6, 1.0, -55, 55))


def p_boat_ramp():
    return union(poly([(1.5, 13), (14.5, 6), (14.5, 7.5), (4.5, 13)]),
                 poly([(6, 7.5), (12, 4.5), (11.5, 7), (7, 9.3)]),
                 line([(1.5, 14.8), (4, 13.8), (6.5, 14.8), (9, 13.8), (11.5, 14.8), (14.5, 13.8)], 1.0))


def p_tent():
    return union(sub(poly([(1.5, 13.5), (8, 3), (14.5, 13.5)]), poly([(6, 13.6), (8, 8.5), (10, 13.6)])),
                 seg(1, 13.8, 15, 13.8, 1.0))


def p_restroom():
    man = union(circle(4.5, 3.6, 1.5), box(3, 5.8, 6, 10.5, 0.8), seg(3.8, 10, 3.8, 14, 1.2), seg(5.2, 10, 5.2, 14,
                1.2))
    woman = union(circle(11.5, 3.6, 1.5), poly([(11.5, 5.5), (14, 11), (9, 11)]), seg(10.7, 10.5, 10.7, 14, 1.2),
                  seg(12.3, 10.5, 12.3, 14, 1.2))
    return union(man, woman, seg(8, 2.5, 8, 14.5, 0.7))


def p_shower():
    return union(line([(3, 14), (3, 3), (9, 3), (9, 5)], 1.3), poly([(6.5, 5), (11.5, 5), (12.5, 7), (5.5, 7)]),
                 seg(7, 9, 6.5, 10.5, 0.9), seg(9, 9, 9, 10.8, 0.9), seg(11, 9, 11.5, 10.5, 0.9),
                 seg(8, 12, 8, 13.5, 0.9), seg(10.2, 12, 10.6, 13.5, 0.9), seg(6, 12, 5.6, 13.5, 0.9))


def p_drop():
    return union(poly([(8, 2), (4.3, 9), (11.7, 9)]), circle(8, 10, 3.8))


def p_tap():
    return union(box(2, 4, 10, 7, 0.8), box(9, 4, 12, 10, 0.8), seg(5, 4, 5, 2.5, 1.3), seg(3, 2.4, 7, 2.4, 1.2),
                 poly([(10.5, 11.5), (9.2, 14), (11.8, 14)]), circle(10.5, 13.6, 1.3))


def p_phone():
    return union(arc(8, 10, 6.5, 1.6, -62, 62), circle(3, 7.5, 1.9), circle(13, 7.5, 1.9),
                 poly([(4.5, 14), (5.8, 10), (10.2, 10), (11.5, 14)]))


def p_cross():
    return union(box(6.2, 2.5, 9.8, 13.5, 0.4), box(2.5, 6.2, 13.5, 9.8, 0.4))


def p_info():
    return union(circle(8, 3.6, 1.6), box(6.8, 6.3, 9.4, 13), box(5.6, 6.3, 9.4, 7.5), box(5.6, 12, 10.6, 13.5))


def p_letter_p():
    return sub(union(box(4, 2.5, 6.8, 13.5), box(4, 2.5, 9, 9.5, 0), circle(9, 6, 3.5)), box(6.8, 4.7, 8.8, 7.3),
               circle(8.8, 6, 1.3))


def p_tree():
    return union(poly([(8, 1.5), (13, 10), (3, 10)]), poly([(8, 4), (13.5, 12), (2.5, 12)]), box(7, 11, 9, 14.5))


def p_trees():
    return union(poly([(5, 2), (9, 10.5), (1, 10.5)]), box(4.2, 10, 5.8, 13.5), poly([(11, 4), (15, 12), (7, 12)]),
                 box(10.2, 11.5, 11.8, 14.5))


def p_picnic():
    return union(box(2, 5, 14, 6.6, 0.5), seg(5.5, 6, 3.5, 13.5, 1.4), seg(10.5, 6, 12.5, 13.5, 1.4),
                 box(1.5, 9.4, 14.5, 10.8, 0.5))


def p_camera():
    return sub(union(box(1.5, 5, 14.5, 13.5, 1.6), box(5, 3, 11, 6, 0.8)), ring(8, 9, 2.7, 1.2))


def p_skier():
    return union(circle(10.5, 2.8, 1.5), line([(9.5, 5), (7.5, 8.5), (9.5, 10.5), (7.5, 13)], 1.4),
                 line([(7.5, 8.5), (4.5, 10), (4.5, 12.5)], 1.3), seg(9.5, 5.5, 12.5, 8, 1.1), seg(8, 6, 4, 7.5, 1.1),
                 seg(1.5, 11.5, 13.5, 15, 1.0))


def p_swimmer():
    return union(circle(12, 5.5, 1.7), line([(2.5, 8.5), (6, 7), (9.5, 9)], 1.5), seg(6, 7, 9, 4.5, 1.4),
                 line([(1.5, 12), (4, 10.8), (6.5, 12), (9, 10.8), (11.5, 12), (14.5, 10.8)], 1.2),
                 line([(1.5, 14.8), (4, 13.6), (6.5, 14.8), (9, 13.6), (11.5, 14.8), (14.5, 13.6)], 1.2))


def p_dam():
    return union(poly([(2, 3), (7, 3), (9, 13.5), (2, 13.5)]),
                 line([(9.5, 7), (11, 6.2), (12.5, 7), (14.5, 6.2)], 1.0),
                 line([(10, 10), (11.5, 9.2), (13, 10), (14.5, 9.2)], 1.0),
                 line([(10.5, 13), (12, 12.2), (13.5, 13), (14.8, 12.2)], 1.0))


def p_fence():
    return union(seg(4, 3, 4, 14, 1.5), seg(8, 3, 8, 14, 1.5), seg(12, 3, 12, 14, 1.5), seg(2, 6, 14, 6, 1.2),
                 seg(2, 10.5, 14, 10.5, 1.2))


def p_exclamation():
    return union(poly([(6.8, 4), (9.2, 4), (8.6, 10), (7.4, 10)]), circle(8, 12.2, 1.1))


def p_ball():
    return sub(circle(8, 8, 6), arc(2.2, 8, 4.6, 0.9, 35, 145), arc(13.8, 8, 4.6, 0.9, 215, 325))


def p_car():
    return union(box(1.5, 7.5, 14.5, 11.5, 1.2), poly([(3.5, 8), (5, 4), (11, 4), (12.5, 8)]),
                 circle(4.5, 12, 1.9), circle(11.5, 12, 1.9))


def p_car_windows(colour):
    return (union(poly([(4.8, 7.6), (5.7, 5), (7.6, 5), (7.6, 7.6)]), poly([(8.4, 7.6), (8.4, 5), (10.3, 5), (11.2,
            7.6)])),
            colour)


def p_deer():
    return union(ellipse(8.5, 9.5, 4.5, 2.2), seg(5.5, 10, 5, 14.5, 1.1), seg(11.5, 10, 12, 14.5, 1.1),
                 seg(7.5, 10.5, 7.2, 14.5, 1), seg(10, 10.5, 10.2, 14.5, 1), seg(4.5, 8.5, 3.5, 5, 1.5),
                 ellipse(3, 4.5, 1.8, 1.1), line([(3.5, 3.5), (4.5, 1.5), (6.5, 1)], 0.8), line([(2.5, 3.5), (1.5,
                                                                                                1.5)], 0.8))


def p_reticle():
    """A rifle scope's cross hairs."""
    return union(ring(8, 8, 5, 1.3), seg(8, 1.5, 8, 5.5, 1.2), seg(8, 10.5, 8, 14.5, 1.2), seg(1.5, 8, 5.5, 8, 1.2),
                 seg(10.5, 8, 14.5, 8, 1.2), circle(8, 8, 0.9))


def p_bag():
    return union(box(3, 6, 13, 14.5, 1), arc(8, 6, 2.8, 1.2, -90, 90))


def p_bed():
    return union(box(1.5, 8.5, 14.5, 11.5, 0.5), seg(2, 4, 2, 14, 1.4), seg(14, 8, 14, 14, 1.4),
                 circle(4.6, 7, 1.6), box(6.5, 6, 14, 8.6, 1))


def p_pick_shovel():
    return union(seg(3, 14, 12, 3.5, 1.3), line([(7.5, 3), (10.5, 2.6), (13.5, 4.8)], 1.4), seg(13, 14, 4.5, 4.5, 1.2),
                 poly([(2, 3), (5.5, 3.2), (5.5, 6.5), (3.2, 5.8)]))


def p_hiker():
    return union(circle(8.5, 2.6, 1.6), line([(8, 4.8), (7.5, 9)], 1.7), line([(7.5, 9), (5.5, 14.3)], 1.3),
                 line([(7.5, 9), (9.8, 11.5), (9.5, 14.3)], 1.3), seg(8, 5.5, 10.5, 8.5, 1.1),
                 box(4.6, 4.8, 7, 9, 0.8), seg(11.5, 6, 12.3, 14.5, 0.8))


def p_truck():
    return union(box(1, 4, 10, 11.5, 0.6), poly([(10, 6), (13, 6), (15, 9), (15, 11.5), (10, 11.5)]),
                 circle(4, 12, 1.8), circle(12, 12, 1.8))


def p_exit_arrow():
    return union(seg(3, 13, 10, 6, 1.8), poly([(7, 3.5), (12.5, 3.5), (12.5, 9)]))


def p_golf():
    return union(seg(7, 2, 7, 13, 1.1), poly([(7.5, 2.2), (13, 4.4), (7.5, 6.6)]), ellipse(7, 13.3, 5.5, 1.5))


def p_ferris_wheel():
    return union(ring(8, 7, 5, 1.1), seg(3, 7, 13, 7, 0.8), seg(8, 2, 8, 12, 0.8), seg(4.5, 3.5, 11.5, 10.5, 0.8),
                 seg(11.5, 3.5, 4.5, 10.5, 0.8), seg(8, 7, 5, 14.5, 1.1), seg(8, 7, 11, 14.5, 1.1))


def p_bowling():
    return union(circle(5.5, 10, 4), ellipse(12, 4, 1.4, 1.8), ellipse(12, 9.5, 2.1, 3.6), seg(12, 5, 12, 7, 1.7))


def p_bowling_holes(colour):
    return (union(circle(4.3, 8.8, 0.7), circle(6.5, 8.5, 0.7), circle(5.6, 10.6, 0.7)), colour)


def p_wrench():
    return union(seg(4, 12, 10, 6, 1.8), sub(circle(11, 5, 3.4), box(10.4, 0.5, 12.6, 5.2)), circle(4, 12, 1.6))


def p_burger():
    return union(sub(ellipse(8, 7, 6, 4), box(0, 7, 16, 16)),
                 box(2, 7.8, 14, 9.4, 0.6), box(2, 10.2, 14, 12.8, 1.2))


def p_dumbbell():
    return union(seg(3, 8, 13, 8, 1.4), box(2, 4.5, 4.5, 11.5, 0.6), box(11.5, 4.5, 14, 11.5, 0.6),
                 box(0.8, 6, 2.5, 10, 0.4), box(13.5, 6, 15.2, 10, 0.4))


def p_film():
    return sub(box(2, 3, 14, 13, 0.8), box(5, 5, 11, 11, 0.3), box(2.8, 4, 3.8, 5.2), box(2.8, 7.4, 3.8, 8.6),
               box(2.8, 10.8, 3.8, 12), box(12.2, 4, 13.2, 5.2), box(12.2, 7.4, 13.2, 8.6), box(12.2, 10.8, 13.2, 12))


def p_museum():
    return union(poly([(1.5, 5.5), (8, 2), (14.5, 5.5)]), box(2, 12.8, 14, 14.3), box(3, 6, 13, 7, 0),
                 seg(4.5, 7, 4.5, 12.5, 1.3), seg(8, 7, 8, 12.5, 1.3), seg(11.5, 7, 11.5, 12.5, 1.3))


def p_pharmacy():
    return union(box(4, 4.5, 12, 14.5, 1.2), box(5, 1.8, 11, 4.2, 0.5))


def p_pharmacy_cross(colour):
    return (union(box(7.2, 6.5, 8.8, 12.5), box(5, 8.7, 11, 10.3)), colour)


def p_pizza():
    return union(poly([(8, 14.5), (2, 3.5), (14, 3.5)]), ellipse(8, 3.3, 6.3, 1.6))


def p_pizza_spots(colour):
    return (union(circle(6, 6.5, 1.1), circle(9.8, 7, 1.1), circle(8, 10.5, 1.0)), colour)


def p_envelope():
    return box(1.5, 4, 14.5, 12.5, 0.8)


def p_envelope_flap(colour):
    return (line([(2.2, 4.8), (8, 9.3), (13.8, 4.8)], 1.0), colour)


def p_rv():
    return union(box(1, 4, 11.5, 11.5, 1), poly([(11, 5.5), (13.5, 5.5), (15, 8.5), (15, 11.5), (11, 11.5)]),
                 circle(4, 12, 1.8), circle(12, 12, 1.8))


def p_rv_windows(colour):
    return (union(box(2.5, 5.5, 5, 7.5, 0.3), box(6, 5.5, 8.5, 7.5, 0.3), box(11.8, 6.3, 13.3, 8.2, 0.3)), colour)


def p_school():
    return union(poly([(8, 3), (15, 6.5), (8, 10), (1, 6.5)]), poly([(4, 8), (4, 11.5), (8, 13.5), (12, 11.5), (12, 8),
                                                                        (8, 10)]), seg(14, 6.5, 14, 11.5, 0.9))


def p_stadium():
    return sub(union(ellipse(8, 8, 7, 5), box(1, 8, 15, 12)), ellipse(8, 7.3, 4.3, 2.4))


def p_department_store():
    return union(box(2, 6, 14, 14.5, 0.5), poly([(1, 6.5), (3, 2.5), (13, 2.5), (15, 6.5)]))


def p_store_door(colour):
    return (union(box(6.5, 9.5, 9.5, 14.5), box(3, 8, 5.5, 11, 0.2), box(10.5, 8, 13, 11, 0.2)), colour)


def p_elephant():
    return union(ellipse(9, 8, 5, 3.8), circle(4.5, 6.5, 3), line([(2.2, 7), (1.8, 11), (2.8, 13)], 1.4),
                 box(5.5, 10, 7.5, 14.5, 0.6), box(10.5, 10, 12.5, 14.5, 0.6))


def p_elephant_eye(colour):
    return (union(circle(4.5, 5.8, 0.6), arc(6.2, 7, 1.8, 0.7, 30, 160)), colour)


def p_convenience():
    return union(box(2, 7, 14, 14.5, 0.6), poly([(1, 7.5), (2.5, 3), (13.5, 3), (15, 7.5)]))


def p_convenience_mark(colour):
    return (union(box(4, 9, 6, 10.8), box(7, 9, 9, 10.8), box(10, 9, 12, 10.8), box(6, 11.5, 10, 14.5)), colour)


def p_masks():
    return union(sub(ellipse(6, 7, 4.3, 5), circle(4.3, 6, 0.9), circle(7.7, 6, 0.9), arc(6, 11, 2, 0.9, -60, 60)),
                 sub(ellipse(11.5, 9, 3.6, 4.3), circle(10.2, 8.2, 0.8), circle(12.8, 8.2, 0.8),
                     arc(11.5, 10.2, 1.6, 0.8, 120, 240)))


def p_scales():
    return union(seg(8, 2.5, 8, 13, 1.2), seg(3, 4, 13, 4, 1.1), box(5, 13, 11, 14.5, 0.5), seg(3, 4, 1.5, 9, 0.7),
                 seg(3, 4, 4.5, 9, 0.7), seg(13, 4, 11.5, 9, 0.7), seg(13, 4, 14.5, 9, 0.7),
                 sub(circle(3, 9, 2.1), box(0, 5, 6, 9)), sub(circle(13, 9, 2.1), box(10, 5, 16, 9)))


def p_toll_booth():
    return union(box(2, 5, 7, 14.5, 0.5), poly([(1.5, 5.5), (4.5, 2.5), (7.5, 5.5)]), seg(7, 9, 15, 9, 1.2),
                 seg(7, 9, 7, 14.5, 1.0))


def p_toll_window(colour):
    return (box(3.2, 7, 5.8, 9.5, 0.2), colour)


def p_bridge():
    return union(box(1, 7.5, 15, 9, 0), sub(box(1, 8, 15, 13.5), ellipse(8, 13.5, 4, 3.5), ellipse(1, 13.5, 1.8, 3),
                                            ellipse(15, 13.5, 1.8, 3)),
                 seg(1.5, 7.5, 1.5, 4.5, 0.9), seg(14.5, 7.5, 14.5, 4.5, 0.9), line([(1.5, 4.5), (8, 6.5), (14.5,
                                                                                    4.5)], 0.8))


def p_building():
    return sub(box(4, 1.5, 12, 14.5, 0.4), box(5.5, 3, 7.2, 4.8), box(8.8, 3, 10.5, 4.8), box(5.5, 6.3, 7.2, 8.1),
               box(8.8, 6.3, 10.5, 8.1), box(5.5, 9.6, 7.2, 11.4), box(8.8, 9.6, 10.5, 11.4), box(7, 12.4, 9, 14.6))


def p_tombstone():
    return union(sub(union(box(3.5, 6, 12.5, 14, 0), circle(8, 6.5, 4.5)), box(7.2, 4.5, 8.8, 11.5),
                     box(5.5, 6.2, 10.5, 7.8)), box(2, 13.5, 14, 14.8, 0.3))


def p_church():
    return union(box(3, 8, 13, 14.5, 0.4), poly([(2, 8.5), (8, 4.5), (14, 8.5)]), box(7.3, 0.8, 8.7, 6), box(6, 2,
                 10, 3.2))


def p_church_door(colour):
    return (union(box(7, 11, 9, 14.5), circle(8, 11, 1)), colour)


def p_civic():
    return union(box(2, 9, 14, 14.5, 0.4), poly([(1.5, 9.5), (8, 5.5), (14.5, 9.5)]), seg(8, 5.5, 8, 1, 0.8),
                 poly([(8.4, 1), (12, 2.2), (8.4, 3.4)]))


def p_rail_crossing():
    return union(seg(2.5, 2.5, 13.5, 13.5, 2.2), seg(13.5, 2.5, 2.5, 13.5, 2.2))


def p_ghost():
    return sub(union(circle(8, 6.5, 5), poly([(3, 6.5), (13, 6.5), (13, 14.5), (11.3, 12.8), (9.7, 14.5), (8, 12.8),
                                               (6.3, 14.5), (4.7, 12.8), (3, 14.5)])), ellipse(6.2, 6.5, 1, 1.5),
               ellipse(9.8, 6.5, 1, 1.5))


def p_levee():
    return union(poly([(1, 13), (5, 7), (11, 7), (15, 13)]),
                 line([(1, 5), (3, 4), (5, 5), (7, 4), (9, 5), (11, 4), (13, 5), (15, 4)], 1.0))


def p_military():
    return star(8, 8.5, 6.8, 2.8)


def p_derrick():
    return union(line([(4, 14.5), (8, 1.5), (12, 14.5)], 1.2), seg(5.2, 10.5, 10.8, 10.5, 0.9),
                 seg(6.3, 6.5, 9.7, 6.5, 0.9), seg(5.2, 10.5, 9.7, 6.5, 0.8), seg(10.8, 10.5, 6.3, 6.5, 0.8),
                 seg(2, 14.5, 14, 14.5, 1.2))


def p_tunnel():
    return sub(union(box(1, 6, 15, 14.5), ellipse(8, 6, 7, 5)), union(box(4, 8, 12, 15), ellipse(8, 8, 4, 3.5)))


def p_beach():
    return union(sub(ellipse(8, 6, 6.5, 4), box(0, 6, 16, 16)), seg(8, 5, 9.8, 14, 1.0),
                 line([(1, 14.5), (4, 13.5), (7, 14.3), (10, 13.5), (15, 14.5)], 1.0))


def p_summit():
    return union(poly([(1, 14), (6.5, 4), (9, 8), (11, 5.5), (15, 14)]), seg(6.5, 4, 6.5, 0.8, 0.8),
                 poly([(6.9, 0.8), (10, 1.8), (6.9, 2.8)]))


def p_plane():
    return union(seg(8, 1.5, 8, 13, 2.0), poly([(1.5, 9), (8, 5.5), (14.5, 9), (14.5, 10), (8, 8.5), (1.5, 10)]),
                 poly([(5, 14.5), (8, 12.5), (11, 14.5)]))


def p_small_plane():
    """A small high-wing plane from above: long straight wing, slim body, tail plane, propeller."""
    return union(seg(1.5, 6, 14.5, 6, 2.2), box(7, 2.5, 9, 13, 0.9), seg(5, 13, 11, 13, 1.4), seg(5.5, 1.5, 10.5,
                 1.5, 0.9))


def p_grass_field():
    return union(moved(p_plane(), 0, -2, 0.72),
                 line([(2, 13), (2.8, 11.5), (3.6, 13)], 0.8), line([(6, 14), (6.8, 12.5), (7.6, 14)], 0.8),
                 line([(10, 13), (10.8, 11.5), (11.6, 13)], 0.8), line([(13, 14.5), (13.8, 13), (14.6, 14.5)], 0.8))


def p_tower(tall):
    top = 1.5 if tall else 6
    return union(line([(5, 14.5), (8, top), (11, 14.5)], 1.2), seg(6.3, 9, 9.7, 9, 0.8), seg(5.7, 12, 10.3, 12, 0.8),
                 circle(8, top, 1.2), arc(8, top, 3.2, 0.9, 40, 140), arc(8, top, 3.2, 0.9, 220, 320))


def p_glider():
    return union(seg(0.8, 7.5, 15.2, 7.5, 1.2), seg(8, 4.5, 8, 13, 1.3), seg(6, 13, 10, 13, 1.0))


def p_ultralight():
    return union(poly([(1, 6), (8, 2.5), (15, 6), (8, 4.5)]), seg(8, 4.5, 8, 11, 0.9), seg(5, 11, 11, 11, 1.0),
                 seg(8, 4.5, 5, 11, 0.7), seg(8, 4.5, 11, 11, 0.7), circle(5, 12.5, 1.2), circle(11, 12.5, 1.2))


def p_parachute():
    return union(sub(ellipse(8, 6, 6.8, 4.5), box(0, 6, 16, 16)), seg(1.5, 6, 7, 11.5, 0.7), seg(14.5, 6, 9, 11.5, 0.7),
                 seg(8, 6, 8, 11, 0.7), circle(8, 11.8, 1.3), box(7, 12.8, 9, 15, 0.6))


def p_seaplane():
    return union(moved(p_plane(), 0, -2, 0.7), seg(3, 13, 13, 13, 1.0),
                 line([(1, 15), (3.5, 14.2), (6, 15), (8.5, 14.2), (11, 15), (13.5, 14.2), (15, 14.8)], 0.8))


def p_chest():
    return union(box(2, 6.5, 14, 14, 0.6), sub(ellipse(8, 6.5, 6, 3.5), box(0, 6.5, 16, 16)))


def p_chest_band(colour):
    return (union(box(1.5, 7, 14.5, 8.3), box(7, 7.5, 9, 10.5, 0.3)), colour)


def p_check(colour):
    return (line([(6.5, 11), (8.5, 13), (13, 8.5)], 1.5), colour)


def p_hydrant():
    return union(box(5, 5, 11, 14, 0.8), sub(circle(8, 5.5, 3), box(0, 5.5, 16, 16)), box(3, 7, 13, 9.5, 0.6),
                 box(3.5, 13.5, 12.5, 15, 0.4), box(7.3, 1.5, 8.7, 3.2))


def p_bike():
    return union(ring(4, 10.5, 3, 1.0), ring(12, 10.5, 3, 1.0), line([(4, 10.5), (6.5, 5.5), (11, 5.5), (12, 10.5)],
                 1.0),
                 line([(6.5, 5.5), (8, 10.5), (11, 5.5)], 1.0), seg(5.5, 4.5, 7.8, 4.5, 1.0), seg(11, 5.5, 10.5, 3.5,
                                                                                                  0.9),
                 seg(9.5, 3.5, 11.8, 3.5, 0.9))


def p_police():
    return union(poly([(8, 1.5), (14, 3.5), (13, 9.5), (8, 14.5), (3, 9.5), (2, 3.5)]))


def p_police_star(colour):
    return (star(8, 7.3, 3.6, 1.5), colour)


def p_ski_lift():
    return union(seg(1, 3.5, 15, 1.5, 0.8), seg(8, 2.5, 8, 8, 0.9), box(4.5, 8, 11.5, 11, 0.8), seg(4.5, 11, 4.5, 14,
                 1),
                 seg(11.5, 11, 11.5, 14, 1), seg(4, 14, 12, 14, 1))


def p_skate():
    return union(poly([(3, 3), (8, 3), (8, 8), (13, 9), (13.5, 11.5), (3, 11.5)]), seg(2, 13.8, 14.5, 13.8, 1.0),
                 seg(4.5, 11.5, 4.5, 13.8, 0.8), seg(11.5, 11.5, 11.5, 13.8, 0.8))


def p_tow_truck():
    return union(p_truck(), seg(3, 4, 0.8, 1, 0.9), line([(0.8, 1), (0.8, 4), (2, 5)], 0.8))


def p_beacon():
    return union(box(5.5, 7, 10.5, 14.5, 0.5), poly([(5, 7), (8, 3), (11, 7)]), arc(8, 5, 4.2, 1.0, -70, -20),
                 arc(8, 5, 4.2, 1.0, 20, 70), arc(8, 5, 6.4, 1.0, -65, -25), arc(8, 5, 6.4, 1.0, 25, 65))


def p_lifebuoy():
    return ring(8, 8, 4.8, 3.4)


def p_lifebuoy_bands(colour):
    return (inter(ring(8, 8, 4.8, 3.4), union(turned(box(6.8, 0, 9.2, 16), 45), turned(box(6.8, 0, 9.2, 16), -45))),
            colour)


def p_reef():
    return union(poly([(1, 14), (3, 9), (5, 11), (7, 6), (9, 10), (11, 7.5), (13, 11), (15, 14)]),
                 line([(1, 4), (3.5, 3), (6, 4), (8.5, 3), (11, 4), (13.5, 3), (15, 3.8)], 1.0))


def p_weed():
    return union(line([(4, 14.5), (3, 11), (4.5, 8), (3.5, 4.5)], 1.1), line([(8, 14.5), (9, 10.5), (7.5, 7), (8.5,
                 2.5)], 1.1),
                 line([(12, 14.5), (13, 11.5), (11.5, 8.5), (12.5, 5.5)], 1.1))


def p_dropoff():
    return union(poly([(1, 5), (6, 5), (9, 13.5), (15, 13.5), (15, 15), (1, 15)]),
                 line([(1, 2.5), (3.5, 1.7), (6, 2.5), (8.5, 1.7), (11, 2.5), (13.5, 1.7), (15, 2.3)], 0.9))


def p_dock():
    return union(box(1, 6, 15, 8, 0.3), seg(3, 8, 3, 12.5, 1.2), seg(8, 8, 8, 12.5, 1.2), seg(13, 8, 13, 12.5, 1.2),
                 line([(1, 14), (3.5, 13.2), (6, 14), (8.5, 13.2), (11, 14), (13.5, 13.2), (15, 13.8)], 0.9))


def p_sailboat():
    return union(poly([(8, 1.5), (8, 10), (2.5, 10)]), poly([(9, 3), (9, 10), (13.5, 10)]),
                 poly([(1.5, 11), (14.5, 11), (12.5, 14), (3.5, 14)]))


def p_hook():
    return union(seg(8, 1.5, 8, 10, 1.2), arc(5.5, 10, 2.6, 1.2, 90, 270), poly([(2.9, 10), (1.9, 7.6), (4.2, 8.6)]),
                 ring(8, 1.8, 1.0, 0.9), ellipse(11, 7, 2.5, 1.5), poly([(13, 7), (15, 5.5), (15, 8.5)]))


def p_stump():
    return union(box(4, 6, 12, 13, 0), ellipse(8, 6, 4, 1.8), poly([(2, 14.5), (4, 12), (12, 12), (14, 14.5)]))


def p_stump_rings(colour):
    return (ring(8, 6, 1.6, 0.6), colour)


def p_smile_face(colour, sad=False):
    mouth = arc(8, 13.2, 3.4, 1.1, -50, 50) if sad else arc(8, 7.5, 3.6, 1.1, 120, 240)
    return (union(circle(5.8, 6.2, 1.0), circle(10.2, 6.2, 1.0), mouth), colour)


def p_heart_star():
    return star(8, 8.4, 7, 2.9)


def p_ferry():
    return union(poly([(1, 9), (15, 9), (13, 13), (3, 13)]), box(4, 5, 12, 9, 0.5), box(6, 2.5, 10, 5, 0.4),
                 line([(1, 15), (3.5, 14.2), (6, 15), (8.5, 14.2), (11, 15), (13.5, 14.2), (15, 14.8)], 0.8))


def p_ferry_windows(colour):
    return (union(box(5, 6, 6.6, 7.6), box(7.2, 6, 8.8, 7.6), box(9.4, 6, 11, 7.6)), colour)


def p_funicular():
    """A cabin with upright sides on a steep track."""
    return union(seg(1, 14.5, 15, 5.5, 1.1), poly([(3.5, 11.5), (12.5, 5.7), (12.5, 1.8), (3.5, 7.6)]))


def p_funicular_windows(colour):
    return (union(poly([(5, 8.6), (7.6, 6.9), (7.6, 4.9), (5, 6.6)]), poly([(8.6, 6.3), (11.2, 4.6), (11.2, 2.6),
            (8.6, 4.3)])),
            colour)


def p_train():
    return union(box(3, 1.5, 13, 12, 2), seg(4, 15, 6, 12.5, 1.0), seg(12, 15, 10, 12.5, 1.0))


def p_train_windows(colour):
    return (union(box(4.5, 3.5, 11.5, 7, 0.5), circle(5.5, 9.8, 1.0), circle(10.5, 9.8, 1.0)), colour)


def p_euro():
    return union(arc(9, 8, 4.8, 1.6, 40, 320),
                 seg(2.5, 6.7, 9, 6.7, 1.1), seg(2.5, 9.3, 9, 9.3, 1.1))


def p_pound():
    return union(line([(11.5, 4.5), (10.5, 2.8), (8.5, 2.2), (6.8, 3.2), (6.3, 5), (6.3, 13)], 1.5),
                 seg(4, 8, 10, 8, 1.2), line([(3.8, 13.3), (12.5, 13.3)], 1.5))


def p_yen():
    return union(line([(3.5, 2), (8, 8), (12.5, 2)], 1.5), seg(8, 8, 8, 14.5, 1.6), seg(4, 9, 12, 9, 1.1),
                 seg(4, 11.8, 12, 11.8, 1.1))


def p_books():
    return union(box(2, 3, 5, 14, 0.4), box(5.8, 2, 8.8, 14, 0.4), turned(box(9.8, 3, 12.8, 14, 0.4), -15, 11, 14))


def p_bus():
    return union(box(2.5, 1.5, 13.5, 13, 1.5), box(3.5, 13, 5.5, 15, 0.4), box(10.5, 13, 12.5, 15, 0.4))


def p_bus_windows(colour):
    return (union(box(4, 3.5, 12, 8, 0.4), circle(5, 10.8, 0.9), circle(11, 10.8, 0.9)), colour)


def p_city_hall():
    return union(box(2, 8, 14, 14.5, 0.4), sub(circle(8, 7.5, 3.5), box(0, 7.5, 16, 16)), seg(8, 4, 8, 1, 0.8),
                 box(1.5, 7.5, 14.5, 8.8))


def p_grapes():
    return union(circle(6, 6.5, 1.8), circle(10, 6.5, 1.8), circle(8, 6.5, 1.8), circle(7, 9.5, 1.8), circle(9.5,
                 9.5, 1.8),
                 circle(8, 12.5, 1.8), seg(8, 4.5, 9, 1.5, 0.9), ellipse(11.5, 3, 2, 1.1))


def p_atv():
    return union(circle(4, 11.5, 3), circle(12, 11.5, 3), poly([(3, 8), (13, 8), (11.5, 6), (4.5, 6)]),
                 seg(10, 6, 11.5, 3, 1.0), seg(10, 3, 13, 3, 1.0), circle(7.5, 3.5, 1.5))


def p_blind():
    return union(poly([(1.5, 14.5), (2.5, 6), (8, 2), (13.5, 6), (14.5, 14.5)]))


def p_blind_slit(colour):
    return (box(4, 8, 12, 9.6, 0.6), colour)


def p_blood():
    return union(union(poly([(5, 2), (3, 6), (7, 6)]), circle(5, 6.5, 2)),
                 union(poly([(11, 6), (9, 10), (13, 10)]), circle(11, 10.5, 2)),
                 union(poly([(5.5, 10.5), (4.2, 13), (6.8, 13)]), circle(5.5, 13.3, 1.4)))


def p_cover():
    return union(circle(5, 7, 3.5), circle(10, 5.5, 4), circle(12, 9.5, 3), circle(7, 10.5, 3.2),
                 box(7.3, 11, 8.7, 15))


def p_bird(x, y, k=1.0):
    return moved(union(ellipse(8, 9, 4, 2.6), circle(11.5, 6.8, 1.9), poly([(4.5, 8.5), (1.8, 7), (2.2, 10)]),
                       poly([(13, 6.5), (14.8, 7.3), (13, 7.8)])), x, y, k)


def p_covey():
    return union(p_bird(-3.5, -3.5, 0.55), p_bird(2.5, -1.5, 0.55), p_bird(-2, 3.5, 0.55))


def p_acorn():
    return union(ellipse(8, 10, 3.8, 4.5), sub(ellipse(8, 6, 5, 3), box(0, 6.7, 16, 16)), seg(8, 3, 9, 1.2, 0.9))


def p_acorn_cap_line(colour):
    return (seg(3.3, 6.9, 12.7, 6.9, 0.6), colour)


def p_fox():
    return union(ellipse(8.5, 9.5, 4.3, 2.6), poly([(2, 5.5), (4, 2.5), (5, 5), (6, 2.5), (7.2, 6), (5, 9)]),
                 poly([(12, 9), (15.5, 6), (15, 11)]), seg(6, 11, 5.5, 14.5, 1), seg(11, 11, 11.5, 14.5, 1),
                 poly([(2, 5.5), (0.5, 7.5), (3, 8)]))


def p_cabin():
    return union(poly([(1, 7.5), (8, 2), (15, 7.5)]), box(2.5, 7, 13.5, 14.5, 0.3))


def p_cabin_logs(colour):
    return (union(seg(2.5, 9.5, 13.5, 9.5, 0.6), seg(2.5, 12, 13.5, 12, 0.6), box(6.8, 10.5, 9.2, 14.5)), colour)


def p_rabbit():
    return union(ellipse(9, 10.5, 4.5, 3.3), circle(5, 8, 2.3), ellipse(3.8, 3.5, 0.9, 3), ellipse(5.8, 3.5, 0.9, 3),
                 circle(13.6, 9.5, 1.2), ellipse(10, 14, 2.5, 0.8))


def p_paw(x, y, k):
    return moved(union(ellipse(8, 10, 3.2, 2.6), circle(4.5, 6.5, 1.4), circle(7, 4.8, 1.4), circle(9.5, 4.8, 1.4),
                       circle(12, 6.5, 1.4)), x, y, k)


def p_tracks():
    return union(p_paw(-3, 2.5, 0.6), p_paw(3, -3, 0.6))


def p_treed_animal(colour):
    return (union(ellipse(8, 6.8, 2.2, 1.4), circle(10, 6.2, 1.0)), colour)


def p_tree_stand():
    return union(box(8.5, 1, 10.5, 15), box(3, 5, 10, 6.5, 0.3), seg(4, 6.5, 4, 15, 0.9), seg(7, 6.5, 7, 15, 0.9),
                 seg(4, 9, 7, 9, 0.7), seg(4, 11.5, 7, 11.5, 0.7), seg(4, 14, 7, 14, 0.7), box(3.5, 3, 7.5, 5, 0.4))


def p_pheasant():
    return union(ellipse(7, 9, 4, 2.8), circle(10.5, 6, 1.6), poly([(3.5, 8), (0.5, 5), (1, 7.5), (0.5, 11), (4,
                 10.5)]),
                 seg(7, 11.5, 6.5, 14.5, 0.8), seg(8.5, 11.5, 9, 14.5, 0.8), poly([(11.8, 5.8), (14, 6.6), (11.8,
                                                                                  7.2)]))


def p_duck():
    return union(ellipse(7.5, 10, 5, 3), circle(11, 5.5, 2.2), poly([(12.8, 5), (15.3, 6), (12.8, 6.8)]),
                 poly([(2.5, 10), (1, 7.5), (4, 8.5)]),
                 line([(1, 14.5), (3.5, 13.7), (6, 14.5), (8.5, 13.7), (11, 14.5), (13.5, 13.7), (15, 14.3)], 0.8))


def dog_shape(pose):
    """A dog in one of the hunting dogs' poses, in white."""
    head = circle(12.5, 5.5, 1.9)
    snout = poly([(13.5, 4.8), (15.5, 5.6), (13.8, 7)])
    ear = ellipse(11.5, 6.2, 0.9, 1.6)
    if pose == "running":
        body = turned(ellipse(8, 8.5, 5, 2.2), -8)
        legs = union(seg(4, 9, 1, 12, 1.1), seg(5, 9.5, 3.5, 13.5, 1.1), seg(11, 9, 14, 12, 1.1), seg(10.5, 9, 12,
                     13.5, 1.1))
        tail = seg(3.5, 7.5, 1, 5.5, 0.8)
        return union(body, legs, tail, head, snout, ear)
    if pose == "pointing":
        body = ellipse(8, 8.5, 4.8, 2.0)
        legs = union(seg(4.5, 9.5, 4, 14, 1.1), seg(6, 9.5, 6, 14, 1.1), seg(10.5, 9.5, 11, 14, 1.1),
                     seg(11.5, 8.5, 13.5, 10, 1.0))
        tail = seg(3.5, 7.5, 0.8, 6.5, 0.9)
        return union(body, legs, tail, moved(union(head, snout, ear), 0.5, 1.0), seg(12.5, 7, 12.8, 7.5, 1.2))
    if pose == "treed":
        body = turned(ellipse(7, 9.5, 4.5, 2.0), -40, 7, 9.5)
        legs = union(seg(5, 12, 4.5, 15, 1.1), seg(6.5, 12.5, 6.5, 15, 1.1), seg(9.5, 7, 11.5, 5.5, 1.0))
        tree = union(box(13, 0.5, 15, 15.5))
        return union(body, legs, tree, moved(union(head, snout, ear), -3.5, -2.5), seg(3, 12, 1, 10, 0.8))
    if pose == "sitting":
        body = turned(ellipse(8, 9.5, 2.8, 4.2), 20, 8, 9.5)
        legs = union(seg(9.5, 9, 10, 14.5, 1.1), seg(5, 14, 9, 14, 1.4))
        return union(body, legs, moved(union(head, snout, ear), -1.5, -1.5), seg(5.5, 13.5, 2.5, 12.5, 0.8))
    # unknown: the dog standing with a question mark
    body = ellipse(6.5, 9.5, 4, 1.8)
    legs = union(seg(4, 10.5, 4, 14.5, 1.1), seg(9, 10.5, 9, 14.5, 1.1))
    q = union(arc(13, 3.5, 1.8, 1.1, -70, 170), seg(12.8, 5.3, 12.8, 6.8, 1.1), circle(12.8, 8.8, 0.7))
    return union(body, legs, moved(union(head, snout, ear), -3, 2.5), seg(2.8, 8.8, 1.2, 7.2, 0.8), q)


# ---- the stroked glyphs of the lettered and numbered markers (box 0..1 wide, 0..1.4 high) ----

def _arcpts(cx, cy, rx, ry, a0, a1, n=10):
    return [(cx + rx * math.sin(math.radians(a0 + (a1 - a0) * i / n)),
             cy - ry * math.cos(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


GLYPHS = {
    "A": [[(0, 1.4), (0.5, 0), (1, 1.4)], [(0.2, 0.92), (0.8, 0.92)]],
    "B": [[(0.1, 1.4), (0.1, 0), (0.55, 0)] + _arcpts(0.55, 0.33, 0.33, 0.33, 0, 180, 6) + [(0.1, 0.66), (0.58, 0.66)]
          + _arcpts(0.58, 1.03, 0.37, 0.37, 0, 180, 6) + [(0.1, 1.4)]],
    "C": [_arcpts(0.55, 0.7, 0.5, 0.7, 45, -225, 14)],
    "D": [[(0.1, 0), (0.1, 1.4), (0.4, 1.4)] + _arcpts(0.4, 0.7, 0.55, 0.7, 180, 0, 12) + [(0.1, 0)]],
    "0": [_arcpts(0.5, 0.7, 0.48, 0.7, 0, 360, 20)],
    "1": [[(0.2, 0.3), (0.6, 0), (0.6, 1.4)]],
    "2": [_arcpts(0.5, 0.42, 0.45, 0.4, -80, 120, 8) + [(0.05, 1.4), (1, 1.4)]],
    "3": [_arcpts(0.48, 0.36, 0.42, 0.34, -70, 180, 8)[:-1] + [(0.4, 0.7)] + _arcpts(0.48, 1.03, 0.45, 0.37, 0, 230,
          9)],
    "4": [[(0.72, 1.4), (0.72, 0), (0, 1.0), (1, 1.0)]],
    "5": [[(0.9, 0), (0.18, 0), (0.1, 0.62)] + _arcpts(0.48, 0.96, 0.46, 0.44, -55, 235, 10)],
    "6": [[(0.85, 0.12), (0.5, 0), (0.18, 0.25), (0.05, 0.8)] + _arcpts(0.5, 0.98, 0.45, 0.42, 270, 630, 14)],
    "7": [[(0, 0), (1, 0), (0.35, 1.4)]],
    "8": [_arcpts(0.5, 0.36, 0.36, 0.34, 0, 360, 14), _arcpts(0.5, 1.03, 0.44, 0.37, 0, 360, 14)],
    "9": [_arcpts(0.5, 0.42, 0.45, 0.42, 90, 450, 14) + [(0.95, 0.6), (0.82, 1.15), (0.5, 1.4), (0.15, 1.28)]],
}


def glyph(ch, cx, cy, height, w):
    pts_lists = GLYPHS[ch]
    k = height / 1.4
    parts = []
    for pts in pts_lists:
        parts.append(line([(cx + (px - 0.5) * k, cy + (py - 0.7) * k) for px, py in pts], w))
    return union(*parts)


# ---- markers and faces ----

def navaid(top, bottom):
    """A buoy in its colours (the first above, the second below) on a line of water."""
    body = poly([(5, 13), (5.5, 7), (8, 3.5), (10.5, 7), (11, 13)])
    upper = inter(body, box(0, 0, 16, 8.6))
    lower = inter(body, box(0, 8.6, 16, 16))
    layers = [(grow(body, 0.8), darker(top if top != WHITE else (120, 120, 120), 0.55) if top != WHITE else (90, 90,
              96)),
              (upper, top), (lower, bottom), (seg(8, 3.5, 8, 1.5, 0.9), INK),
              (line([(1, 14.6), (3.5, 13.6), (6, 14.6), (8.5, 13.6), (11, 14.6), (13.5, 13.6), (15, 14.4)], 1.1),
               (36, 110, 200))]
    return layers


def mooring_buoy():
    """A round white buoy with its ring, floating."""
    ball = circle(8, 8.5, 4.6)
    return [(ring(8, 3, 1.4, 1.0), INK), (grow(ball, 0.8), (90, 90, 96)), (ball, WHITE),
            (inter(ball, box(0, 8.2, 16, 9.6)), RED),
            (line([(1, 14.6), (3.5, 13.6), (6, 14.6), (8.5, 13.6), (11, 14.6), (13.5, 13.6), (15, 14.4)], 1.1),
             (36, 110, 200))]


def flag(colour):
    cloth = poly([(4.6, 2), (14, 2.6), (12.5, 5.5), (14, 8.8), (4.6, 8.8)])
    return [(seg(3.8, 1.5, 3.8, 15, 1.9), INK), (seg(3.8, 1.5, 3.8, 15, 0.9), (160, 160, 164))] + thing(cloth, colour)


def pin(colour):
    head = union(circle(8, 5.5, 4.3), poly([(4.2, 7.5), (11.8, 7.5), (8, 14.5)]))
    return thing(head, colour) + [(circle(8, 5.5, 1.6), WHITE)]


def block(colour):
    top = poly([(8, 2), (14, 5), (8, 8), (2, 5)])
    left = poly([(2, 5), (8, 8), (8, 14.5), (2, 11.5)])
    right = poly([(8, 8), (14, 5), (14, 11.5), (8, 14.5)])
    whole = union(top, left, right)
    return [(grow(whole, 0.7), darker(colour, 0.45)), (top, tuple(min(255, int(v * 1.25 + 30)) for v in colour)),
            (left, colour), (right, darker(colour, 0.75))]


SHAPES = {
    "diamond": poly([(8, 1.2), (14.8, 8), (8, 14.8), (1.2, 8)]),
    "square": box(2, 2, 14, 14, 0.6),
    "circle": circle(8, 8, 6.4),
    "oval": ellipse(8, 8, 6.8, 4.6),
    "rectangle": box(1.3, 4, 14.7, 12, 0.6),
    "triangle": poly([(8, 1.8), (14.8, 14), (1.2, 14)]),
}


def shape(kind, colour):
    return thing(SHAPES[kind], colour)


def numbered(ch, colour):
    return [(circle(8, 8, 7.5), darker(colour)), (circle(8, 8, 6.7), colour), (glyph(ch, 8, 8, 8.6, 1.5), WHITE)]


def diver_flag(alpha):
    if alpha:
        # The blue and white swallow-tailed flag.
        cloth = poly([(3.5, 3), (14.5, 3), (11.5, 7.5), (14.5, 12), (3.5, 12)])
        return [(seg(2.8, 1.5, 2.8, 15, 1.2), INK), (grow(cloth, 0.7), (20, 40, 100)), (cloth, (30, 70, 170)),
                (inter(cloth, box(0, 0, 8, 16)), WHITE)]
    cloth = box(2, 3, 14.5, 12.5, 0.4)
    return [(seg(1.8, 1.5, 1.8, 15, 1.2), INK), (grow(cloth, 0.7), (120, 20, 20)), (cloth, (220, 30, 30)),
            (inter(cloth, seg(2, 3, 14.5, 12.5, 2.4)), WHITE)]


def face(skin=SKIN, eyes=INK, mouth=True):
    return [(circle(8, 8.5, 6.3), darker(skin, 0.6)), (circle(8, 8.5, 5.6), skin),
            (union(circle(6, 8, 0.8), circle(10, 8, 0.8)), eyes)] + (
        [(arc(8, 9.5, 2.6, 0.9, 120, 240), (150, 60, 50))] if mouth else [])


def contact(kind):
    if kind == "afro":
        return [(circle(8, 7, 7.6), DARK_HAIR)] + face(skin=(170, 116, 80))
    if kind == "alien":
        head = union(ellipse(8, 8.5, 5.6, 6.2))
        return [(seg(5, 3, 3, 0.8, 0.8), (60, 140, 60)), (seg(11, 3, 13, 0.8, 0.8), (60, 140, 60)),
                (grow(head, 0.7), (40, 100, 40)), (head, (120, 210, 110)),
                (turned(ellipse(5.7, 8, 1.8, 1.1), -30, 5.7, 8), BLACK), (turned(ellipse(10.3, 8, 1.8, 1.1), 30,
                                                                          10.3, 8), BLACK),
                (seg(7, 12, 9, 12, 0.7), BLACK)]
    if kind == "ballcap":
        return face() + [(sub(circle(8, 7.5, 6), box(0, 6, 16, 16)), (40, 90, 200)), (box(7, 4.8, 15, 6.4, 0.7), (30,
                         70, 170))]
    if kind == "bigears":
        return [(circle(2, 8.5, 2.4), darker(SKIN, 0.6)), (circle(14, 8.5, 2.4), darker(SKIN, 0.6)),
                (circle(2, 8.5, 1.7), SKIN), (circle(14, 8.5, 1.7), SKIN)] + face()
    if kind == "biker":
        return face() + [(sub(circle(8, 8, 6.5), box(0, 6.5, 16, 16)), (50, 50, 56)),
                         (union(box(3.8, 7, 7.5, 9, 0.6), box(8.5, 7, 12.2, 9, 0.6), seg(7, 7.6, 9, 7.6, 0.6)), BLACK)]
    if kind == "bug":
        body = union(ellipse(8, 10, 3.4, 4.5), circle(8, 4.5, 2.2))
        legs = union(*[seg(8, 8 + i * 2.2, 8 + s * 6.5, 6.5 + i * 3, 0.7) for i in range(3) for s in (-1, 1)])
        return [(legs, INK), (union(seg(7, 3, 5, 0.8, 0.6), seg(9, 3, 11, 0.8, 0.6)), INK), (grow(body, 0.6), (90,
                30, 20)),
                (body, (200, 60, 40)), (seg(8, 6.5, 8, 14.4, 0.6), (90, 30, 20)),
                (union(circle(6.6, 9.5, 0.9), circle(9.4, 11.5, 0.9), circle(6.8, 12.5, 0.8)), BLACK)]
    if kind == "cat":
        head = union(circle(8, 9, 5.6), poly([(2.6, 7.5), (3, 1.8), (7, 4.2)]), poly([(13.4, 7.5), (13, 1.8), (9,
                     4.2)]))
        c = (240, 150, 60)
        return [(grow(head, 0.7), darker(c, 0.5)), (head, c), (union(ellipse(6, 8.5, 0.7, 1.2), ellipse(10, 8.5, 0.7,
                1.2)), BLACK),
                (poly([(7.2, 10.2), (8.8, 10.2), (8, 11.2)]), (200, 80, 90)),
                (union(seg(1, 10.5, 5.5, 11, 0.45), seg(1, 12.5, 5.5, 11.7, 0.45), seg(15, 10.5, 10.5, 11, 0.45),
                       seg(15, 12.5, 10.5, 11.7, 0.45)), INK)]
    if kind == "dog":
        c = (200, 150, 100)
        head = ellipse(8, 8.5, 4.8, 5.5)
        return [(union(ellipse(3, 7.5, 1.8, 3.8), ellipse(13, 7.5, 1.8, 3.8)), (120, 70, 40)), (grow(head, 0.6),
                darker(c, 0.5)),
                (head, c), (union(circle(6.3, 7.3, 0.8), circle(9.7, 7.3, 0.8)), BLACK), (ellipse(8, 11, 1.6, 1.1),
                                                                                          BLACK)]
    if kind == "dreadlocks":
        locks = union(*[seg(8 + dx, 3.5, 8 + dx * 1.25, 14.5, 1.2) for dx in (-5.5, -4, 4, 5.5)])
        return [(sub(circle(8, 7, 6.8), box(0, 8, 16, 16)), DARK_HAIR), (locks, DARK_HAIR)] + face(skin=(150, 100, 70))
    if kind.startswith("female"):
        hair = {"female1": BROWN_HAIR, "female2": (40, 30, 28), "female3": (190, 80, 30)}[kind]
        return [(union(circle(8, 7.5, 6.8), box(1.2, 7.5, 14.8, 15, 1.5)), hair)] + face() + [
            (sub(circle(8, 6.5, 5.8), box(0, 5.8, 16, 16), circle(11.5, 8.8, 4.2)), hair),
            (union(circle(6, 8, 0.8), circle(10, 8, 0.8)), INK), (arc(8, 9.5, 2.6, 0.9, 120, 240), (210, 50, 80))]
    if kind == "goatee":
        return face(mouth=False) + [(sub(ellipse(8, 12.4, 2.4, 2.6), box(5, 9.3, 11, 11.4)), BROWN_HAIR),
                                    (seg(6.7, 11.5, 9.3, 11.5, 0.7), (150, 60, 50))]
    if kind == "kungfu":
        return face() + [(box(1.6, 4.8, 14.4, 6.6, 0.5), RED), (union(seg(14, 5.6, 15.5, 9, 0.9), seg(13.5, 5.6,
                         14.5, 10, 0.9)), RED)]
    if kind == "pig":
        c = (246, 170, 180)
        return [(union(poly([(3, 5), (3.5, 1.5), (6.5, 3.5)]), poly([(13, 5), (12.5, 1.5), (9.5, 3.5)])), darker(c,
                0.8))] + face(
            skin=c, mouth=False) + [(ellipse(8, 10.8, 2.6, 1.8), (230, 120, 140)),
                                    (union(circle(7.1, 10.8, 0.55), circle(8.9, 10.8, 0.55)), (120, 40, 60))]
    if kind == "pirate":
        return face() + [(sub(circle(8, 7.5, 6.6), box(0, 5.6, 16, 16)), RED), (circle(10, 8, 1.6), BLACK),
                         (seg(3, 5.6, 13.5, 9.5, 0.6), BLACK), (union(circle(13.5, 5, 1.1), seg(13.5, 5, 15, 7.5,
                                                                0.8)), RED)]
    if kind == "ranger":
        hat = (150, 110, 60)
        return face() + [(ellipse(8, 5.2, 7.6, 1.5), darker(hat, 0.7)), (union(box(4.5, 1, 11.5, 5, 1.2)), hat),
                         (box(4.5, 3.6, 11.5, 4.5), darker(hat, 0.6))]
    if kind == "smiley":
        return face(skin=YELLOW)
    if kind == "spike":
        spikes = poly([(2, 7), (2.5, 1.5), (5, 4.5), (6.5, 0.5), (8.5, 4), (10.5, 0.5), (11.5, 4.5), (14, 1.5), (14,
                      7)])
        return [(spikes, (230, 60, 120))] + face()
    if kind == "sumo":
        return [(circle(8, 2.6, 2.1), DARK_HAIR), (circle(8, 9, 6.9), darker(SKIN, 0.6)), (circle(8, 9, 6.2), SKIN),
                (sub(circle(8, 9, 6.2), box(0, 6, 16, 16)), DARK_HAIR), (union(circle(5.6, 8.8, 0.8), circle(10.4,
                                                                         8.8, 0.8)), INK),
                (arc(8, 10, 2.8, 0.9, 120, 240), (150, 60, 50))]
    if kind == "blonde":
        return [(union(circle(8, 7.5, 6.8), box(1.2, 7.5, 14.8, 15, 1.5)), BLONDE)] + face() + [
            (sub(circle(8, 6.5, 5.8), box(0, 5.8, 16, 16), circle(4.5, 8.8, 4.2)), BLONDE)]
    if kind == "clown":
        return [(union(circle(2.5, 6, 2.6), circle(13.5, 6, 2.6)), (240, 120, 20))] + face(skin=(250, 240, 235),
                                                                                           mouth=False) + [
            (arc(8, 9.2, 3.2, 1.2, 110, 250), RED), (circle(8, 10, 1.4), RED),
            (sub(circle(8, 4, 2.5), box(0, 4, 16, 16)), (60, 160, 220))]
    if kind == "glasses":
        return face() + [(union(ring(5.8, 8, 1.9, 0.8), ring(10.2, 8, 1.9, 0.8), seg(7.7, 8, 8.3, 8, 0.6)), BLACK),
                         (sub(circle(8, 8.5, 5.6), box(0, 5, 16, 16)), BROWN_HAIR)]
    if kind == "panda":
        return [(union(circle(3, 3.8, 2.2), circle(13, 3.8, 2.2)), BLACK), (circle(8, 8.5, 6.4), (70, 70, 76)),
                (circle(8, 8.5, 5.7), WHITE), (union(turned(ellipse(5.6, 8, 1.6, 2.1), 35, 5.6, 8),
                                                     turned(ellipse(10.4, 8, 1.6, 2.1), -35, 10.4, 8)), BLACK),
                (union(circle(5.8, 7.8, 0.5), circle(10.2, 7.8, 0.5)), WHITE), (ellipse(8, 11, 1.2, 0.8), BLACK)]
    raise ValueError(kind)


# ---- every symbol ----

def symbols():
    """The picture of every built-in symbol, by number."""
    S, W, L, N, H, D, A, C = SERVICE, WATER, LEISURE, LAND, HUNT, DANGER, AIR, CACHE
    s = {}
    s[0] = badge(W, p_anchor())
    s[1] = badge(W, p_bell())
    s[2] = shape("diamond", GREEN)
    s[3] = shape("diamond", RED)
    s[4] = diver_flag(False)
    s[5] = diver_flag(True)
    s[6] = badge(S, p_bank_building())
    s[7] = badge(W, p_fish(), (circle(4.8, 7.4, 0.7), W))
    s[8] = badge(S, p_pump(), p_pump_window(S))
    s[9] = badge(W, p_horn())
    s[10] = badge(S, p_house(), p_house_door(S))
    s[11] = badge(S, p_fork_knife())
    s[12] = badge(W, p_lighthouse())
    s[13] = badge(S, p_glass())
    s[14] = [(box(0.5, 0.5, 15.5, 15.5, 3.2), BLACK)] + [(p_skull(), WHITE)]
    s[15] = shape("square", GREEN)
    s[16] = shape("square", RED)
    s[17] = mooring_buoy()
    s[18] = [(circle(8, 8, 6.8), (120, 20, 20)), (circle(8, 8, 6.0), RED), (circle(8, 8, 3.4), WHITE), (circle(8, 8,
             1.8), RED)]
    s[19] = badge(W, p_ship_wreck())
    s[20] = badge(D, p_person_in_water())
    navaids = [(AMBER, AMBER), (BLACK, BLACK), (BLUE, BLUE), (GREEN, GREEN), (GREEN, RED), (GREEN, WHITE),
               (ORANGE, ORANGE), (RED, RED), (RED, GREEN), (RED, WHITE), (VIOLET, VIOLET), (WHITE, WHITE),
               (WHITE, GREEN), (WHITE, RED)]
    for i, (top, bottom) in enumerate(navaids):
        s[21 + i] = navaid(top, bottom)
    s[35] = [(circle(8, 8, 4.6), (90, 90, 96)), (circle(8, 8, 3.8), WHITE)]
    s[36] = badge(W, p_radio_beacon())
    s[37] = badge(W, p_boat_ramp())
    s[38] = badge(L, p_tent())
    s[39] = badge(S, p_restroom())
    s[40] = badge(S, p_shower())
    s[41] = badge(S, p_tap())
    s[42] = badge(S, p_phone())
    s[43] = badge(D, p_cross())
    s[44] = badge(S, p_info())
    s[45] = badge(S, p_letter_p())
    s[46] = badge(N, p_tree())
    s[47] = badge(L, p_picnic())
    s[48] = badge(L, p_camera(), (circle(8, 9, 1.1), WHITE))
    s[49] = badge(L, p_skier())
    s[50] = badge(W, p_swimmer())
    s[51] = badge(N, p_dam())
    s[52] = badge((200, 130, 20), p_fence())
    s[53] = [(poly([(8, 0.8), (15.4, 14.6), (0.6, 14.6)]), (150, 20, 20)), (poly([(8, 2.8), (13.9, 13.7), (2.1,
             13.7)]), YELLOW),
             (moved(p_exclamation(), 0, 1.4, 0.9), BLACK)]
    s[54] = [(circle(8, 8, 7.5), (150, 20, 20)), (circle(8, 8, 6.7), RED), (box(3, 6.6, 13, 9.4, 0.4), WHITE)]
    s[55] = badge(L, p_ball())
    s[56] = badge(S, p_car(), p_car_windows(S))
    s[57] = badge(H, p_reticle())
    s[58] = badge(S, p_bag())
    s[59] = badge(S, p_bed())
    s[60] = badge(N, p_pick_shovel())
    s[61] = badge(L, p_hiker())
    s[62] = badge(S, p_truck())
    s[63] = badge((20, 120, 60), p_exit_arrow())
    s[64] = flag((230, 60, 40))
    s[65] = [(circle(8, 8, 7.2), INK), (circle(8, 8, 6.2), WHITE),
             (union(seg(4.6, 4.6, 11.4, 11.4, 1.6), seg(11.4, 4.6, 4.6, 11.4, 1.6)), INK)]
    s[66] = [(box(4, 1, 12, 15, 1.2), (20, 90, 50)), (box(4.8, 1.8, 11.2, 14.2, 0.8), (40, 140, 80)),
             (seg(6, 4, 10, 4, 1.0), WHITE), (glyph("5", 8, 9.4, 7, 1.5), WHITE)]
    s[67] = [(circle(8, 8, 6.6), (20, 90, 130)), (circle(8, 8, 5.6), (60, 160, 210)), (ring(8, 8, 3, 1.2), WHITE),
             (circle(8, 8, 1.1), WHITE)]
    s[68] = badge(L, p_golf())
    for i, r in enumerate((2.8, 3.8, 4.8)):
        s[69 + i] = [(circle(8, 8, r + 0.9), INK), (circle(8, 8, r), (250, 250, 250)), (circle(8, 8, r * 0.45), INK)]
    s[72] = [(star(8, 8.4, 7.6, 3.3), INK), (star(8, 8.4, 6.4, 2.7), (250, 205, 50)), (circle(8, 8.6, 1.4), INK)]
    s[73] = badge(L, p_ferris_wheel())
    s[74] = badge(L, p_bowling(), p_bowling_holes(L))
    s[75] = badge(S, p_car(), p_car_windows(S), (union(ring(12.6, 3, 1.4, 0.9), seg(11.5, 3.8, 9.5, 5.8, 0.9)), YELLOW))
    s[76] = badge(S, p_wrench())
    s[77] = badge(S, p_burger())
    s[78] = badge(L, p_dumbbell())
    s[79] = badge(L, p_film())
    s[80] = badge(L, p_museum())
    s[81] = badge(S, p_pharmacy(), p_pharmacy_cross(RED))
    s[82] = badge(S, p_pizza(), p_pizza_spots(RED))
    s[83] = badge(S, p_envelope(), p_envelope_flap(S))
    s[84] = badge(L, p_rv(), p_rv_windows(L))
    s[85] = badge(S, p_school())
    s[86] = badge(L, p_stadium())
    s[87] = badge(S, p_department_store(), p_store_door(S))
    s[88] = badge(L, p_elephant(), p_elephant_eye(L))
    s[89] = badge(S, p_convenience(), p_convenience_mark(S))
    s[90] = badge(L, p_masks())
    s[91] = badge(S, p_scales())
    s[92] = badge(S, p_toll_booth(), p_toll_window(S))
    s[93] = badge(N, p_bridge())
    s[94] = badge(S, p_building())
    s[95] = badge(N, p_tombstone())
    s[96] = badge(S, p_church(), p_church_door(S))
    s[97] = badge(S, p_civic())
    s[98] = [(circle(8, 8, 7.5), (120, 20, 20)), (circle(8, 8, 6.7), WHITE), (p_rail_crossing(), RED)]
    s[99] = badge((110, 100, 120), p_ghost())
    s[100] = badge(N, p_levee())
    s[101] = badge((80, 96, 56), p_military())
    s[102] = badge(N, p_derrick())
    s[103] = badge(N, p_tunnel())
    s[104] = badge(L, p_beach())
    s[105] = badge(N, p_trees())
    s[106] = badge(N, p_summit())
    s[107] = badge(A, p_plane())
    s[108] = badge(A, union(box(4, 3, 6, 13), box(10, 3, 12, 13), box(5, 7, 11, 9)), round_badge=True)
    s[109] = badge(A, p_small_plane())
    s[110] = badge(A, p_grass_field())
    s[111] = badge(A, p_tower(True))
    s[112] = badge(A, p_tower(False))
    s[113] = badge(A, p_glider())
    s[114] = badge(A, p_ultralight())
    s[115] = badge(A, p_parachute())
    s[116] = badge(A, p_seaplane())
    s[117] = badge(C, p_chest(), p_chest_band(C))
    s[118] = badge(C, p_chest(), p_chest_band(C), p_check((250, 210, 40)))
    contacts = ["afro", "alien", "ballcap", "bigears", "biker", "bug", "cat", "dog", "dreadlocks", "female1", "female2",
                "female3", "goatee", "kungfu", "pig", "pirate", "ranger", "smiley", "spike", "sumo"]
    for i, kind in enumerate(contacts):
        s[119 + i] = contact(kind)
    s[139] = badge(D, p_hydrant())
    for i, c in enumerate((RED, BLUE, GREEN)):
        s[140 + i] = flag(c)
        s[143 + i] = pin(c)
        s[146 + i] = block(c)
    s[149] = badge(L, p_bike())
    s[150] = badge(W, p_fish(), (circle(4.8, 7.4, 0.7), W), (star(13, 3.2, 2.6, 1.1), YELLOW))
    s[151] = badge(S, p_police(), p_police_star(S))
    s[152] = badge(L, p_ski_lift())
    s[153] = badge(L, p_skate())
    s[154] = badge(S, p_tow_truck())
    s[155] = badge(W, moved(p_anchor(), 0, 0, 0.85), (ring(8, 8, 6, 1.4), RED), (seg(3.8, 3.8, 12.2, 12.2, 1.4), RED))
    s[156] = badge(W, p_beacon())
    s[157] = badge(W, p_lifebuoy(), p_lifebuoy_bands(RED))
    s[158] = badge(W, p_reef())
    s[159] = badge(W, p_weed())
    s[160] = badge(W, p_dropoff())
    s[161] = badge(W, p_dock())
    s[162] = badge(W, p_sailboat())
    s[163] = badge(W, p_hook())
    s[164] = badge(W, p_stump(), p_stump_rings(W))
    colours = (RED, GREEN, BLUE)
    for i, c in enumerate(colours):
        s[165 + i] = shape("circle", c)
        s[169 + i] = shape("oval", c)
        s[172 + i] = shape("rectangle", c)
    s[168] = shape("diamond", BLUE)
    s[175] = shape("square", BLUE)
    for j, ch in enumerate("ABCD0123456789"):
        for i, c in enumerate(colours):
            s[176 + 3 * j + i] = numbered(ch, c)
    s[218] = shape("triangle", BLUE)
    s[219] = shape("triangle", GREEN)
    s[220] = shape("triangle", RED)
    for i, kind in enumerate(("blonde", "clown", "glasses", "panda")):
        s[221 + i] = contact(kind)
    s[225] = badge(C, moved(p_chest(), -2.5, -2.5, 0.62), moved(p_chest(), 2.5, 2.5, 0.62))
    s[226] = badge(C, p_envelope(), p_envelope_flap(C))
    s[227] = badge(C, union(arc(8, 5.5, 3.4, 1.8, -80, 160), seg(8, 9, 8, 10.5, 1.8), circle(8, 13.2, 1.2)))
    s[228] = badge(S, p_books())
    s[229] = badge(S, p_bus(), p_bus_windows(S))
    s[230] = badge(S, p_city_hall())
    s[231] = badge(L, p_grapes())
    s[232] = badge(H, p_atv())
    s[233] = badge(H, p_deer())
    s[234] = badge(H, p_blind(), p_blind_slit(H))
    s[235] = badge(H, (p_blood(), (200, 30, 30)))
    s[236] = badge(H, p_cover())
    s[237] = badge(H, p_covey())
    s[238] = badge(H, p_acorn(), p_acorn_cap_line(H))
    s[239] = badge(H, p_fox())
    s[240] = badge(H, p_cabin(), p_cabin_logs(H))
    s[241] = badge(H, p_rabbit())
    s[242] = badge(H, p_tracks())
    s[243] = badge(H, p_tree(), p_treed_animal(H))
    s[244] = badge(H, p_tree_stand())
    s[245] = badge(H, p_truck())
    s[246] = badge(H, p_pheasant())
    s[247] = badge(H, p_duck())
    s[248] = badge(H, p_drop())
    for i, pose in enumerate(("running", "pointing", "treed", "sitting", "unknown")):
        s[249 + i] = badge((150, 100, 50), dog_shape(pose))
    s[254] = badge(S, p_euro())
    s[255] = badge(S, p_pound())
    s[256] = badge(S, p_yen())
    s[257] = [(circle(8, 8, 7.4), (150, 110, 0))] + [(circle(8, 8, 6.6), YELLOW), p_smile_face(INK, sad=True)]
    s[258] = [(grow(p_heart_star(), 0.8), (160, 110, 0)), (p_heart_star(), (250, 200, 40))]
    s[259] = badge(W, p_ferry(), p_ferry_windows(W))
    s[260] = badge(S, p_funicular(), p_funicular_windows(S))
    s[261] = badge(S, p_train(), p_train_windows(S))
    s[262] = badge(S, moved(p_letter_p(), -2, 0, 0.85), (circle(12, 12, 2.6), YELLOW), (box(11.5, 10.4, 12.5, 13.6), S))
    s[263] = badge(S, moved(p_letter_p(), -2, 0, 0.85), (moved(p_euro(), 3.8, 3.8, 0.45), YELLOW))
    s[264] = badge(S, moved(p_letter_p(), -2, 0, 0.85), (circle(12, 12, 3), YELLOW), (moved(p_euro(), 4, 4, 0.34), S))
    s[265] = badge(S, union(box(4, 2.5, 6.5, 13.5), box(9.5, 2.5, 12, 13.5), box(5, 6.8, 11, 9.2)), (moved(p_euro(),
                   3.8, 3.8, 0.42), YELLOW))
    return s


# ---- drawing ----

def render(layers, size):
    """Paints the layers at size x size pixels; straight RGBA tuples."""
    k = size / 16.0
    px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]
    for sdf, colour in layers:
        for y in range(size):
            cy = (y + 0.5) / k
            for x in range(size):
                cov = 0.5 - sdf((x + 0.5) / k, cy) * k
                if cov <= 0.0:
                    continue
                a = min(1.0, cov)
                p = px[y * size + x]
                out = a + p[3] * (1 - a)
                for c in range(3):
                    p[c] = (colour[c] * a + p[c] * p[3] * (1 - a)) / out
                p[3] = out
    return [(int(round(p[0])), int(round(p[1])), int(round(p[2])), int(round(p[3] * 255))) for p in px]


def direction_image(i):
    arrow = union(poly([(8, 1), (13.6, 7.5), (10, 7.5), (10, 14.5), (6, 14.5), (6, 7.5), (2.4, 7.5)]))
    return [(turned(grow(arrow, 0.6), -360.0 * i / 14), (250, 250, 250)), (turned(arrow, -360.0 * i / 14), (30, 30,
            30))]


def folder_image(i):
    hue = i / 17
    colour = tuple(int(127 + 100 * math.cos(2 * math.pi * (hue + k / 3))) for k in range(3))
    body = union(box(1.5, 2, 7, 5, 0.8), box(1, 3.5, 15, 14, 1.0))
    return [(grow(body, 0.6), darker(colour, 0.55)), (body, colour), (box(1, 5.5, 15, 14, 1.0), tuple(min(255,
            v + 25) for v in colour))]


def gear_template_image():
    teeth = union(*[turned(box(7, 0.8, 9, 4, 0.4), 360.0 * k / 8) for k in range(8)])
    wheel = sub(union(circle(8, 8, 5.2), teeth), circle(8, 8, 2.2))
    return [(wheel, (0, 0, 0))]


def write_png(path, pixels, size):
    rows = []
    for y in range(size):
        row = bytearray(b"\0")
        for x in range(size):
            row += bytes(pixels[y * size + x])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser(prog="make-symbol-images.py", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--size", type=int, default=16, help="the side of the images in pixels (default 16)")
    parser.add_argument("folder", help="the folder to write the images into (made when missing)")
    args = parser.parse_args()
    if not 8 <= args.size <= 256:
        parser.error("--size must lie between 8 and 256")
    os.makedirs(args.folder, exist_ok=True)
    table = symbols()
    missing = [n for n in range(266) if n not in table]
    if missing:
        raise SystemExit("no picture for symbols %s" % missing)
    for n in range(266):
        write_png(os.path.join(args.folder, "wpt_%d.png" % n), render(table[n], args.size), args.size)
    for i in range(14):
        write_png(os.path.join(args.folder, "directions_%d.png" % i), render(direction_image(i), args.size), args.size)
    for i in range(17):
        write_png(os.path.join(args.folder, "folder_%d.png" % i), render(folder_image(i), args.size), args.size)
    write_png(os.path.join(args.folder, "GearTemplate.png"), render(gear_template_image(), args.size), args.size)


if __name__ == "__main__":
    main()
