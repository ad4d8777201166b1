#!/usr/bin/env python3
"""Writes the field's ambient templates into data/scenes/Main.json (replacing earlier ones): the clouds, the
whoosh of a building flying by, the score marker's text, and the speed lines; and points the spawn manager and
the game controller at them.

Clouds are single soft ellipsoids of three proportions (the spawn manager scales each copy 3 to 5 times), big
enough to read as clouds from 16,000 units away and to cast a shadow the craft can fly through. They are
triggers on the clouds layer, so they also block the sun's power like a building does.
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
MAIN = ROOT / "data" / "scenes" / "Main.json"
LAYER_CLOUDS = 14

# name, ellipsoid scale (before the spawn manager's 3 to 5 times), trigger radius
CLOUDS = [("Cumulus", [90, 38, 60], 30), ("Stratus", [140, 22, 70], 30), ("Puff", [60, 40, 55], 25)]
IDS = ("cloud", "whoosh", "floatingText", "speedLines", "pickupBurst")


def cloud(i, spec):
    name, scale, radius = spec
    cid = "cloud%d" % i
    body = {"name": "Body", "id": cid + "body", "scale": scale,
            "components": [{"type": "MeshFilter", "mMesh": "Sphere"},
                           {"type": "MeshRenderer", "mMaterials": ["Materials/Library/Cloud"], "mCastShadows": False,
                            "mReceiveShadows": False}]}
    return {"name": "Cloud%d_%s" % (i, name), "id": cid, "active": False, "layer": LAYER_CLOUDS,
            "components": [{"type": "Cloud"},
                           {"type": "SphereCollider", "mIsTrigger": True, "mRadius": radius},
                           {"type": "PlaneShadow", "shadowMaterial": "Materials/Library/PlanarShadow",
                            "objToProjectRenderer": "@%sbody:MeshRenderer" % cid}],
            "children": [body]}


def main():
    scene = json.loads(MAIN.read_text())
    objs = [o for o in scene["objects"] if not o.get("id", "").startswith(IDS)]
    objs += [cloud(i, c) for i, c in enumerate(CLOUDS)]
    # A short 3D whoosh heard near the craft.
    objs.append({"name": "WhooshTemplate", "id": "whoosh", "active": False,
                 "components": [{"type": "AudioSource", "clip": "Sounds/Whizby", "volume": 0.6, "spatialBlend": 1, "minDistance": 10,
                                 "maxDistance": 120}]})
    objs.append({"name": "FloatingTextTemplate", "id": "floatingText", "active": False,
                 "components": [{"type": "TextMesh", "mText": "", "mCharacterSize": 3, "mFontSize": 10,
                                 "mAnchor": 4, "mAlignment": 1, "mColor": [1, 1, 1, 1]}]})
    # Drawn only in VR; the craft switches them with its air state.
    objs.append({"name": "SpeedLines", "id": "speedLines", "scale": [2, 1, 6],
                 "components": [{"type": "MeshFilter", "mMesh": "Plane"},
                                {"type": "MeshRenderer", "mMaterials": ["Materials/Library/GroundBlur"],
                                 "mCastShadows": False, "mReceiveShadows": False}]})
    # The flash where a pickup is taken: a short burst of sparks (the spawn manager pools two per pickup kind).
    objs.append({"name": "PickupBurst", "id": "pickupBurst", "active": False,
                 "components": [{"type": "ParticleSystem", "mMaterials": ["Materials/Library/Trail"], "loop": False,
                                 "duration": 0.5, "rateOverTime": 0, "bursts": [{"time": 0, "count": 40}],
                                 "shape": 0, "shapeRadius": 1, "startSpeedMin": 20, "startSpeedMax": 60,
                                 "startLifetimeMin": 0.3, "startLifetimeMax": 0.6, "startSizeMin": 1,
                                 "startSizeMax": 3, "simulationSpace": 1, "startColor": [1, 0.95, 0.7, 1],
                                 "startColorMax": [1, 0.8, 0.4, 1], "colorOverLifetimeEnd": [1, 1, 1, 0]}]})
    scene["objects"] = objs
    by_id = {o.get("id"): o for o in objs}
    for o in objs:
        for c in o.get("components", []):
            if c.get("type") == "Powerup" and not c.get("mHitEffect"):
                c["mHitEffect"] = "@pickupBurst"
    manager = next(c for c in by_id["spawnManager"]["components"] if c["type"] == "WorldSpawnManager")
    manager["mCloudPrefabs"] = ["@cloud%d" % i for i in range(len(CLOUDS))]
    manager["mCloudBlendInMat"] = "Materials/Library/CloudBlendIn"
    manager["mCloudMaterial"] = "Materials/Library/Cloud"
    manager["mWhooshSoundPrefabObj"] = "@whoosh"
    game = objs[0]["children"][0]["components"][0]
    game["floatingTextPrefab"] = "@floatingText"
    MAIN.write_text(json.dumps(scene, indent=1) + "\n")


if __name__ == "__main__":
    main()
