#!/usr/bin/env python3
"""Writes the provisional built-in worlds data/Worlds/Basic.xml and data/Worlds/SharedEvents.xml.

Basic is a field of plain concrete, facade and glass blocks in a handful of patterns, enough for the main
road to run: every pattern keeps the four cell columns on each side of a chunk free, so the chunk-row seams
(z = 960 k, the start line among them) are open lanes along the whole flight, and each pattern has lanes of
its own between them. Later regions bring denser patterns and one two-chunk sequence. SharedEvents holds the
events every world shares; it starts with an empty root group.

The output is committed; rerun this after changing it and review the diff.
"""
import pathlib
import random

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "data" / "Worlds"

HEADER = ("\ufeff<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
          "<WorldSaveData xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n")

# id, primitive, material, footprint (units), height
OBJECTS = [
    ("Block", "Cube", "Concrete", 30, 45),
    ("Tower", "Cube", "Facade", 36, 140),
    ("Spire", "Cube", "Glass", 22, 220),
    ("Hall", "Cube", "Concrete", 60, 30),
]
BLOCK, TOWER, SPIRE, HALL = range(4)
FREE_EDGE = 4  # cell columns kept free on each side of a chunk


def cell(row, col):
    return row * 64 + col


def open_col(col, margin=0):
    return FREE_EDGE + margin <= col < 64 - FREE_EDGE - margin


def avenues(rng):
    """Blocks in rows across the flight with lanes along x every 12 columns."""
    objs = []
    for row in range(4, 64, 8):
        for col in range(6, 58, 3):
            if col % 12 in (0, 1, 2) or rng.random() < 0.3:
                continue
            objs.append((cell(row, col), BLOCK if rng.random() < 0.8 else TOWER))
    return objs


def scatter(rng, density, kinds):
    objs = []
    for row in range(2, 62, 4):
        for col in range(FREE_EDGE + 2, 64 - FREE_EDGE - 2, 4):
            if rng.random() < density:
                objs.append((cell(row, col), rng.choice(kinds)))
    return objs


def towers(rng):
    objs = []
    for row in range(6, 64, 12):
        for col in range(8, 56, 10):
            objs.append((cell(row, col + rng.choice((0, 2))), TOWER if rng.random() < 0.7 else SPIRE))
    return objs


def halls(rng):
    objs = []
    for row in range(8, 60, 14):
        for col in range(10, 54, 12):
            if rng.random() < 0.75:
                objs.append((cell(row, col), HALL))
    return objs


def gates(rng, gap_cols):
    """Walls of blocks across the flight at rows 20 and 44, with a few gaps to thread."""
    objs = []
    for row in (20, 44):
        gaps = set()
        for g in rng.sample(range(10, 50, 6), gap_cols):
            gaps.update(range(g, g + 5))
        for col in range(FREE_EDGE + 2, 64 - FREE_EDGE - 2, 2):
            if col not in gaps:
                objs.append((cell(row, col), BLOCK))
    return objs


def canyon(rng, start_row):
    """Two walls of towers along the flight; a sequence of two patterns makes a long canyon."""
    objs = []
    for row in range(start_row, 64, 3):
        for col in (22, 40):
            objs.append((cell(row, col + rng.choice((-1, 0, 1))), TOWER if rng.random() < 0.6 else SPIRE))
    return objs


def patterns():
    rng = random.Random(1979)
    # (objects, min stage, max stage, 1-based next pattern or -1, frequency)
    return [
        (avenues(rng), 0, -1, -1, 1.0),
        (scatter(rng, 0.18, [BLOCK, BLOCK, TOWER]), 0, -1, -1, 1.0),
        (towers(rng), 0, -1, -1, 0.8),
        (halls(rng), 0, 3, -1, 0.6),
        (scatter(rng, 0.30, [BLOCK, TOWER, SPIRE]), 1, -1, -1, 1.0),
        (gates(rng, 3), 1, -1, -1, 0.7),
        (canyon(rng, 0), 2, -1, 8, 0.5),
        (towers(rng) + scatter(rng, 0.12, [BLOCK]), 2, -1, -1, 0.8),
        (canyon(rng, 0), -1, -1, -1, 0.0),  # only ever follows pattern 7
        (gates(rng, 2) + scatter(rng, 0.10, [SPIRE]), 3, -1, -1, 0.6),
    ]


def fmt(v):
    return ("%g" % v)


def object_xml(oid, prim, mat, size, height):
    return (f'      <SpawnObjectInfo id="{oid}" primitive_id="{prim}" EventName="" no_collision="false">\n'
            f'        <material>\n          <id>{mat}</id>\n        </material>\n'
            f'        <childrenSpawnInfos />\n'
            f'        <offset x="0" y="{fmt(height / 2)}" z="0" />\n'
            f'        <rotation x="0" y="0" z="0" />\n'
            f'        <scale x="{fmt(size)}" y="{fmt(height)}" z="{fmt(size)}" />\n'
            f'      </SpawnObjectInfo>\n')


def pattern_xml(objs, lo, hi, nxt, freq):
    cells = {}
    for c, k in objs:
        col = c % 64
        assert open_col(col), (c, k)
        cells.setdefault(c, k)  # one object per cell
    body = "".join(f'            <WorldObj loc="{c}" class="{k}" />\n' for c, k in sorted(cells.items()))
    return (f'        <ChunkSpawnPattern mMinStage="{lo}" mMaxStage="{hi}" NextPattern="{nxt}" '
            f'StageFrequency="{fmt(freq)}">\n          <spawnObjects>\n{body}          </spawnObjects>\n'
            f'        </ChunkSpawnPattern>\n')


def world_xml(name, description, objects, pats):
    objs = "".join(object_xml(*o) for o in objects)
    pat = "".join(pattern_xml(*p) for p in pats)
    return (HEADER +
            f'  <worldDef world_version="1.01" world_community_version="1" world_name="{name}" '
            f'world_author="Sunward" world_description="{description}" share_id="" stage_length_override="0" '
            f'skip_intro="false" fog_density_pct="0" sun_rotation_up="0" ignore_shadows="false" '
            f'override_music="false">\n'
            '    <ambientLightColorDefault r="127" g="127" b="127" a="255" />\n'
            '    <sunLightDefaultIntensity>0.25</sunLightDefaultIntensity>\n'
            '    <sunBeginRotation>60</sunBeginRotation>\n'
            '    <sunRotationRate>0.2</sunRotationRate>\n'
            '    <speedIncreasePerRegion>0.2</speedIncreasePerRegion>\n'
            '    <skyColors />\n'
            '    <skyMaterial>\n      <id />\n    </skyMaterial>\n'
            '    <groundMaterial>\n      <id />\n    </groundMaterial>\n'
            '    <showGround>true</showGround>\n    <groundIsWater>false</groundIsWater>\n'
            '    <showHorizon>true</showHorizon>\n    <spawnClouds>true</spawnClouds>\n'
            '    <alwaysSpawnClouds>false</alwaysSpawnClouds>\n    <cloudDensity>1</cloudDensity>\n'
            '    <hasBakedReflections>false</hasBakedReflections>\n'
            + (f'    <ObjectDefinitions>\n{objs}    </ObjectDefinitions>\n' if objs else '    <ObjectDefinitions />\n') +
            '    <gameEvents>\n      <rootGroup eventID="Game Events:">\n        <events />\n      </rootGroup>\n'
            '    </gameEvents>\n'
            '    <playerDef max_speed="600" acceleration="75" strafe_acceleration="475" strafe_max_speed="400" '
            'strafe_friction="2" player_scale="1" float_height="2.6" speed_increase_per_region="0.05">\n'
            '      <cameraOffset x="0" y="3.157" z="-15.66234" />\n'
            '      <cameraRotation x="1.644791" y="0" z="0" />\n'
            '    </playerDef>\n'
            + (f'    <patterns>\n      <mPatterns>\n{pat}      </mPatterns>\n    </patterns>\n' if pat else
               '    <patterns />\n') +
            '  </worldDef>\n</WorldSaveData>')


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / "Basic.xml").write_text(
        world_xml("Velkora", "Steer your solar craft towards the sunset.", OBJECTS, patterns()), encoding="utf-8")
    (OUT / "SharedEvents.xml").write_text(world_xml("Shared Events", "", [], []), encoding="utf-8")


if __name__ == "__main__":
    main()
