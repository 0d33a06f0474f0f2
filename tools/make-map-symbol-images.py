#!/usr/bin/python3
"""Draws the map's point symbols and road shields as placeholder PNG files:

  Points/0.png ... Points/163.png        the fixed point symbols 0 to 163
  Points/noaa/1.png ... Points/noaa/129.png  the fixed point symbols 164 to 292
  Shields/0.png ... Shields/8.png        the road shields

Every symbol is 16 by 16 pixels without anti-aliasing. The symbols that the map recolours
for the real light, buoy or danger carry the placeholder colours exactly:

  buoys    body FFFF00 (upper left), 00FFFF (upper right), FF0000 (lower left),
           00FF00 (lower right); light FF00FF, its outline 0000FF, its spark 800000
  lights   light FF00FF, outline 0000FF, spark 800000
  dangers  outline 0000FF, inner dots 00FF00, cross FF0000

All other symbols are a disc in a colour of their own (never a placeholder colour) with a
dark ring, so that each index can be told apart. Shields are 24 by 16 badges in nine colours.

Usage: make-map-symbol-images.py <resources folder>
Only the standard library is used; run it with /usr/bin/python3.
"""
import argparse
import os
import struct
import zlib

SIZE = 16
STATIC_COUNT = 293
POINT_COUNT = 164

# The symbol indexes the map recolours (its buoy, light and isolated-danger tables).
LIGHTS = {272}
BUOYS = {92, 97, 152, 160, 273, 274, 275, 276, 277, 278, 279, 291}
DANGERS = {102, 103, 104, 105, 107, 112, 122, 129, 130, 131, 132, 133, 136}

PLACEHOLDERS = {0xFFFF00, 0x00FFFF, 0xFF0000, 0x00FF00, 0xFF00FF, 0x0000FF, 0x800000}

CLEAR = (0, 0, 0, 0)


def rgba(rgb, alpha=255):
    return ((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha)


def write_png(path, pixels, width, height):
    rows = []
    for y in range(height):
        row = bytearray(b"\0")
        for x in range(width):
            row += bytes(pixels[y * width + x])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def inside_disc(x, y, cx, cy, r):
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r


def draw_light(pixels, cx, cy):
    for y in range(SIZE):
        for x in range(SIZE):
            if inside_disc(x, y, cx, cy, 3.0):
                pixels[y * SIZE + x] = rgba(0xFF00FF)
            elif inside_disc(x, y, cx, cy, 4.0):
                pixels[y * SIZE + x] = rgba(0x0000FF)
    pixels[int(cy - 1) * SIZE + int(cx - 1)] = rgba(0x800000)


def buoy(_index):
    pixels = [CLEAR] * (SIZE * SIZE)
    for y in range(7, 15):
        half = 2 + (y - 7) // 2
        for x in range(8 - half, 8 + half):
            upper = y < 11
            left = x < 8
            colour = (0xFFFF00 if left else 0x00FFFF) if upper else (0xFF0000 if left else 0x00FF00)
            pixels[y * SIZE + x] = rgba(colour)
    for x in range(3, 13):
        pixels[15 * SIZE + x] = rgba(0x202020)
    draw_light(pixels, 8.0, 4.0)
    return pixels


def light(_index):
    pixels = [CLEAR] * (SIZE * SIZE)
    for y in range(9, 16):
        pixels[y * SIZE + 7] = rgba(0x202020)
        pixels[y * SIZE + 8] = rgba(0x202020)
    draw_light(pixels, 8.0, 5.5)
    return pixels


def danger(_index):
    pixels = [CLEAR] * (SIZE * SIZE)
    for y in range(SIZE):
        for x in range(SIZE):
            if inside_disc(x, y, 8, 8, 7.5) and not inside_disc(x, y, 8, 8, 6.0):
                pixels[y * SIZE + x] = rgba(0x0000FF)
            elif inside_disc(x, y, 8, 8, 6.0) and (x + y) % 4 == 0:
                pixels[y * SIZE + x] = rgba(0x00FF00)
    for i in range(4, 12):
        pixels[i * SIZE + i] = rgba(0xFF0000)
        pixels[i * SIZE + (15 - i)] = rgba(0xFF0000)
    return pixels


def plain_colour(index):
    """A colour of the index's own, its channels kept between 0x30 and 0xD0 so that it is
    never one of the placeholder colours."""
    r = 0x30 + (index * 53) % 0xA0
    g = 0x30 + (index * 97) % 0xA0
    b = 0x30 + (index * 29) % 0xA0
    colour = (r << 16) | (g << 8) | b
    assert colour not in PLACEHOLDERS
    return colour


def plain(index):
    pixels = [CLEAR] * (SIZE * SIZE)
    fill = rgba(plain_colour(index))
    for y in range(SIZE):
        for x in range(SIZE):
            if inside_disc(x, y, 8, 8, 5.5):
                pixels[y * SIZE + x] = fill
            elif inside_disc(x, y, 8, 8, 7.0):
                pixels[y * SIZE + x] = rgba(0x303030)
    return pixels


def symbol(index):
    if index in BUOYS:
        return buoy(index)
    if index in LIGHTS:
        return light(index)
    if index in DANGERS:
        return danger(index)
    return plain(index)


SHIELD_COLOURS = [0x2050A0, 0xB03030, 0x30A050, 0xD0A020, 0x606060, 0x7040A0, 0x20A0A0, 0xC06020, 0x404040]


def shield(number):
    width, height = 24, 16
    pixels = [CLEAR] * (width * height)
    fill = rgba(SHIELD_COLOURS[number])
    for y in range(height):
        for x in range(width):
            edge = x in (0, width - 1) or y in (0, height - 1)
            corner = (x in (0, width - 1)) and (y in (0, height - 1))
            if corner:
                continue
            pixels[y * width + x] = rgba(0xFFFFFF) if edge else fill
    return pixels, width, height


def main():
    parser = argparse.ArgumentParser(prog="make-map-symbol-images.py", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", help="the resources folder to write Points/ and Shields/ into")
    args = parser.parse_args()
    points = os.path.join(args.folder, "Points")
    noaa = os.path.join(points, "noaa")
    shields = os.path.join(args.folder, "Shields")
    for folder in (points, noaa, shields):
        os.makedirs(folder, exist_ok=True)
    for index in range(STATIC_COUNT):
        if index < POINT_COUNT:
            path = os.path.join(points, "%d.png" % index)
        else:
            path = os.path.join(noaa, "%d.png" % (index - POINT_COUNT + 1))
        write_png(path, symbol(index), SIZE, SIZE)
    for number in range(9):
        pixels, width, height = shield(number)
        write_png(os.path.join(shields, "%d.png" % number), pixels, width, height)


if __name__ == "__main__":
    main()
