#!/usr/bin/env python3
"""Writes a 768-byte receiving-card gamma table from its formula.

Usage: make_gamma.py BITS GAMMA BRIGHT_FROM_1 OUT

Entry i (0-255) is round(A * (i / 255) ** gamma) with A = 2**BITS - 1; with
BRIGHT_FROM_1 the curve starts at the smallest lit value:
B = (1 / A) ** (1 / gamma), entry 0 = 0, entry i = round(A * (B + i * (1 - B) / 255) ** gamma).
Rounding is half away from zero. Entries are big-endian 16-bit; bytes
512-639 and 640-767 each repeat bytes 0-127. The gamma is taken as the
single-precision value the parameter set stores.
"""
import struct
import sys


def main():
    bits, gamma, from1, out = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3] == "1", sys.argv[4]
    gamma = struct.unpack("<f", struct.pack("<f", gamma))[0]
    top = float(2 ** bits - 1)
    values = []
    for i in range(256):
        if not from1:
            v = top * (i / 255.0) ** gamma
        elif i == 0:
            v = 0.0
        else:
            base = (1.0 / top) ** (1.0 / gamma)
            v = top * (base + i * (1.0 - base) / 255.0) ** gamma
        # A value this close to a rounding edge would make the golden depend
        # on the last bits of pow(); refuse it rather than guess.
        if abs((v % 1.0) - 0.5) < 1e-7:
            sys.exit("entry %d lies on a rounding edge: %r" % (i, v))
        values.append(int(v + 0.5))
    table = b"".join(struct.pack(">H", v) for v in values)
    table += table[:128] + table[:128]
    assert len(table) == 768
    with open(out, "wb") as f:
        f.write(table)


if __name__ == "__main__":
    main()
