#!/usr/bin/env python3
"""Writes the craft's ship and trail templates into data/scenes/Main.json (replacing earlier ones).

Six ships and five trails, one per store entry (data/Store/Items.json, by m_Index), each built from the engine's
primitives so that every choice looks different in flight. The flight tuning is the same for every ship: the
store sells looks, not speed. Why each value: see data/scenes/Tuning.md.
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
MAIN = ROOT / "data" / "scenes" / "Main.json"

# name, body primitive, body scale, wing scale, wing offset, material, accent material
SHIPS = [
    ("Sparrow", "Cube", [0.6, 0.3, 1.6], [2.4, 0.08, 0.7], 0.0, "Steel", "Glow"),
    ("Kestrel", "Capsule", [0.45, 0.45, 1.8], [2.8, 0.06, 0.5], -0.3, "Gold", "Glow"),
    ("Heron", "Cylinder", [0.4, 0.9, 0.4], [3.6, 0.05, 0.9], 0.2, "Glass", "Glow"),
    ("Albatross", "Cube", [0.5, 0.25, 1.4], [4.4, 0.05, 0.6], 0.0, "Facade", "Gold"),
    ("Condor", "Sphere", [0.9, 0.6, 1.6], [3.0, 0.1, 1.1], -0.2, "Concrete", "Glow"),
    ("Phoenix", "Capsule", [0.5, 0.5, 2.0], [3.2, 0.06, 0.8], 0.4, "Gold", "Steel"),
]
TRAILS = [("Vapour", "Steel"), ("Ember", "Gold"), ("Aurora", "Glass"), ("Comet", "Glow"), ("Solar Flare", "Facade")]

# Flight tuning the scene sets on every ship (the world files set the rest, per world).
TUNING = {
    "accel": 150,
    "absoluteMaxSpeed": 1000,
    "mPointsPerDistance": 0.1,
    "mPowerupBoostTime": 3,
    "mPowerupBoostMaxSpeedScale": 1.5,
    "mPowerupBoostAccelScale": 4,
    "mPowerupJumpImpulse": 100,
    "reboundForce": 50,
    "mPowerMeterLevels": [
        {"mMeterScale": 0.15, "mSpeedScale": 0.05},
        {"mMeterScale": 0.4, "mSpeedScale": 0.6},
        {"mMeterScale": 0.7, "mSpeedScale": 0.85},
        {"mMeterScale": 1.0, "mSpeedScale": 1.0},
    ],
}

# The craft's sounds (made in core/GameSounds.cpp). Every ship sounds the same: like the tuning, the store sells
# looks. The engine hum's pitch follows the speed (the craft sets it each frame); the wind is a quiet bed under
# it, so the field feels fast even at the stall speed.
SOUNDS = {
    "Sound_Jumped": "Sounds/Jump",
    "mMeterSound": "Sounds/PowerLow",
    "mPowerupGrabSound1": "Sounds/Grab1",
    "mPowerupGrabSound2": "Sounds/Grab2",
}
ENGINE_HUM = {"type": "AudioSource", "clip": "Sounds/EngineLoop", "loop": True, "playOnAwake": True,
              "volume": 0.35}
WIND = {"type": "AudioSource", "clip": "Sounds/WindLoop", "loop": True, "playOnAwake": True, "volume": 0.25}


def mat(name):
    return "Materials/Library/" + name


def part(name, mesh, scale, material, position=(0, 0, 0), oid=None):
    o = {"name": name, "position": list(position), "scale": scale,
         "components": [{"type": "MeshFilter", "mMesh": mesh},
                        {"type": "MeshRenderer", "mMaterials": [mat(material)]}]}
    if oid:
        o["id"] = oid
    return o


def ship(i, spec):
    name, body, bodyScale, wingScale, wingZ, material, accent = spec
    p = "ship%d" % i
    model = part("playership", body, [1, 1, 1], material, oid=p + "model")
    # The model's own scale is the world's craft scale (set at run start); its shape lives in its children.
    model["components"] = [{"type": "MeshFilter", "mMesh": body},
                           {"type": "MeshRenderer", "mMaterials": [mat(material)]}]
    model["scale"] = [1, 1, 1]
    model["children"] = [
        part("Body", body, bodyScale, material),
        part("Wing", "Cube", wingScale, material, (0, 0, wingZ)),
        part("Fin", "Cube", [0.05, 0.4, 0.4], accent, (0, 0.3, -0.6)),
    ]
    glow = part("Glow", "Sphere", [0.3, 0.3, 0.3], "Glow", (0, 0, -0.9), oid=p + "glow")
    jets = {"name": "TurnJets", "id": p + "jets", "active": False, "children": [
        part("JetL", "Cylinder", [0.1, 0.2, 0.1], "Glow", (-1.0, 0, -0.3)),
        part("JetR", "Cylinder", [0.1, 0.2, 0.1], "Glow", (1.0, 0, -0.3))]}
    jump = part("HeldJump", "Sphere", [0.25, 0.25, 0.25], "Gold", (0, 0.45, 0), oid=p + "jump")
    shield = part("HeldShield", "Sphere", [1.2, 0.6, 2.2], "Glass", (0, 0, 0), oid=p + "shield")
    player = {"type": "Player", "shipName": name, "engineAudioSource": "@%s:AudioSource" % p,
              "mShipPivot": "@%spivot:Transform" % p, "mShipMesh": "@%smodel:MeshRenderer" % p,
              "mGlowMesh": "@%sglow:MeshRenderer" % p, "mTurnJets": "@%sjets" % p,
              "mCameraRoot": "@%scamroot:Transform" % p,
              "mJumpPowerupMesh": "@%sjump:MeshRenderer" % p, "mShieldPowerupMesh": "@%sshield:MeshRenderer" % p}
    player.update(TUNING)
    player.update(SOUNDS)
    return {"name": "Ship%d_%s" % (i, name), "id": p, "active": False, "layer": 11,
            "components": [{"type": "CharacterController", "mHeight": 2, "mRadius": 0.5},
                           ENGINE_HUM, player],
            "children": [
                {"name": "ShipPivot", "id": p + "pivot", "children": [model, glow, jets, jump, shield]},
                {"name": "Wind", "components": [WIND]},
                {"name": "PlayerCameraPivot", "children": [{"name": "PlayerCameraRoot", "id": p + "camroot"}]},
            ]}


def trail(i, spec):
    name, material = spec
    return {"name": "Trail%d_%s" % (i, name.replace(" ", "")), "id": "trail%d" % i, "active": False,
            "children": [part("Streak", "Cube", [0.15, 0.15, 6], material, (0, 0, -3.5))]}


def main():
    scene = json.loads(MAIN.read_text())
    objs = [o for o in scene["objects"]
            if not o.get("id", "").startswith(("ship", "trail")) and o.get("id") != "playerStart"]
    objs.append({"name": "PlayerStartPoint", "id": "playerStart", "position": [0, 3.6, 0], "rotation": [0, 90, 0]})
    objs += [ship(i, s) for i, s in enumerate(SHIPS)]
    objs += [trail(i, t) for i, t in enumerate(TRAILS)]
    scene["objects"] = objs
    game = objs[0]["children"][0]["components"][0]
    game["mPlayerPrefab"] = ["@ship%d" % i for i in range(len(SHIPS))]
    game["mTrailPrefabs"] = ["@trail%d" % i for i in range(len(TRAILS))]
    game["mPlayerStartPoint"] = "@playerStart:Transform"
    game["primaryCameraRoot"] = "@camera:Transform"
    MAIN.write_text(json.dumps(scene, indent=1) + "\n")


if __name__ == "__main__":
    main()
