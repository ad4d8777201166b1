#!/usr/bin/env python3
"""Writes the field's pickups: their looks, the asset library's spawnables and the spawn manager's pickup table.

- data/Materials/Pickups/*.json: one colour per kind, so a player tells them apart at speed.
- data/scenes/AssetLibrary.json: the spawnables world files name, "Tri" (a tri taken where it stands),
  "RandomPickup" (a spot where the day's seed picks a pickup from the table) and "Portal" (a gate into a
  portal world, open by chance and spacing).
- data/scenes/Main.json: one template per table row and the spawn manager's mPowerupPrefabs.

Every model is built from the engine's primitives. The output is committed; rerun this after changing it and
review the diff.
"""
import json
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
MAIN = ROOT / "data" / "scenes" / "Main.json"
LIBRARY = ROOT / "data" / "scenes" / "AssetLibrary.json"
MATERIALS = ROOT / "data" / "Materials" / "Pickups"
ITEM_IDS = ROOT / "progression" / "ItemID.h"

# Powerup::PowerupType
BOOST, JUMP, COIN, PAIN, REGION_WARP, SHIELD = range(6)
# What the craft hears as it takes each kind (clips the game makes at load).
PICKUP_SOUNDS = {COIN: "Sounds/Tri", BOOST: "Sounds/SpeedBoost", JUMP: "Sounds/JumpPickup",
                 SHIELD: "Sounds/ShieldPickup", REGION_WARP: "Sounds/WarpPickup", PAIN: "Sounds/Pain"}

# name: (shader, colour)
COLOURS = {
    "Boost": ("Additive", [0.35, 0.85, 1.0, 0.9]),
    "Jump": ("Lit", [0.45, 0.9, 0.4, 1]),
    "Pain": ("Lit", [0.9, 0.12, 0.1, 1]),
    "Shield": ("Additive", [0.4, 0.55, 1.0, 0.8]),
    "RegionWarp": ("Additive", [0.8, 0.45, 1.0, 0.9]),
    "PortalCore": ("Additive", [1.0, 0.55, 0.9, 0.7]),
}

# The pickup radius at magnet scale 1: wide enough that flying past a little off line still takes it.
RADIUS = 20
# Tris are worth steering for but are not the whole field's colour: a bright rim over the golden face.
TRI_EDGE = 8


def item_ids():
    """ItemID's values by name, as the scene reader wants them (numbers)."""
    body = ITEM_IDS.read_text().split("enum class ItemID", 1)[1].split("};", 1)[0]
    values, n = {}, 0
    for m in re.finditer(r"^\s*(\w+)(?:\s*=\s*(\d+))?,", body, re.M):
        n = int(m.group(2)) if m.group(2) else n
        values[m.group(1)] = n
        n += 1
    return values


def mat(path):
    return "Materials/" + path


def part(name, mesh, scale, material, position=(0, 0, 0), rotation=None, oid=None):
    o = {"name": name, "position": list(position), "scale": list(scale),
         "components": [{"type": "MeshFilter", "mMesh": mesh},
                        {"type": "MeshRenderer", "mMaterials": [mat(material)], "mCastShadows": False}]}
    if rotation:
        o["rotation"] = list(rotation)
    if oid:
        o["id"] = oid
    return o


def tri_model():
    """An upright triangle facing the flight (+x): three golden bars around a glowing core."""
    e = TRI_EDGE
    h = e * 3 ** 0.5 / 2
    bars = []
    for i, (y, z, angle) in enumerate([(-h / 3, 0, 0), (h / 6, -e / 4, -60), (h / 6, e / 4, 60)]):
        bars.append(part("Edge%d" % i, "Cube", (0.8, 0.8, e), "Library/Gold", (0, y, z), (angle, 0, 0)))
    bars.append(part("Core", "Sphere", (0.3 * e, 0.3 * e, 0.3 * e), "Library/Glow"))
    return bars


def pickup_model(kind):
    if kind == COIN:
        return tri_model()
    if kind == BOOST:
        # An arrow along the flight.
        return [part("Shaft", "Cylinder", (2.5, 5, 2.5), "Pickups/Boost", (0, 0, 0), (0, 0, 90)),
                part("Head", "Cube", (5, 5, 5), "Pickups/Boost", (6, 0, 0), (45, 0, 0))]
    if kind == JUMP:
        return [part("Ball", "Sphere", (7, 7, 7), "Pickups/Jump"),
                part("Lift", "Cylinder", (2, 3, 2), "Pickups/Jump", (0, 6, 0))]
    if kind == SHIELD:
        return [part("Bubble", "Sphere", (10, 10, 10), "Pickups/Shield"),
                part("Plate", "Cube", (1, 6, 5), "Library/Steel")]
    if kind == REGION_WARP:
        return [part("Ring%d" % i, "Cylinder", (10 - 3 * i, 0.4, 10 - 3 * i), "Pickups/RegionWarp",
                     (i * 2.0, 0, 0), (0, 0, 90)) for i in range(3)]
    # Pain: a red block with spikes, to be steered around.
    return [part("Body", "Cube", (6, 6, 6), "Pickups/Pain", (0, 0, 0), (45, 45, 0)),
            part("SpikeY", "Cube", (1.2, 12, 1.2), "Pickups/Pain"),
            part("SpikeZ", "Cube", (1.2, 1.2, 12), "Pickups/Pain")]


def pickup(name, oid, kind, radius=RADIUS):
    return {"name": name, "id": oid, "active": False,
            "components": [{"type": "SphereCollider", "mRadius": radius, "mIsTrigger": True},
                           {"type": "Powerup", "mType": kind, "defaultCollisionRadius": radius,
                            "mPickupSound": PICKUP_SOUNDS[kind]}],
            "children": pickup_model(kind)}


# Rows of the pickup table: template id, name, kind, weight, min stage, max stage, unlock, spacing along x.
# Tris need no unlock, so every spot has a valid row for a new player; pain waits for the second region.
TABLE = [
    ("pickupTri", "Pickup_Tri", COIN, 3.0, 0, -1, "Undefined", 0),
    ("pickupBoost", "Pickup_Boost", BOOST, 1.0, 0, -1, "Pickup_SpeedBoost", 900),
    ("pickupJump", "Pickup_Jump", JUMP, 1.0, 0, -1, "Pickup_Jump", 600),
    ("pickupShield", "Pickup_Shield", SHIELD, 0.6, 0, -1, "Pickup_Shield", 1500),
    ("pickupRegionWarp", "Pickup_RegionWarp", REGION_WARP, 0.3, 1, -1, "Pickup_RegionWarp", 3000),
    ("pickupPain", "Pickup_Pain", PAIN, 0.5, 1, -1, "Undefined", 1200),
]


def library_objects():
    tri = pickup("Tri", "Tri", COIN)
    spot = {"name": "RandomPickup", "id": "RandomPickup", "active": False,
            "components": [{"type": "Powerup_RandomSpawner"}],
            # Shown in the world editor only: play drops objects tagged so from the template.
            "children": [dict(part("Marker", "Sphere", (4, 4, 4), "Library/Glow"), tag="EditorOnly")]}
    frame = [part("Post%d" % i, "Cube", (3, 60, 3), "Library/Steel", (0, 30, z)) for i, z in enumerate((-24, 24))]
    frame.append(part("Lintel", "Cube", (3, 3, 51), "Library/Steel", (0, 60, 0)))
    core = part("Core", "Cube", (0.5, 56, 45), "Pickups/PortalCore", (0, 30, 0), oid="portalCore")
    portal = {"name": "Portal", "id": "Portal", "active": False,
              "components": [{"type": "BoxCollider", "mCenter": [0, 30, 0], "mSize": [6, 56, 45], "mIsTrigger": True},
                             {"type": "UserWorldPortal", "portalObject": "@portalFrame", "portalCore": "@portalCore",
                              "portalCollider": "@Portal:BoxCollider", "spawnChance": 0.5,
                              "minDistanceBetweenPortals": 6000, "mMinStage": 1}],
              "children": [{"name": "Frame", "id": "portalFrame", "children": frame + [core]}]}
    return [tri, spot, portal]


def write_library():
    scene = json.loads(LIBRARY.read_text())
    made = library_objects()
    ids = {o["id"] for o in made}
    scene["objects"] = [o for o in scene["objects"] if o.get("id") not in ids] + made
    lib = scene["objects"][0]["components"][0]
    lib["mSpawnables"] = [s for s in lib["mSpawnables"] if s["id"] not in ids] + \
        [{"id": o["id"], "templateObject": "@" + o["id"]} for o in made]
    LIBRARY.write_text(json.dumps(scene, indent=2) + "\n")


def write_main():
    scene = json.loads(MAIN.read_text())
    ids = {row[0] for row in TABLE}
    objs = [o for o in scene["objects"] if o.get("id") not in ids]
    objs += [pickup(name, oid, kind) for oid, name, kind, *_ in TABLE]
    scene["objects"] = objs
    items = item_ids()
    manager = next(o for o in objs if o.get("id") == "spawnManager")["components"][0]
    manager["mPowerupPrefabs"] = [
        {"Template": "@" + oid, "mFrequency": w, "mMinStage": lo, "mMaxStage": hi,
         "mRequiredItemUnlock": items[unlock], "mMinDistanceBetween": spacing}
        for oid, _, _, w, lo, hi, unlock, spacing in TABLE]
    MAIN.write_text(json.dumps(scene, indent=1) + "\n")


def write_materials():
    MATERIALS.mkdir(parents=True, exist_ok=True)
    for name, (shader, colour) in COLOURS.items():
        (MATERIALS / (name + ".json")).write_text(json.dumps({"shader": shader, "properties": {"_Color": colour}}) + "\n")


def main():
    write_materials()
    write_library()
    write_main()


if __name__ == "__main__":
    main()
