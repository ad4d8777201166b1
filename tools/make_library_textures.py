#!/usr/bin/env python3
"""Writes the asset library's textures into data/Textures/Library/: a building facade with a grid of windows,
a speckled concrete and a rippled water surface, each 64 by 64, tiling. Standard library only; run from the
repository root. Deterministic: the same bytes every run."""
import math
import os
import random
import struct
import zlib

SIZE = 64
OUT = "data/Textures/Library"


def facade(x, y):
    # 8 by 8 cells of 8 pixels: a window of 4 by 5 in each, lit a little differently floor by floor.
    cx, cy = x % 8, y % 8
    if 2 <= cx <= 5 and 1 <= cy <= 5:
        glow = 150 + ((x // 8) * 37 + (y // 8) * 91) % 60
        return (glow, glow - 10, glow - 40, 255)
    return (200, 196, 188, 255)


def concrete_table():
    rnd = random.Random(1234)
    return [[rnd.randint(-14, 14) for _ in range(SIZE)] for _ in range(SIZE)]


CONCRETE = concrete_table()


def concrete(x, y):
    v = 176 + CONCRETE[y][x]
    return (v, v, v - 6, 255)


def water(x, y):
    # Whole periods across the tile, so it repeats without a seam.
    t = math.sin(2 * math.pi * (x / SIZE * 3 + y / SIZE * 2)) + math.sin(2 * math.pi * (y / SIZE * 5))
    v = (t + 2) / 4
    return (round(30 + 40 * v), round(80 + 60 * v), round(140 + 70 * v), 255)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write(name, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    path = os.path.join(OUT, name + ".png")
    with open(path, "wb") as f:
        f.write(png)
    print(f"wrote {path} ({len(png)} bytes)")


os.makedirs(OUT, exist_ok=True)
write("Facade", facade)
write("Concrete", concrete)
write("Water", water)
