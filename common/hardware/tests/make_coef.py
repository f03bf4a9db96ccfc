#!/usr/bin/env python3
"""Coefficient files written from their layouts alone (struct, zlib), for the
map readers and writers to match byte for byte."""
import os
import struct
import sys
import zlib

out = sys.argv[1]
os.makedirs(out, exist_ok=True)

SIG_COLOUR = bytes.fromhex("57DCC0FA4EC26A478AD5FEC5D278319F")
SIG_CHROMA = bytes.fromhex("20BACA2DED0BB944A4C1C9D01916812C")
SIG_3F = bytes.fromhex("F05FD4A2CF9E934F8F8ACDD11E52CA32")
SIG_3B = bytes.fromhex("CC885702E646C14994E18232D615FAA2")
SIG_9F = bytes.fromhex("A700F3CE46C71E48B3D25EDD63314661")

W, H = 5, 3


def colour(x, y):
    # Binary fractions: exact as floats and in six decimals.
    return ((x + 1) / 8.0, (y + 1) / 4.0, 0.5)


def chroma(x, y):
    return [(k + 1) / 16.0 + x / 64.0 + y / 128.0 for k in range(9)]


def pixels():
    for y in range(H):
        for x in range(W):
            yield x, y


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


head = lambda sig, version: sig + struct.pack("<iHH", version, W, H)

floats3 = b"".join(struct.pack("<3f", *colour(x, y)) for x, y in pixels())
bytes3 = b"".join(bytes([x * 40, y * 60, 255 - x]) for x, y in pixels())
floats9 = b"".join(struct.pack("<9f", *chroma(x, y)) for x, y in pixels())
bytes4 = b"".join(bytes([255 - x, y * 100, x * 50, 0]) for x, y in pixels())

write("colour2.ccc", head(SIG_COLOUR, 2) + floats3)
write("colour1.ccc", head(SIG_COLOUR, 1) + bytes4)
write("chroma.chcc", head(SIG_CHROMA, 1) + floats9)
write("lumi.3fCoef", head(SIG_3F, 1) + zlib.compress(floats3))
write("lumi.3BCoef", head(SIG_3B, 1) + zlib.compress(bytes3))
write("chroma.9fCoef", head(SIG_9F, 1) + zlib.compress(floats9))

lines = ["[Zk4COEF20]", "width=%d" % W, "height=%d" % H]
for x, y in pixels():
    r, g, b = colour(x, y)
    lines.append("%5d, %5d, %1.6f, %1.6f, %1.6f, %1.6f, %1.6f, %1.6f, %1.6f, %1.6f, %1.6f"
                 % (x, y, r, 0, 0, 0, g, 0, 0, 0, b))
write("colour.ccCoef", ("\r\n".join(lines) + "\r\n").encode())

lines = ["[Zk4COEF20]", "width=%d" % W, "height=%d" % H]
for x, y in pixels():
    # Triples below the normalisation threshold, so they read back as written.
    v = [c / 4.0 for c in chroma(x, y)]
    lines.append("%5d, %5d, " % (x, y) + ", ".join("%1.5f" % c for c in v))
write("chroma.ccCoef", ("\r\n".join(lines) + "\r\n").encode())

lines = ["colorType=1", "x=2", "y=3", "width=4", "height=2", "LuminateAverage=%f" % 12.5]
for row in range(2):
    for col in range(4):
        if (col, row) != (1, 1):
            lines.append("%d,%d,%f" % (col, row, 100.0 + col * 2.5 + row * 0.25))
write("area.txt", ("\r\n".join(lines) + "\r\n").encode())

write("stamp", b"")
