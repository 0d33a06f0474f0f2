#!/usr/bin/python3
"""Draws the picture of the Facebook upload page's finish stage as a PNG file: a white
lower-case "f" 58 by 58 pixels on a transparent ground, anti-aliased. The PNG writer is
the one of make-vimeo-finish-picture.py.

Usage: make-facebook-finish-picture.py <folder>   writes FB-f-Logo__white_58.png
"""
import argparse
import importlib.util
import math
import os

SIZE = 58
SS = 4  # samples per pixel side


def load_png_writer():
    here = os.path.dirname(os.path.abspath(__file__))
    spec = importlib.util.spec_from_file_location("vimeo_picture", os.path.join(here, "make-vimeo-finish-picture.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    module.W = module.H = SIZE
    return module.png


def in_f(x, y):
    # The stem, the bar across it, and the hook at the top bending to the right.
    if 22 <= x <= 31 and 20 <= y <= 58:
        return True
    if 14 <= x <= 40 and 26 <= y <= 33:
        return True
    cx, cy, r_out, r_in = 38.0, 20.0, 16.0, 7.0
    d = math.hypot(x - cx, y - cy)
    if r_in <= d <= r_out and y <= cy and x <= cx + 4:
        return True
    return False


def main():
    parser = argparse.ArgumentParser(prog="make-facebook-finish-picture.py", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", help="the folder to write the picture into (made when missing)")
    folder = parser.parse_args().folder
    os.makedirs(folder, exist_ok=True)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            hits = sum(1 for sy in range(SS) for sx in range(SS) if in_f(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS))
            row += [255, 255, 255, round(255 * hits / (SS * SS))]
        rows.append(row)
    load_png_writer()(os.path.join(folder, "FB-f-Logo__white_58.png"), rows)


if __name__ == "__main__":
    main()
