#!/usr/bin/env python3
"""Writes the built-in portal worlds (Void, skycity, fish, trees, SunrisePortal) and the Credits world into
data/Worlds/, in the file form and with the helpers of make_basic_worlds.py.

A portal world is a short detour with a look and a challenge of its own: the run arrives at the region it
left and goes back once that region is cleared, so every pattern may be chosen in every region, regions are
short, and each keeps the chunk edges free like Basic does, so the way in and the way back out are open lanes.

  Void           sparse blocks floating at the craft's height, no ground, a slow sun and long tri lines
  skycity        tall towers in gateways with bridges between them high up: thread the gates in their shade
  fish           pillars swaying across the flight over water, with bubbles among them
  trees          dense trunks under wide canopies that shade the craft, and clearings with tris
  SunrisePortal  walls across the flight with a few wide gaps, each near the last one's, under a rising sun

Credits is a short, open world whose sky texts, one per credit, are fired by markers along the start lane,
in a fixed order across its first region.

The output is committed; rerun this after changing it and review the diff.
"""
import random

import make_basic_worlds as basic
from make_basic_worlds import FREE_EDGE, cell, fmt

LAST_OPEN = 64 - FREE_EDGE - 1  # the last cell column a building may stand in


def spread(rng, kinds, step, density, margin=2, rows=(2, 62), keep_clear=()):
    """Objects on a grid of step cells inside the chunk, each cell taken with the given chance; columns within
    two of a keep_clear lane stay empty."""
    objs = []
    for row in range(rows[0], rows[1], step):
        for col in range(FREE_EDGE + margin, 64 - FREE_EDGE - margin, step):
            if any(abs(col - lane) <= 2 for lane in keep_clear):
                continue
            if rng.random() < density:
                objs.append((cell(row, col), rng.choice(kinds)))
    return objs


def tri_line(kind, col, start_row, count, step=2):
    return [(cell(r, col), kind) for r in range(start_row, min(64, start_row + step * count), step)]


# ---------------------------------------------------------------------------------------------------------
# Void: floating blocks at the craft's height and long tri lines down lanes kept clear for them.

VOID_OBJECTS = [
    ("Shard", "Cube", "Steel", 30, 22, True, dict(lift=2)),  # spans the craft's height
    ("Orb", "Sphere", "Glow", 24, 24, True, dict(lift=4)),
    ("Slab", "Cube", "Steel", 60, 8, True, dict(lift=60)),  # high overhead: only its shadow is in the way
    ("Tri", "Tri", "", 0, 0, True, {}),
]
V_SHARD, V_ORB, V_SLAB, V_TRI = range(4)


def void_field(rng):
    lanes = rng.sample(range(12, 52, 8), 2)
    objs = spread(rng, [V_SHARD, V_SHARD, V_ORB], 6, 0.16, keep_clear=lanes)
    objs += spread(rng, [V_SLAB], 12, 0.3, margin=6, keep_clear=lanes)
    for lane in lanes:
        objs += tri_line(V_TRI, lane, 2, 30)  # the whole chunk long
    return objs


def void_drift(rng):
    # A denser drift with one long line down the start lane.
    objs = spread(rng, [V_SHARD, V_ORB], 5, 0.22)
    return objs + tri_line(V_TRI, 0, 4, 28)


# ---------------------------------------------------------------------------------------------------------
# Sky City: gateways of tall towers, bridged high up, in rows across the flight.

SKYCITY_OBJECTS = [
    ("Needle", "Cube", "Glass", 18, 320, True, {}),
    ("Bridge", "Cube", "Steel", 12, 10, True, dict(lift=36, width=78)),  # spans a gate above the craft
    ("Deck", "Cube", "Steel", 48, 60, True, {}),
    ("Tri", "Tri", "", 0, 0, True, {}),
]
S_NEEDLE, S_BRIDGE, S_DECK, S_TRI = range(4)


def skycity_gates(rng, every):
    """Rows of needles six columns apart (gates about 70 units wide), most gates bridged; a tri in some."""
    objs = []
    for row in range(6, 62, every):
        shift = rng.choice((0, 3))
        cols = list(range(FREE_EDGE + 2 + shift, LAST_OPEN - 1, 6))
        for col in cols:
            objs.append((cell(row, col), S_NEEDLE))
        for a, b in zip(cols, cols[1:]):
            mid = (a + b) // 2
            if rng.random() < 0.6:
                objs.append((cell(row, mid), S_BRIDGE))
            elif rng.random() < 0.5:
                objs.append((cell(row, mid), S_TRI))
    return objs


def skycity_blocks(rng):
    # Decks and needles standing apart, the city's outskirts.
    return spread(rng, [S_NEEDLE, S_NEEDLE, S_DECK], 5, 0.28)


# ---------------------------------------------------------------------------------------------------------
# Undersea: pillars that sway across the flight, bubbles among them.

FISH_OBJECTS = [
    ("Coral", "Cylinder", "Gold", 16, 60, True, dict(event="Sway")),
    ("Bubble", "Sphere", "Glass", 26, 26, True, dict(lift=4)),
    ("Kelp", "Cylinder", "Glow", 8, 90, True, dict(event="SwayWide")),
    ("Tri", "Tri", "", 0, 0, True, {}),
]
F_CORAL, F_BUBBLE, F_KELP, F_TRI = range(4)


def fish_rows(rng):
    """Rows of swaying coral nine columns apart (gaps of 60 units at the closest swing), each row shifted from the
    last, with bubbles between."""
    objs = []
    for i, row in enumerate(range(4, 62, 10)):
        for col in range(FREE_EDGE + 3 + (i % 2) * 4, LAST_OPEN - 1, 9):
            objs.append((cell(row, col), F_CORAL))
    objs += spread(rng, [F_BUBBLE], 5, 0.12, rows=(9, 62))
    return objs


def fish_kelp(rng):
    return spread(rng, [F_KELP, F_KELP, F_CORAL, F_BUBBLE], 5, 0.22) + tri_line(F_TRI, 0, 6, 20)


# One swing takes 1.4 s each way; the group repeats while the object lives.
def sway_xml(eid, reach):
    def move(dz, t):
        return ('              <GameEventBase xsi:type="GE_MoveObject">\n'
                '                <objectToMove type="EventSource" />\n'
                '                <targetObject type="EventSource" />\n'
                f'                <moveParms moveType="Interpolate_Smooth" Interpolate_Time="{fmt(t)}" '
                'Acceleration="0" Accelerate_MaxSpeed="0" targetOffsetSpace="World" faceMovementDirection="false">\n'
                f'                  <offset x="0" y="0" z="{fmt(dz)}" />\n'
                '                </moveParms>\n'
                '              </GameEventBase>\n')
    return (f'          <GameEventBase xsi:type="GameEventGroup" eventID="{eid}" repeat_condition="UntilDestroy" '
            'repeat="true" repeat_value="0">\n            <events>\n'
            + move(reach, 0.7) + move(-2 * reach, 1.4) + move(reach, 0.7) +
            '            </events>\n          </GameEventBase>\n')


# ---------------------------------------------------------------------------------------------------------
# Mysterious Forest: trunks close together, canopies overhead that put the craft in shade.

TREES_OBJECTS = [
    ("Trunk", "Cylinder", "Concrete", 10, 120, True, {}),
    ("Crown", "Sphere", "Glow", 70, 40, True, dict(lift=55)),  # well above the craft, in the sun's way
    ("Oak", "Cylinder", "Concrete", 18, 90, True, {}),
    ("Tri", "Tri", "", 0, 0, True, {}),
]
T_TRUNK, T_CROWN, T_OAK, T_TRI = range(4)


def trees_wood(rng):
    """Dense trunks three cells apart with canopies over every other cell; one clearing lane with tris."""
    lane = rng.choice(range(14, 50, 6))
    objs = spread(rng, [T_TRUNK, T_TRUNK, T_OAK], 3, 0.32, keep_clear=(lane,))
    crowns = [(cell(r, c), T_CROWN) for r in range(3, 62, 6) for c in range(FREE_EDGE + 3, LAST_OPEN - 2, 6)
              if rng.random() < 0.6]
    return objs + crowns + tri_line(T_TRI, lane, 4, 24)


def trees_grove(rng):
    # Groves of oaks in rings, canopies over them, open ground between.
    objs = []
    for row in range(8, 60, 16):
        for col in range(FREE_EDGE + 6, LAST_OPEN - 4, 14):
            if rng.random() < 0.7:
                for dr, dc in ((0, 0), (3, 2), (-3, 2), (3, -2), (-3, -2)):
                    objs.append((cell(row + dr, col + dc), T_OAK if (dr, dc) != (0, 0) else T_CROWN))
    return objs


# ---------------------------------------------------------------------------------------------------------
# Sunrise: walls across the flight, 480 units apart, each with wide gaps near the last wall's.

SUNRISE_OBJECTS = [
    ("Ingot", "Cube", "Gold", 30, 36, True, {}),
    ("Pillar", "Cylinder", "Gold", 16, 150, True, {}),
    ("Tri", "Tri", "", 0, 0, True, {}),
]
R_INGOT, R_PILLAR, R_TRI = range(3)
WALL_GAP = 6  # cell columns left out of a wall


def sunrise_walls(rng, gaps):
    """Two walls of ingots side by side (one every two columns), 480 units apart. Each wall's gaps sit four or
    six columns from the last wall's, a sideways move a craft at speed makes between them; the first gap of
    each wall stays near the chunk's middle, so the next pattern's first wall is within reach too."""
    objs = []
    starts = [rng.choice((28, 30))] + rng.sample(range(FREE_EDGE + 4, LAST_OPEN - WALL_GAP - 2, 2), gaps - 1)
    for row in (8, 40):
        if row != 8:
            starts = [min(max(s + rng.choice((-6, -4, 4, 6)), FREE_EDGE + 4), LAST_OPEN - WALL_GAP - 2) for s in starts]
            starts[0] = min(max(starts[0], 24), 34)
        open_cols = {c for s in starts for c in range(s, s + WALL_GAP)}
        for col in range(FREE_EDGE + 1, LAST_OPEN, 2):
            if col not in open_cols:  # about 90 units between the ingots beside a gap
                objs.append((cell(row, col), R_INGOT))
        for s in starts:  # a tri in each gap, just past the wall
            objs.append((cell(row + 2, s + WALL_GAP // 2), R_TRI))
    return objs


def sunrise_pillars(rng):
    return spread(rng, [R_PILLAR], 6, 0.2) + tri_line(R_TRI, 0, 2, 24)


# ---------------------------------------------------------------------------------------------------------
# Credits: one marker per credit down the start lane, a chunk apart, high enough to be read.

# One credit per sky text, and no second line: the two lines of a sky text stand at the same place.
CREDITS = [
    "Sunward",
    "Made by its small studio's founding engineers",
    "SDL2",
    "OpenGL and GLEW",
    "Bullet",
    "OpenAL Soft",
    "pugixml",
    "nlohmann-json",
    "protobuf",
    "libcurl",
    "OpenSSL",
    "Dear ImGui",
    "stb",
    "DejaVu fonts",
]

CREDITS_OBJECTS = [
    ("Block", "Cube", "Facade", 30, 45, True, {}),
    ("Light", "Sphere", "Glow", 16, 16, True, dict(lift=40)),
] + [(f"Credit{i + 1}", "empty", "", 0, 0, False, dict(event=f"Credits.Credit{i + 1}", lift=56))
     for i in range(len(CREDITS))]
C_BLOCK, C_LIGHT = range(2)
C_FIRST_CREDIT = 2


def credits_patterns(rng):
    """A sequence of one pattern per credit; the first is the only one chosen at random, so every region
    starts the credits from the top."""
    pats = []
    for i in range(len(CREDITS)):
        objs = spread(rng, [C_BLOCK, C_BLOCK, C_LIGHT], 8, 0.2, margin=6)
        objs.append((cell(20, 0), C_FIRST_CREDIT + i))
        last = i + 1 == len(CREDITS)
        pats.append((objs, 0 if i == 0 else -1, -1, -1 if last else i + 2, 1.0 if i == 0 else 0.0))
    return pats


def credits_events():
    texts = "".join(f'            <GameEventBase xsi:type="GE_3DText" eventID="Credit{i + 1}" text="{t}" subtext="" />\n'
                    for i, t in enumerate(CREDITS))
    return ('          <GameEventBase xsi:type="GameEventGroup" eventID="Credits">\n            <events>\n'
            + texts + '            </events>\n          </GameEventBase>\n')


# ---------------------------------------------------------------------------------------------------------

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
# The sun starts low (the run's start lifts it a few degrees toward the horizon) and climbs: dawn at the start,
# day further on (smaller angles are higher).
SUNRISE_SKY = [
    (50, (170, 170, 176), (255, 230, 200, 40)),
    (70, (200, 150, 120), (255, 210, 120, 120)),
    (84, (190, 120, 120), (255, 160, 110, 180)),
    (95, (120, 80, 100), (255, 140, 120, 140)),
]
CREDITS_SKY = [
    (60, (120, 116, 140), (255, 200, 170, 40)),
    (95, (50, 40, 70), (160, 90, 110, 100)),
]

# Chunks in a portal world's region: about a quarter of the main game's, a short bonus.
PORTAL_REGION = 8


def objects_of(table):
    return [basic.object_xml(*o[:6], **o[6]) for o in table]


def patterns_of(table, pats):
    """Each pattern written, checking that every building (a sized object that collides) leaves the chunk
    edges free."""
    out = []
    for objs, lo, hi, nxt, freq in pats:
        cells = {}
        for c, k in objs:
            assert 0 <= c < 64 * 64, (c, k)
            size, collides = table[k][3], table[k][5]
            assert not (size > 0 and collides) or basic.open_col(c % 64), (table[k][0], c % 64)
            cells.setdefault(c, k)  # one object per cell
        out.append(pattern_text(cells, lo, hi, nxt, freq))
    return out


def pattern_text(cells, lo, hi, nxt, freq):
    body = "".join(f'            <WorldObj loc="{c}" class="{k}" />\n' for c, k in sorted(cells.items()))
    return (f'        <ChunkSpawnPattern mMinStage="{lo}" mMaxStage="{hi}" NextPattern="{nxt}" '
            f'StageFrequency="{fmt(freq)}">\n          <spawnObjects>\n{body}          </spawnObjects>\n'
            f'        </ChunkSpawnPattern>\n')


# One world per entry: file, name, description, objects, pattern makers (with their frequency), events, the
# look and pace (world_xml's keywords).
WORLDS = [
    ("Void", "The Void", "The default portal world.", VOID_OBJECTS,
     [(void_field, 1.0), (void_drift, 0.6)], "",
     dict(sky=VOID_SKY, sun_intensity=0.6, ambient=(70, 60, 96), fog=0.35, clouds=False, ground=False,
          sun_rate=0.1, region_chunks=PORTAL_REGION, music="VoidTheme")),
    ("skycity", "Sky City", "Portal world", SKYCITY_OBJECTS,
     [(lambda r: skycity_gates(r, 12), 1.0), (lambda r: skycity_gates(r, 18) + skycity_blocks(r)[:20], 0.6),
      (skycity_blocks, 0.5)], "",
     dict(sky=SKYCITY_SKY, sun_intensity=1.3, ambient=(130, 140, 160), cloud_density=2, sun_rate=0.15,
          region_chunks=PORTAL_REGION, music="SkyCityTheme")),
    ("fish", "Undersea", "Portal world", FISH_OBJECTS,
     [(fish_rows, 1.0), (fish_kelp, 0.7)], sway_xml("Sway", 30) + sway_xml("SwayWide", 45),
     dict(sky=FISH_SKY, sun_intensity=0.8, ambient=(60, 110, 130), fog=0.6, clouds=False, water=True,
          sun_rate=0.15, region_chunks=PORTAL_REGION, music="FishTheme")),
    ("trees", "Mysterious Forest", "Portal world", TREES_OBJECTS,
     [(trees_wood, 1.0), (trees_grove, 0.6)], "",
     dict(sky=TREES_SKY, sun_intensity=0.9, ambient=(80, 104, 76), fog=0.45, cloud_density=0.5, sun_rate=0.15,
          region_chunks=PORTAL_REGION, music="TreesTheme")),
    ("SunrisePortal", "Sunrise", "Portal world", SUNRISE_OBJECTS,
     [(lambda r: sunrise_walls(r, 2), 1.0), (lambda r: sunrise_walls(r, 3), 0.8), (sunrise_pillars, 0.5)], "",
     dict(sky=SUNRISE_SKY, sun_intensity=1.5, ambient=(140, 110, 100), sun_begin=72, sun_rate=-0.1,
          region_chunks=PORTAL_REGION, music="SunriseTheme")),
]


def main():
    basic.OUT.mkdir(parents=True, exist_ok=True)
    for i, (file, name, description, objects, makers, events, look) in enumerate(WORLDS):
        rng = random.Random(2024 + i)
        pats = [(make(rng), 0, -1, -1, freq) for make, freq in makers]
        text = basic.world_xml(name, description, objects_of(objects), patterns_of(objects, pats), events=events,
                               **look)
        (basic.OUT / (file + ".xml")).write_text(text, encoding="utf-8")
    rng = random.Random(2024 + len(WORLDS))
    text = basic.world_xml("Credits", "Playable Velkora credits", objects_of(CREDITS_OBJECTS),
                           patterns_of(CREDITS_OBJECTS, credits_patterns(rng)),
                           sky=CREDITS_SKY, sun_intensity=1.0, ambient=(110, 104, 120), events=credits_events(),
                           sun_rate=0.05, region_chunks=len(CREDITS) + 4, music="CreditsTheme")
    (basic.OUT / "Credits.xml").write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
