#!/usr/bin/env python3
"""Writes the launch screen's and the splash's smooth backdrops into data/ui/Textures:
  LaunchSky.png   the dusk sky, night blue at the top through mauve to the sun's orange at the horizon;
  HorizonGlow.png a white glow that fades from full at its bottom edge to nothing at its top (tinted in the
                  scene), for the last light over the horizon.
Both are narrow strips that the screens stretch across their width; the sky's colour stops are those of
tools/make_launch_screen.py. A fine dither keeps the long ramps free of steps on 8-bit displays.
Standard library only; run from the repository root."""
import math
import random
import struct
import zlib

OUT = "data/ui/Textures/"

# The sky strip covers the screen's top (y = 360, flat night blue down to y = 80) to the horizon (y = -360).
TOP = (0.08, 0.07, 0.19)
MID = (0.42, 0.19, 0.34)
HORIZON = (1.0, 0.64, 0.25)
SKY_W, SKY_H = 16, 512
FLAT = 280 / 720  # share of the strip above y = 80


def smooth(t):
    return t * t * (3 - 2 * t)


def sky(v):  # v: 0 at the top, 1 at the horizon
    if v <= FLAT:
        return TOP
    t = (v - FLAT) / (1 - FLAT)
    if t < 0.5:
        a, b, u = TOP, MID, smooth(t / 0.5)
    else:
        a, b, u = MID, HORIZON, (t - 0.5) / 0.5
        u = u ** 1.6  # the orange gathers near the horizon, as at a real dusk
    return tuple(x + (y - x) * u for x, y in zip(a, b))


def glow(v):  # v: 0 at the top, 1 at the bottom edge
    return smooth(v) ** 1.5


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write(name, w, h, pixel):
    rnd = random.Random(7)
    rows = []
    for y in range(h):
        row = bytearray(b"\x00")
        for x in range(w):
            r, g, b, a = pixel(y / (h - 1))
            d = rnd.random() - 0.5  # dither: half a step either way
            row += bytes(max(0, min(255, round(c * 255 + d))) for c in (r, g, b)) + bytes([round(a * 255)])
        rows.append(bytes(row))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    with open(OUT + name, "wb") as f:
        f.write(png)
    print(f"wrote {OUT}{name} ({len(png)} bytes)")


write("LaunchSky.png", SKY_W, SKY_H, lambda v: sky(v) + (1.0,))
write("HorizonGlow.png", 16, 256, lambda v: (1.0, 1.0, 1.0, glow(v)))
