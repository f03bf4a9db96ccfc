# Reads a table file as an outside program would: its size, then the 32-bit
# little-endian integers at the offsets given. Prints them on one line.
import struct
import sys

with open(sys.argv[1], "rb") as f:
    data = f.read()
out = [len(data)] + [struct.unpack_from("<i", data, int(o))[0] for o in sys.argv[2:]]
print(" ".join(str(v) for v in out))
