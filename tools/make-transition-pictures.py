#!/usr/bin/python3
"""Draws the pictures of the transitions panel's six kinds as PNG files, 96 by 72 pixels:
two small frames, the clip that ends (grey) and the clip that begins (teal), shown at the
middle of the transition.

  Controls_EditVideo_Trans_None        a hard cut: the two frames side by side, a white seam
  Controls_EditVideo_Trans_SlideLeft   the new frame slides in from the right, arrow to the left
  Controls_EditVideo_Trans_SlideRight  from the left, arrow to the right
  Controls_EditVideo_Trans_SlideUp     from below, arrow up
  Controls_EditVideo_Trans_SlideDown   from above, arrow down
  Controls_EditVideo_Trans_CrossFade   the old frame fading into the new one, left to right

Usage: make-transition-pictures.py <folder>   writes the six pictures into the folder
"""
import argparse
import importlib.util
import os

W, H = 96, 72
SS = 4  # samples per pixel side
FRAME = (8.0, 10.0, 88.0, 62.0)  # left, top, right, bottom of the picture's frame
OLD = (96, 96, 96)
NEW = (20, 158, 153)
WHITE = (255, 255, 255)
OUTLINE = (40, 40, 40)


def in_frame(x, y):
    l, t, r, b = FRAME
    return l <= x < r and t <= y < b


def arrow(x, y, direction):
    """Inside a white arrow through the frame's centre pointing in `direction` (dx, dy)."""
    cx, cy = (FRAME[0] + FRAME[2]) / 2, (FRAME[1] + FRAME[3]) / 2
    dx, dy = direction
    # Coordinates along (u) and across (v) the arrow.
    u = (x - cx) * dx + (y - cy) * dy
    v = -(x - cx) * dy + (y - cy) * dx
    if -14 <= u <= 2 and abs(v) <= 3:
        return True  # the shaft
    if 2 <= u <= 13 and abs(v) <= (13 - u) * 0.9:
        return True  # the head
    return False


def colour(kind, x, y):
    l, t, r, b = FRAME
    if not in_frame(x, y):
        return None
    edge = min(x - l, r - x, y - t, b - y)
    if edge < 1.5:
        return OUTLINE
    mx, my = (l + r) / 2, (t + b) / 2
    if kind == "None":
        if abs(x - mx) < 1.0:
            return WHITE
        return OLD if x < mx else NEW
    if kind == "CrossFade":
        f = (x - l) / (r - l)
        return tuple(round(o + (n - o) * f) for o, n in zip(OLD, NEW))
    directions = {"SlideLeft": (-1, 0), "SlideRight": (1, 0), "SlideUp": (0, -1), "SlideDown": (0, 1)}
    d = directions[kind]
    if arrow(x, y, d):
        return WHITE
    # Half of the new frame has come in, from the side the arrow points away from.
    if d == (-1, 0):
        new = x >= mx
    elif d == (1, 0):
        new = x < mx
    elif d == (0, -1):
        new = y >= my
    else:
        new = y < my
    return NEW if new else OLD


def pixel(kind, px, py):
    r = g = b = a = 0
    for sy in range(SS):
        for sx in range(SS):
            c = colour(kind, px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
            if c is None:
                continue
            r += c[0]
            g += c[1]
            b += c[2]
            a += 1
    if a == 0:
        return (0, 0, 0, 0)
    return (round(r / a), round(g / a), round(b / a), round(255 * a / (SS * SS)))


def load_png_writer():
    """The PNG writer of make-vimeo-finish-picture.py (8-bit RGBA rows), sized for these pictures."""
    here = os.path.dirname(os.path.abspath(__file__))
    spec = importlib.util.spec_from_file_location("vimeo_picture", os.path.join(here, "make-vimeo-finish-picture.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    module.W, module.H = W, H
    return module.png


def main():
    parser = argparse.ArgumentParser(prog="make-transition-pictures.py", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", help="the folder to write the pictures into (made when missing)")
    folder = parser.parse_args().folder
    os.makedirs(folder, exist_ok=True)
    png = load_png_writer()
    for kind in ("None", "SlideLeft", "SlideRight", "SlideUp", "SlideDown", "CrossFade"):
        rows = [[v for x in range(W) for v in pixel(kind, x, y)] for y in range(H)]
        png(os.path.join(folder, "Controls_EditVideo_Trans_%s.png" % kind), rows)


if __name__ == "__main__":
    main()
