#!/usr/bin/env python3
"""Writes data/ui/Sprites/sun.png: the setting sun of the launch screen, a soft-edged disc (white, tinted
in the scene) on a transparent ground. Standard library only; run from the repository root."""
import math
import struct
import zlib

SIZE = 128
CORE = 0.78   # fraction of the radius that is fully opaque
OUT = "data/ui/Sprites/sun.png"


def pixel(x, y):
    c = (SIZE - 1) / 2
    r = math.hypot(x - c, y - c) / (SIZE / 2)
    if r >= 1:
        return (255, 255, 255, 0)
    if r <= CORE:
        a = 1.0
    else:
        t = (r - CORE) / (1 - CORE)
        a = (1 - t) ** 2  # a glow that thins out toward the rim
    return (255, 255, 255, round(a * 255))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
with open(OUT, "wb") as f:
    f.write(png)
print(f"wrote {OUT} ({len(png)} bytes)")
