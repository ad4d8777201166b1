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

# One look per world: (file, name, description, objects, pattern makers, water ground)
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


WORLDS = [
    ("Void", "The Void", "The default portal world.",
     [("Monolith", "Cube", "Steel", 12, 260), ("Orb", "Sphere", "Glow", 24, 24)],
     [lambda r: spread(r, [0], 8, 0.25), lambda r: spread(r, [0, 1], 6, 0.2)], False),
    ("skycity", "Sky City", "Portal world",
     [("Needle", "Cube", "Glass", 18, 320), ("Deck", "Cube", "Steel", 48, 60)],
     [lambda r: spread(r, [0, 0, 1], 4, 0.3), lambda r: rows_of(r, [0, 1], 12, 4)], False),
    ("fish", "Undersea", "Portal world",
     [("Coral", "Cylinder", "Gold", 20, 50), ("Bubble", "Sphere", "Glass", 30, 30)],
     [lambda r: spread(r, [0, 1], 4, 0.22), lambda r: spread(r, [1], 3, 0.15)], True),
    ("trees", "Mysterious Forest", "Portal world",
     [("Trunk", "Cylinder", "Concrete", 10, 120), ("Crown", "Sphere", "Glow", 40, 40)],
     [lambda r: spread(r, [0, 0, 1], 3, 0.3), lambda r: rows_of(r, [0], 8, 3)], False),
    ("SunrisePortal", "Sunrise", "Portal world",
     [("Ingot", "Cube", "Gold", 40, 36), ("Pillar", "Cylinder", "Gold", 16, 150)],
     [lambda r: rows_of(r, [0, 1], 10, 5), lambda r: spread(r, [0, 1], 5, 0.25)], False),
    ("Credits", "Credits", "Playable Velkora credits",
     [("Block", "Cube", "Facade", 30, 45), ("Light", "Sphere", "Glow", 16, 16)],
     [lambda r: spread(r, [0, 1], 8, 0.2, margin=6)], False),
]


def main():
    basic.OUT.mkdir(parents=True, exist_ok=True)
    for i, (file, name, description, objects, makers, water) in enumerate(WORLDS):
        rng = random.Random(2024 + i)
        text = basic.world_xml(name, description, objects, portal_patterns(rng, makers))
        if water:
            text = text.replace("<groundIsWater>false</groundIsWater>", "<groundIsWater>true</groundIsWater>")
        (basic.OUT / (file + ".xml")).write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
