#!/usr/bin/env python3
"""Writes a tiny TrueType font (a square for 'A', a composite for 'B', kerning in both
the old pair table and a positioning table) as a fuzzing seed: small enough for the
fuzzer to reach every table. Usage: seed_font.py OUT.ttf"""
import struct
import sys


def table_checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def square():
    # One contour of four on-curve points, short x/y vectors where they fit.
    header = struct.pack(">hhhhh", 1, 100, 0, 900, 800)
    ends = struct.pack(">H", 3) + struct.pack(">H", 0)  # end point, no instructions
    flags = bytes([0x01, 0x01, 0x01, 0x01])
    xs = struct.pack(">hhhh", 100, 800, 0, -800)
    ys = struct.pack(">hhhh", 0, 0, 800, 0)
    return header + ends + flags + xs + ys


def composite():
    header = struct.pack(">hhhhh", -1, 100, 0, 900, 800)
    # ARGS_ARE_XY_VALUES | ARG_1_AND_2_ARE_WORDS, glyph 1, offset (50, 0).
    return header + struct.pack(">HHhh", 0x0003, 1, 50, 0)


def main(out):
    glyphs = [b"", square(), composite()]
    glyf, loca = b"", []
    for g in glyphs:
        loca.append(len(glyf))
        glyf += g + b"\0" * (-len(g) % 2)
    loca.append(len(glyf))
    tables = {
        b"head": struct.pack(">IIIIHHQQhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000, 0, 0,
                             0, 0, 1000, 1000, 0, 8, 2, 1, 0),
        b"hhea": struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 1000, 0, 0, 1000, 1, 0, 0,
                             0, 0, 0, 0, 0, 3),
        b"maxp": struct.pack(">IH", 0x00005000, 3),
        b"hmtx": struct.pack(">HhHhHh", 500, 0, 1000, 100, 1000, 100),
        b"loca": b"".join(struct.pack(">I", o) for o in loca),
        b"glyf": glyf,
        # Format 4: 'A'..'B' -> glyphs 1..2, and the closing 0xFFFF segment.
        b"cmap": struct.pack(">HHHHI", 0, 1, 3, 1, 12)
        + struct.pack(">HHHHHHH", 4, 32, 0, 4, 4, 1, 0)
        + struct.pack(">HH", 0x42, 0xFFFF) + b"\0\0" + struct.pack(">HH", 0x41, 0xFFFF)
        + struct.pack(">hh", 1 - 0x41, 1) + struct.pack(">HH", 0, 0),
        b"kern": struct.pack(">HHHHHHHHH", 0, 1, 0, 20, 0x0001, 1, 6, 0, 0) + struct.pack(">HHh", 1, 2, -50),
        # One pair lookup of format 1: glyph 1 followed by glyph 2 moves by -40.
        b"GPOS": struct.pack(">HHHHH", 1, 0, 0, 0, 10) + struct.pack(">HH", 1, 4)
        + struct.pack(">HHHH", 2, 0, 1, 8) + struct.pack(">HHHHHH", 1, 12, 4, 0, 1, 18)
        + struct.pack(">HHH", 1, 1, 1) + struct.pack(">HHh", 1, 2, -40),
    }
    tags = sorted(tables)
    offset = 12 + 16 * len(tags)
    directory, body = b"", b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag, table_checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    header = struct.pack(">IHHHH", 0x00010000, len(tags), 128, 3, len(tags) * 16 - 128)
    with open(out, "wb") as f:
        f.write(header + directory + body)


if __name__ == "__main__":
    main(sys.argv[1])
