#!/usr/bin/env python3
"""Writes the built-in worlds data/Worlds/Basic.xml and data/Worlds/SharedEvents.xml.

Basic is the main game: a field of concrete, facade, glass and steel blocks in hand-made patterns that get
harder region by region (avenues, scatter, towers and halls first; then gates, corridors and denser scatter;
then the canyon, bridges and sliding blocks; then dropping blocks, tight gates and narrow corridors; then
dropping blocks among sliding ones). Every pattern keeps the four cell columns on each side of a chunk free of
buildings, so the chunk-row seams (z = 960 k, the start line among them) are open lanes along the whole flight,
and each pattern has lanes of its own between them. Lines of tris run along the lanes and swerve between them, pickup spots (the day's seed picks what stands
there) sit in the free lane in the first region and beside it later, thinning out, so a run that keeps to the
free lane sees its sun set after three or four regions while one that flies for the boosts goes on; from the
second region on a portal may open over a lane. SharedEvents holds the events every world shares: the paths the
game fires itself, which a world may define again to do something else.

The output is committed; rerun this after changing it and review the diff.
"""
import pathlib
import random
import textwrap

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "data" / "Worlds"

HEADER = ("\ufeff<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
          "<WorldSaveData xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n")

# id, primitive, material, footprint (units), height, collision. Pickups and portals keep their own size and
# stand at the craft's flying height (their offset); buildings stand on the ground.
OBJECTS = [
    ("Block", "Cube", "Concrete", 30, 45, True),
    ("Tower", "Cube", "Facade", 36, 140, True),
    ("Spire", "Cube", "Glass", 22, 220, True),
    ("Hall", "Cube", "Concrete", 60, 30, True),
    ("Tri", "Tri", "", 0, 0, True),
    ("Pickup", "RandomPickup", "", 0, 0, False),
    ("Portal", "Portal", "", 0, 0, True),
]
BLOCK, TOWER, SPIRE, HALL, TRI, PICKUP, PORTAL = range(7)
# Basic's own pieces, after the shared ones so their class numbers stay: a steel bridge over a lane (it shades
# the craft flying under it), a block that slides across its lane as the craft nears, and one that hangs
# high over its lane and drops into it. (id, primitive, material, scale, height of its centre, event.)
BASIC_OBJECTS = [
    ("Bridge", "Cube", "Steel", (20, 8, 150), 34, ""),
    ("Slider", "Cube", "Concrete", (30, 45, 30), 22.5, "Moves.Slide"),
    ("Dropper", "Cube", "Glass", (30, 40, 30), 20 + 170, "Moves.Drop"),
]
BRIDGE, SLIDER, DROPPER = range(len(OBJECTS), len(OBJECTS) + 3)
BUILDINGS = (BLOCK, TOWER, SPIRE, HALL, SLIDER, DROPPER)
SLIDE = 3  # cells a slider moves across (+z)
FLY_HEIGHT = 4  # the craft hovers about here
FREE_EDGE = 4  # cell columns kept free of buildings on each side of a chunk
CELL = 15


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


def gates(rng, gap_cols, rows=(30, 50)):
    """Walls of blocks across the flight with a few gaps to thread. The first wall stands well into the chunk,
    so whatever led into it leaves time to line up; each later wall has its gaps a little beside the one
    before's, a swerve from gap to gap."""
    objs = []
    starts = rng.sample(range(10, 48, 6), gap_cols)
    for i, row in enumerate(rows):
        if i:
            starts = [min(48, max(10, g + rng.choice((-3, 3)))) for g in starts]
        gaps = set()
        for g in starts:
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


def footprint(k):
    if k >= len(OBJECTS):
        return BASIC_OBJECTS[k - len(OBJECTS)][3][0]
    return OBJECTS[k][3]


def crowded(objs, row, col, half_x, half_z):
    """Whether a building stands within half_x / half_z (units) of the cell's centre (a slider anywhere on
    its way across)."""
    for c, k in objs:
        if k not in BUILDINGS:
            continue
        reach = footprint(k) / 2
        br, bc = divmod(c, 64)
        for at in (range(bc, bc + SLIDE + 1) if k == SLIDER else (bc,)):
            if abs(br - row) * CELL < reach + half_x and abs(at - col) * CELL < reach + half_z:
                return True
    return False


def tri_line(objs, col, start_row, count, step=2):
    """Tris along x down a lane, 30 units apart, leaving out any a building crowds (a tri is never so near a
    wall that taking it at speed means scraping one)."""
    rows = range(start_row, min(64, start_row + step * count), step)
    return [(cell(r, col), TRI) for r in rows if not crowded(objs, r, col, 12, 18)]


def tri_swerve(objs, col, to_col, start_row, count):
    """Tris that step across from one lane to another, one column per tri: they pay a line flown early."""
    out = []
    for i in range(count):
        r = start_row + 2 * i
        c = col + (to_col - col) * i // max(1, count - 1)
        if r < 64 and not crowded(objs, r, c, 12, 18):
            out.append((cell(r, c), TRI))
    return out


def open_lane(objs, start_row, count, cols):
    """The first of cols down which a whole tri line fits, or None."""
    for col in cols:
        if len(tri_line(objs, col, start_row, count)) == count:
            return col
    return None


def portal_spot(objs, rows):
    """The first cell of rows, inside the chunk, where the portal's 51-unit frame stands clear, or None."""
    for row in rows:
        for col in range(FREE_EDGE + 4, 64 - FREE_EDGE - 4):
            if not crowded(objs, row, col, 15, 40):
                return cell(row, col)
    return None


# Columns near a chunk's edge lanes (within a pilot's reach of them), nearest first: the inner pickup spots
# are looked for here, so taking one means leaving the free lane for the pattern.
NEAR_EDGE = [c for pair in zip(range(FREE_EDGE + 2, 20), range(64 - FREE_EDGE - 3, 44, -1)) for c in pair]


def inner_spot(objs, row):
    """A pickup spot at row in a clear lane near the chunk's edge, clear for some way before and after."""
    for col in NEAR_EDGE:
        if all(not crowded(objs, r, col, 10, 14) for r in range(max(0, row - 6), min(64, row + 3))):
            return cell(row, col)
    return None


def with_pickups(objs, seam_row=None, lane_row=None, seam_spots=(), inner_spots=(), portal_rows=None, swerve=None):
    """A pattern's buildings with its tris, pickup spots and portal: a tri line down the start lane (the chunk
    seam, column 0) from seam_row, one down the pattern's own first open lane from lane_row, pickup spots in the
    seam lane and in lanes inside the chunk, a swerve of tris (from column, to column, first row) and a portal
    over a clear lane inside the chunk."""
    extra = []
    if seam_row is not None:
        extra += tri_line(objs, 0, seam_row, 6)
    if lane_row is not None:
        col = open_lane(objs, lane_row, 5, range(FREE_EDGE + 2, 64 - FREE_EDGE - 2))
        if col is not None:
            extra += tri_line(objs, col, lane_row, 5)
    if swerve is not None:
        extra += tri_swerve(objs, *swerve, 6)
    extra += [(cell(r, 0), PICKUP) for r in seam_spots]
    for r in inner_spots:
        at = inner_spot(objs, r)
        if at is not None:
            extra.append((at, PICKUP))
    if portal_rows is not None:
        at = portal_spot(objs, portal_rows)
        if at is not None:
            extra.append((at, PORTAL))
    return objs + extra


def corridors(rng, width, windows):
    """Walls of blocks along the flight, width columns apart (a lane between each pair), with a few windows
    of three blocks' length to change lanes through."""
    objs = []
    for col in range(FREE_EDGE + 3, 64 - FREE_EDGE - 2, width):
        shut = set()
        for w in rng.sample(range(8, 36, 6), windows):
            shut.update(range(w, w + 6))
        # They end well before the chunk does, so the lane out leaves time to line up for what comes next.
        for row in range(6, 42, 2):
            if row not in shut:
                objs.append((cell(row, col), BLOCK))
    return objs


def bridges(rng):
    """Avenues whose lanes are crossed by steel bridges: flying under one leaves the craft in shadow."""
    objs = avenues(rng)
    for row in range(8, 60, 16):
        for lane in range(12, 52, 12):
            if rng.random() < 0.6:
                objs.append((cell(row, lane + 1), BRIDGE))
    return objs


def sliders(rng, density):
    """Blocks in rows across the flight with open lanes; some of them slide across the lane beside them as
    the craft comes near, so the lane that looked open closes."""
    objs = []
    for row in range(6, 62, 8):
        for col in range(FREE_EDGE + 3, 64 - FREE_EDGE - 3 - SLIDE, 8):
            r = rng.random()
            if r < density:
                objs.append((cell(row, col), SLIDER))
            elif r < density + 0.35:
                objs.append((cell(row, col), BLOCK))
    return objs


def droppers(rng, density, base):
    """A base pattern with blocks hanging high over its lanes that drop into them as the craft comes near."""
    objs = list(base)
    for row in range(10, 58, 6):
        for col in range(FREE_EDGE + 4, 64 - FREE_EDGE - 4, 5):
            # Alone in the open, so a lane beside it stays free when it lands.
            if rng.random() < density and not crowded(objs, row, col, 45, 50):
                objs.append((cell(row, col), DROPPER))
    return objs


# Per region (mMinStage / mMaxStage), easier patterns retire and harder ones come in; the pickup spots thin
# out and move off the free lane, so a boost has to be flown for. Spots are only where the day's seed picks a
# pickup: a boost stands at about a third of them.
def patterns():
    rng = random.Random(1979)
    # (objects, min stage, max stage, 1-based next pattern or -1, frequency, placing); placing is with_pickups'
    # seam_row, lane_row, seam_spots, inner_spots, portal_rows, swerve.
    pats = [
        # Region 1: open avenues, light scatter, towers and halls; pickups in the free lane and beside it.
        (avenues(rng), 0, 1, -1, 1.0, (6, 30, (26,), (50,), None, None)),
        (scatter(rng, 0.18, [BLOCK, BLOCK, TOWER]), 0, 1, -1, 1.0, (None, 4, (), (10, 44), None, None)),
        (towers(rng), 0, 2, -1, 0.8, (4, 36, (), (24, 56), None, None)),
        (halls(rng), 0, 2, -1, 0.6, (None, 8, (), (14,), None, None)),
        # Region 2: denser scatter, gates with tris through their gaps, corridors.
        (scatter(rng, 0.27, [BLOCK, TOWER, SPIRE]), 1, -1, -1, 1.0, (8, 40, (), (16, 46), range(24, 40), None)),
        (gates(rng, 3), 1, 3, -1, 0.7, (28, None, (), (12, 40), range(26, 40), None)),
        (corridors(rng, 7, 2), 1, -1, -1, 0.8, (None, 10, (), (20, 48), None, (FREE_EDGE + 6, FREE_EDGE + 13, 20))),
        # Region 3: the canyon (two chunks), bridges, sliding blocks.
        (canyon(rng, 0), 2, -1, 9, 0.5, (4, None, (), (30,), None, None)),
        (canyon(rng, 0), -1, -1, -1, 0.0, (20, None, (), (40,), None, None)),  # only ever follows the one before
        (bridges(rng), 2, -1, -1, 0.8, (None, 10, (), (20, 52), range(30, 50), None)),
        (sliders(rng, 0.35), 2, -1, -1, 0.8, (None, 12, (), (30,), None, None)),
        (towers(rng) + scatter(rng, 0.12, [BLOCK]), 2, 3, -1, 0.6, (None, 10, (), (20, 50), range(30, 50), None)),
        # Region 4 on: dropping blocks, tight gates with spires, narrow corridors; from region 5 blocks that
        # drop among sliding ones.
        (droppers(rng, 0.25, avenues(rng)), 3, -1, -1, 0.8, (None, 30, (), (40,), None, None)),
        (gates(rng, 2) + scatter(rng, 0.10, [SPIRE]), 3, -1, -1, 0.7, (8, 30, (), (40,), range(28, 40), None)),
        (corridors(rng, 6, 3) + [], 3, -1, -1, 0.6, (None, 6, (), (50,), None, (FREE_EDGE + 5, FREE_EDGE + 11, 30))),
        (droppers(rng, 0.3, sliders(rng, 0.3)), 4, -1, -1, 0.8, (None, 20, (), (36,), None, None)),
    ]
    return [(with_pickups(objs, *where), lo, hi, nxt, freq) for objs, lo, hi, nxt, freq, where in pats]


def fmt(v):
    return ("%g" % v)


def object_xml(oid, prim, mat, size, height, collision, event="", scale=None, y=None, lift=0, width=None, children=""):
    """event: the path the object's events start from when it spawns; scale and y (the centre's height) override
    the square footprint standing on the ground; lift: raised this far off the ground; width: its size across
    the flight when it differs from its footprint; children: SpawnObjectChild lines."""
    # Pickups and portals are made to size; they float at the craft's height (a portal stands on the ground).
    sized = size > 0
    if y is None:
        y = height / 2 + lift if sized else (0 if prim == "Portal" else FLY_HEIGHT + lift)
    if scale is None:
        scale = (size, height, size if width is None else width) if sized else (1, 1, 1)
    material = f'          <id>{mat}</id>\n' if mat else '          <id>default</id>\n'
    kids = f'        <childrenSpawnInfos>\n{children}        </childrenSpawnInfos>\n' if children else \
        '        <childrenSpawnInfos />\n'
    return (f'      <SpawnObjectInfo id="{oid}" primitive_id="{prim}" EventName="{event}" '
            f'no_collision="{"false" if collision else "true"}">\n'
            f'        <material>\n{material}        </material>\n'
            + kids +
            f'        <offset x="0" y="{fmt(y)}" z="0" />\n'
            f'        <rotation x="0" y="0" z="0" />\n'
            f'        <scale x="{fmt(scale[0])}" y="{fmt(scale[1])}" z="{fmt(scale[2])}" />\n'
            f'      </SpawnObjectInfo>\n')


def pattern_xml(objs, lo, hi, nxt, freq):
    cells = {}
    for c, k in objs:
        col = c % 64
        assert k not in BUILDINGS or open_col(col), (c, k)
        cells.setdefault(c, k)  # one object per cell
    body = "".join(f'            <WorldObj loc="{c}" class="{k}" />\n' for c, k in sorted(cells.items()))
    return (f'        <ChunkSpawnPattern mMinStage="{lo}" mMaxStage="{hi}" NextPattern="{nxt}" '
            f'StageFrequency="{fmt(freq)}">\n          <spawnObjects>\n{body}          </spawnObjects>\n'
            f'        </ChunkSpawnPattern>\n')


# The sky through a run: neutral at the start, warming toward the sunset at 90 degrees, dusk past it. Each key:
# sun angle, sky tint, sunset-glow colour (RGBA 0-255; the skybox doubles the tint, so 128 is neutral).
BASIC_SKY = [
    (60, (128, 128, 132), (255, 200, 150, 0)),
    (72, (140, 118, 104), (255, 170, 110, 60)),
    (82, (158, 92, 70), (255, 120, 70, 140)),
    (88, (120, 58, 52), (230, 80, 50, 200)),
    (95, (44, 28, 44), (120, 30, 40, 120)),
]


def sky_xml(keys):
    if not keys:
        return '    <skyColors />\n'
    out = '    <skyColors>\n'
    for t, (r, g, b), (sr, sg, sb, sa) in keys:
        out += (f'      <SkyColorMoment>\n        <mTime>{fmt(t)}</mTime>\n'
                f'        <mSkyColor r="{r}" g="{g}" b="{b}" a="255" />\n'
                f'        <mSunsetColor r="{sr}" g="{sg}" b="{sb}" a="{sa}" />\n      </SkyColorMoment>\n')
    return out + '    </skyColors>\n'


# Camera shakes by path: jolts, displacement and turn (degrees) per axis, push, jolts per 0.1 s, decay. Felt
# at full strength within 10 units of the craft (the game fires them at the craft itself).
SHAKES = [
    ("Small", 2, (0.1, 0.1, 0), (0.4, 0.4, 0.4), 0, 6, 0.5),
    ("GlanceObstacle", 3, (0.35, 0.25, 0), (1.2, 0.8, 1.8), 0.2, 10, 0.45),
    ("Crash", 6, (1.2, 1.0, 0.4), (4, 3, 6), 1.5, 12, 0.3),
    ("SpeedBoost", 4, (0.15, 0.15, 0), (0.4, 0.4, 0.8), 0.8, 8, 0.4),
    ("Pain", 3, (0.3, 0.3, 0), (1.5, 1.5, 2.5), 0.4, 9, 0.4),
    ("Jump", 2, (0, 0.2, 0), (0.6, 0, 0), 0, 5, 0.5),
    ("Region", 2, (0.08, 0.08, 0), (0.3, 0.3, 0.3), 0, 4, 0.6),
]


def shake_xml(eid, n, pos, rot, push, speed, decay, indent):
    pad = " " * indent
    return (f'{pad}<GameEventBase xsi:type="GE_CameraShake" eventID="{eid}" numShakes="{n}" '
            f'initialDistance="{fmt(push)}" speed="{fmt(speed)}" decay="{fmt(decay)}" shake_range_min="10" '
            f'shake_range_max="200">\n'
            f'{pad}  <positionExtents x="{fmt(pos[0])}" y="{fmt(pos[1])}" z="{fmt(pos[2])}" />\n'
            f'{pad}  <rotationExtents x="{fmt(rot[0])}" y="{fmt(rot[1])}" z="{fmt(rot[2])}" />\n'
            f'{pad}</GameEventBase>\n')


def group_xml(eid, inner, indent):
    pad = " " * indent
    if not inner:
        return f'{pad}<GameEventBase xsi:type="GameEventGroup" eventID="{eid}">\n{pad}  <events />\n{pad}</GameEventBase>\n'
    return (f'{pad}<GameEventBase xsi:type="GameEventGroup" eventID="{eid}">\n{pad}  <events>\n{inner}'
            f'{pad}  </events>\n{pad}</GameEventBase>\n')


def shared_events_xml():
    """The events the game fires by path: the shakes, and what the run's moments shake with them."""
    by_id = {s[0]: s for s in SHAKES}
    inner = "".join(shake_xml(*s, 14) for s in SHAKES)
    moment = lambda path, shake: group_xml(path, shake_xml(*by_id[shake], 14) if shake else "", 10)
    return (group_xml("CameraShakes", inner, 10) +
            # A run starts without a jolt of its own; the craft's launch already shakes "Small".
            moment("GameStart", None) +
            moment("RegionCleared", "Region") +
            moment("DoJump", "Jump") +
            moment("HitPainObject", "Pain"))


def world_xml(name, description, objects, pats, sky=(), sun_intensity=0.25, ambient=(127, 127, 127), events="",
              music="", fog=0, water=False, clouds=True, cloud_density=1, always_clouds=False, ground=True,
              sun_begin=60, sun_rate=0.2, region_chunks=0):
    """music: the asset-library id of the world's own track ("" keeps the game's music); region_chunks: chunks
    in a region (0 keeps the game's length); a negative sun_rate raises the sun."""
    # An object or pattern may come written already (a world's own kinds of object).
    objs = "".join(o if isinstance(o, str) else object_xml(*o) for o in objects)
    pat = "".join(p if isinstance(p, str) else pattern_xml(*p) for p in pats)
    return (HEADER +
            f'  <worldDef world_version="1.01" world_community_version="1" world_name="{name}" '
            f'world_author="Sunward" world_description="{description}" share_id="" stage_length_override="{region_chunks}" '
            f'skip_intro="false" fog_density_pct="{fmt(fog)}" sun_rotation_up="0" ignore_shadows="false" '
            + (f'override_music="true" music_id="{music}">\n' if music else 'override_music="false">\n') +
            f'    <ambientLightColorDefault r="{ambient[0]}" g="{ambient[1]}" b="{ambient[2]}" a="255" />\n'
            f'    <sunLightDefaultIntensity>{fmt(sun_intensity)}</sunLightDefaultIntensity>\n'
            f'    <sunBeginRotation>{fmt(sun_begin)}</sunBeginRotation>\n'
            f'    <sunRotationRate>{fmt(sun_rate)}</sunRotationRate>\n'
            '    <speedIncreasePerRegion>0.2</speedIncreasePerRegion>\n'
            + sky_xml(sky) +
            '    <skyMaterial>\n      <id />\n    </skyMaterial>\n'
            '    <groundMaterial>\n      <id />\n    </groundMaterial>\n'
            f'    <showGround>{str(ground).lower()}</showGround>\n    <groundIsWater>{str(water).lower()}</groundIsWater>\n'
            f'    <showHorizon>true</showHorizon>\n    <spawnClouds>{str(clouds).lower()}</spawnClouds>\n'
            f'    <alwaysSpawnClouds>{str(always_clouds).lower()}</alwaysSpawnClouds>\n    <cloudDensity>{fmt(cloud_density)}</cloudDensity>\n'
            '    <hasBakedReflections>false</hasBakedReflections>\n'
            + (f'    <ObjectDefinitions>\n{objs}    </ObjectDefinitions>\n' if objs else '    <ObjectDefinitions />\n') +
            ('    <gameEvents>\n      <rootGroup eventID="Game Events:">\n        <events />\n      </rootGroup>\n'
               '    </gameEvents>\n' if not events else
               '    <gameEvents>\n      <rootGroup eventID="Game Events:">\n        <events>\n' + events +
               '        </events>\n      </rootGroup>\n    </gameEvents>\n') +
            '    <playerDef max_speed="600" acceleration="75" strafe_acceleration="475" strafe_max_speed="400" '
            'strafe_friction="2" player_scale="1" float_height="2.6" speed_increase_per_region="0.05">\n'
            '      <cameraOffset x="0" y="3.157" z="-15.66234" />\n'
            '      <cameraRotation x="1.644791" y="0" z="0" />\n'
            '    </playerDef>\n'
            + (f'    <patterns>\n      <mPatterns>\n{pat}      </mPatterns>\n    </patterns>\n' if pat else
               '    <patterns />\n') +
            '  </worldDef>\n</WorldSaveData>')


def basic_objects():
    return OBJECTS + [object_xml(oid, prim, mat, 0, 0, True, event=event, scale=scale, y=y)
                      for oid, prim, mat, scale, y, event in BASIC_OBJECTS]


def moves_xml():
    """What Basic's moving blocks do once placed: wait for the craft to come within reach, then move. A
    slider crosses its lane in a second; a dropper falls 170 units in half a second, speeding up, and has landed well before the craft is there."""
    def move(eid, reach, kind, seconds, offset):
        return (f'            <GameEventBase xsi:type="GameEventGroup" eventID="{eid}">\n'
                f'              <events>\n'
                f'                <GameEventBase xsi:type="GE_Delay" delayTime="{fmt(reach)}" '
                f'delayType="PlayerDistance_X_LessThan" />\n'
                f'                <GameEventBase xsi:type="GE_MoveObject">\n'
                f'                  <objectToMove type="EventSource" />\n'
                f'                  <targetObject type="EventSource" />\n'
                f'                  <moveParms moveType="{kind}" Interpolate_Time="{fmt(seconds)}">\n'
                f'                    <offset x="{fmt(offset[0])}" y="{fmt(offset[1])}" z="{fmt(offset[2])}" />\n'
                f'                  </moveParms>\n'
                f'                </GameEventBase>\n'
                f'              </events>\n'
                f'            </GameEventBase>\n')
    inner = (move("Slide", 900, "Interpolate_Smooth", 1, (0, 0, SLIDE * CELL)) +
             move("Drop", 1500, "Interpolate_EaseIn", 0.5, (0, -170, 0)))
    return group_xml("Moves", textwrap.indent(inner, "  "), 10)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / "Basic.xml").write_text(
        world_xml("Velkora", "Steer your solar craft towards the sunset.", basic_objects(), patterns(), BASIC_SKY, 1.4,
                  (100, 100, 108), events=moves_xml(), cloud_density=0.35, always_clouds=True),
        encoding="utf-8")
    (OUT / "SharedEvents.xml").write_text(world_xml("Shared Events", "", [], [], events=shared_events_xml()), encoding="utf-8")


if __name__ == "__main__":
    main()
