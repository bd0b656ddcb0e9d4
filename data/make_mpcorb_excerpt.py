#!/usr/bin/env python3
"""Builds MPCORB_excerpt.DAT and MPCORB_header.txt of this folder from a folder of MPC catalogue copies.

Usage: make_mpcorb_excerpt.py CATALOGUE_FOLDER [LINES]

The folder must hold MPCORB_header.txt (the MPC's header of MPCORB.DAT) and MPCORB_excerpt.DAT (the
numbered minor planets in the MPC's one-line format). The excerpt written here is the header followed
by the first LINES data lines (default 2500), unchanged, as a real MPCORB.DAT begins.
"""
import pathlib
import sys


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    source = pathlib.Path(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) == 3 else 2500
    here = pathlib.Path(__file__).resolve().parent
    header = (source / "MPCORB_header.txt").read_bytes()
    lines = (source / "MPCORB_excerpt.DAT").read_bytes().splitlines(keepends=True)[:count]
    for n, line in enumerate(lines, 1):
        if len(line.rstrip(b"\n")) != 202:
            sys.exit(f"line {n} is not a 202-column MPCORB line")
    (here / "MPCORB_header.txt").write_bytes(header)
    (here / "MPCORB_excerpt.DAT").write_bytes(header + b"".join(lines))


if __name__ == "__main__":
    main()
