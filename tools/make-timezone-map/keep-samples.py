#!/usr/bin/env python3
"""Keeps the places of the border export step that the oracle test of the shipped map reads:
every interior place, and every 8th border place (with the border source's own zone)."""
import argparse
import os


def main():
    parser = argparse.ArgumentParser(
        description="Copy the oracle test's places from the border export's output folder: every "
        "interior place and every 8th border place.")
    parser.add_argument("source", help="the export step's output folder (interior.txt, border.txt, source.txt)")
    parser.add_argument("target", help="the folder the oracle test reads (tests/data/tmaptz)")
    args = parser.parse_args()
    os.makedirs(args.target, exist_ok=True)
    with open(os.path.join(args.source, "interior.txt")) as f, \
            open(os.path.join(args.target, "interior.txt"), "w") as out:
        out.write(f.read())
    with open(os.path.join(args.source, "border.txt")) as f, \
            open(os.path.join(args.target, "border.txt"), "w") as out:
        for i, line in enumerate(f):
            if i % 8 == 0:
                out.write(line)
    with open(os.path.join(args.source, "source.txt")) as f, \
            open(os.path.join(args.target, "source.txt"), "w") as out:
        out.write(f.read())


if __name__ == "__main__":
    main()
