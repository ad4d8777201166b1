#!/usr/bin/env python3
"""Writes the built-in portal worlds (Void, skycity, fish, trees, SunrisePortal) and the Credits world into
data/Worlds/, in the file form and with the helpers of make_basic_worlds.py.

A portal world is a short detour with a look of its own: the run arrives at the region it left, so every
pattern may be chosen in every region, and each keeps the chunk edges free like Basic does, so the way in
and the way back out are open lanes. Credits is a slow, open world to fly through.

The output is committed; rerun this after changing it and review the diff.
"""
import random

import make_basic_worlds as basic
from make_basic_worlds import FREE_EDGE, cell

def spread(rng, kinds, step, density, margin=2):
    objs = []
    for row in range(2, 62, step):
        for col in range(FREE_EDGE + margin, 64 - FREE_EDGE - margin, step):
            if rng.random() < density:
                objs.append((cell(row, col), rng.choice(kinds)))
    return objs


def rows_of(rng, kinds, every, gap_every):
    objs = []
    for row in range(6, 62, every):
        for col in range(FREE_EDGE + 2, 64 - FREE_EDGE - 2, 2):
            if (col // 2) % gap_every == 0:
                continue
            objs.append((cell(row, col), rng.choice(kinds)))
    return objs


def portal_patterns(rng, makers):
    # Every pattern in every region, equally likely.
    return [(make(rng), 0, -1, -1, 1.0) for make in makers]


# Sky keys as in make_basic_worlds.BASIC_SKY: sun angle, sky tint (128 is neutral), sunset glow (RGBA).
VOID_SKY = [
    (60, (70, 56, 96), (180, 120, 255, 40)),
    (80, (52, 36, 80), (160, 90, 230, 120)),
    (95, (20, 12, 36), (90, 40, 140, 90)),
]
SKYCITY_SKY = [
    (60, (150, 176, 210), (255, 240, 220, 0)),
    (80, (140, 160, 196), (255, 200, 160, 80)),
    (95, (60, 70, 110), (200, 120, 110, 120)),
]
FISH_SKY = [
    (60, (40, 120, 140), (120, 220, 230, 30)),
    (85, (30, 90, 120), (90, 180, 210, 80)),
    (95, (12, 40, 64), (40, 100, 140, 60)),
]
TREES_SKY = [
    (60, (96, 128, 92), (230, 220, 150, 20)),
    (80, (80, 104, 70), (220, 170, 100, 100)),
    (95, (28, 40, 30), (120, 80, 50, 100)),
]
SUNRISE_SKY = [
    (60, (200, 150, 120), (255, 210, 120, 120)),
    (75, (190, 140, 130), (255, 180, 140, 160)),
    (95, (120, 80, 100), (255, 140, 120, 140)),
]
CREDITS_SKY = [
    (60, (120, 116, 140), (255, 200, 170, 40)),
    (95, (50, 40, 70), (160, 90, 110, 100)),
]

# The one world track the asset library has; every portal world plays it instead of the run's music.
PORTAL_MUSIC = "WorldTheme"

# One look per world: file, name, description, objects (id, base, material, size, height, collides), pattern
# makers, and the look: world_xml's keywords.
WORLDS = [
    ("Void", "The Void", "The default portal world.",
     [("Monolith", "Cube", "Steel", 12, 260, True), ("Orb", "Sphere", "Glow", 24, 24, True)],
     [lambda r: spread(r, [0], 8, 0.25), lambda r: spread(r, [0, 1], 6, 0.2)],
     dict(sky=VOID_SKY, sun_intensity=0.6, ambient=(70, 60, 96), fog=0.35, clouds=False, music=PORTAL_MUSIC)),
    ("skycity", "Sky City", "Portal world",
     [("Needle", "Cube", "Glass", 18, 320, True), ("Deck", "Cube", "Steel", 48, 60, True)],
     [lambda r: spread(r, [0, 0, 1], 4, 0.3), lambda r: rows_of(r, [0, 1], 12, 4)],
     dict(sky=SKYCITY_SKY, sun_intensity=1.3, ambient=(130, 140, 160), cloud_density=2, music=PORTAL_MUSIC)),
    ("fish", "Undersea", "Portal world",
     [("Coral", "Cylinder", "Gold", 20, 50, True), ("Bubble", "Sphere", "Glass", 30, 30, True)],
     [lambda r: spread(r, [0, 1], 4, 0.22), lambda r: spread(r, [1], 3, 0.15)],
     dict(sky=FISH_SKY, sun_intensity=0.8, ambient=(60, 110, 130), fog=0.6, clouds=False, water=True,
          music=PORTAL_MUSIC)),
    ("trees", "Mysterious Forest", "Portal world",
     [("Trunk", "Cylinder", "Concrete", 10, 120, True), ("Crown", "Sphere", "Glow", 40, 40, True)],
     [lambda r: spread(r, [0, 0, 1], 3, 0.3), lambda r: rows_of(r, [0], 8, 3)],
     dict(sky=TREES_SKY, sun_intensity=0.9, ambient=(80, 104, 76), fog=0.45, cloud_density=0.5, music=PORTAL_MUSIC)),
    ("SunrisePortal", "Sunrise", "Portal world",
     [("Ingot", "Cube", "Gold", 40, 36, True), ("Pillar", "Cylinder", "Gold", 16, 150, True)],
     [lambda r: rows_of(r, [0, 1], 10, 5), lambda r: spread(r, [0, 1], 5, 0.25)],
     dict(sky=SUNRISE_SKY, sun_intensity=1.5, ambient=(140, 110, 100), music=PORTAL_MUSIC)),
    ("Credits", "Credits", "Playable Velkora credits",
     [("Block", "Cube", "Facade", 30, 45, True), ("Light", "Sphere", "Glow", 16, 16, True)],
     [lambda r: spread(r, [0, 1], 8, 0.2, margin=6)],
     dict(sky=CREDITS_SKY, sun_intensity=1.0, ambient=(110, 104, 120))),
]


def main():
    basic.OUT.mkdir(parents=True, exist_ok=True)
    for i, (file, name, description, objects, makers, look) in enumerate(WORLDS):
        rng = random.Random(2024 + i)
        text = basic.world_xml(name, description, objects, portal_patterns(rng, makers), **look)
        (basic.OUT / (file + ".xml")).write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
