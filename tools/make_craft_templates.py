#!/usr/bin/env python3
"""Writes the craft's ship and trail templates into data/scenes/Main.json (replacing earlier ones).

Six ships and five trails, one per store entry (data/Store/Items.json, by m_Index), each built from the engine's
primitives so that every choice looks different in flight; with each ship its booster mounts, wing-tip effects,
planar shadow and whiz-by rays, and the templates they share: the ground blur, the sparks of a glance, the
explosion and embers of a crash, and the portals of the shield and the region warp. The flight tuning is the same for every
ship: the store sells looks, not speed. Why each value: see data/scenes/Tuning.md.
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
# name, normal tint, boosted tint, ship glow, boosted ship glow
TRAILS = [
    ("Vapour", [0.9, 0.95, 1, 0.55], [1, 1, 1, 0.9], [0.6, 0.7, 0.8, 0.5], [1, 1, 1, 0.8]),
    ("Ember", [1, 0.55, 0.2, 0.6], [1, 0.85, 0.3, 0.95], [1, 0.5, 0.2, 0.5], [1, 0.8, 0.3, 0.8]),
    ("Aurora", [0.35, 1, 0.7, 0.55], [0.6, 0.8, 1, 0.9], [0.3, 0.9, 0.6, 0.5], [0.5, 0.7, 1, 0.8]),
    ("Comet", [0.55, 0.7, 1, 0.6], [0.85, 0.9, 1, 0.95], [0.5, 0.6, 1, 0.5], [0.8, 0.9, 1, 0.8]),
    ("Solar Flare", [1, 0.8, 0.25, 0.6], [1, 0.35, 0.1, 0.95], [1, 0.75, 0.2, 0.5], [1, 0.4, 0.1, 0.8]),
]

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
    "mTriLevelupSound": "Sounds/MultiplierUp",
    "Sound_ScrapeBuilding": "Sounds/Glance",
    "Sound_Crashed": "Sounds/Crash",
    "Sound_UseShield": "Sounds/ShieldUse",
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
    # The trails hang from the two booster mounts; each mount's jet glows with the ship and bends with a roll.
    boosters = {"name": "Boosters", "id": p + "boosters", "children": [
        {"name": "MountL", "position": [-0.35, 0, -1.0], "children": [
            part("BoosterJet", "Cylinder", [0.12, 0.25, 0.12], "Glow", (0, 0, 0), oid=p + "jetL")]},
        {"name": "MountR", "position": [0.35, 0, -1.0], "children": [
            part("BoosterJet", "Cylinder", [0.12, 0.25, 0.12], "Glow", (0, 0, 0), oid=p + "jetR")]}]}
    for jet in (boosters["children"][0]["children"][0], boosters["children"][1]["children"][0]):
        jet["rotation"] = [90, 0, 0]
    # Wing-tip vapour on a hard bank (effect 0 for a right bank, 1 for a left one), spray over water.
    tips = [wing_tip(p + "tipR", 2.2, False), wing_tip(p + "tipL", -2.2, False),
            wing_tip(p + "waterR", 2.2, True), wing_tip(p + "waterL", -2.2, True)]
    shield = part("HeldShield", "Sphere", [1.2, 0.6, 2.2], "Glass", (0, 0, 0), oid=p + "shield")
    player = {"type": "Player", "shipName": name, "engineAudioSource": "@%s:AudioSource" % p,
              "mShipPivot": "@%spivot:Transform" % p, "mShipMesh": "@%smodel:MeshRenderer" % p,
              "mGlowMesh": "@%sglow:MeshRenderer" % p, "mTurnJets": "@%sjets" % p,
              "mCameraRoot": "@%scamroot:Transform" % p,
              "mJumpPowerupMesh": "@%sjump:MeshRenderer" % p, "mShieldPowerupMesh": "@%sshield:MeshRenderer" % p}
    player.update({"mBoosterRoot": "@%sboosters" % p,
                   "mBoosterJets": ["@%sjetL:MeshRenderer" % p, "@%sjetR:MeshRenderer" % p],
                   "mGroundBlurPrefab": "@groundBlur", "SkyMessageTemplate": "@skyMessage",
                   "mParticlePrefab": "@glanceSparks", "mDeathFXTemplate": "@deathFX",
                   "mDeathEmberFXTemplate": "@deathEmbers", "mShieldPortalPrefab": "@shieldPortal",
                   "mWarpPortalPrefab": "@warpPortal", "mMagnetFXPrefab": "@magnetFX",
                   "wingTipFX_Default": ["@%stipR" % p, "@%stipL" % p],
                   "wingTipFX_Water": ["@%swaterR" % p, "@%swaterL" % p]})
    player.update(TUNING)
    player.update(SOUNDS)
    return {"name": "Ship%d_%s" % (i, name), "id": p, "active": False, "layer": 11,
            "components": [{"type": "CharacterController", "mHeight": 2, "mRadius": 0.5},
                           ENGINE_HUM, player,
                           {"type": "WhizTrigger"},
                           {"type": "TrailTwist", "twistObjects": ["@%sjetL" % p, "@%sjetR" % p],
                            "rootTransform": "@%spivot:Transform" % p}],
            "children": [
                {"name": "ShipPivot", "id": p + "pivot",
                 "children": [model, glow, jets, jump, shield, boosters] + tips},
                {"name": "Wind", "components": [WIND]},
                {"name": "PlayerCameraPivot", "children": [{"name": "PlayerCameraRoot", "id": p + "camroot"}]},
                # Flattened onto the ground from the sun; the spawn manager gives it the ship's mesh.
                {"name": "Shadow", "components": [
                    {"type": "PlaneShadow", "shadowMaterial": "Materials/Library/PlanarShadow"}]},
            ]}


def wing_tip(oid, x, water):
    colour = [0.85, 0.93, 1, 0.7] if water else [1, 0.9, 0.75, 0.5]
    return {"name": ("WaterSpray" if water else "WingTip") + ("R" if x > 0 else "L"), "id": oid, "active": False,
            "position": [x, 0, -0.2],
            "components": [{"type": "ParticleSystem", "mMaterials": [mat("Trail")], "loop": True,
                            "rateOverTime": 60 if water else 40, "shape": 0, "shapeRadius": 0.1,
                            "startSpeedMin": 1, "startSpeedMax": 4, "startLifetimeMin": 0.2,
                            "startLifetimeMax": 0.4, "startSizeMin": 0.3, "startSizeMax": 0.6,
                            "gravityModifier": 1 if water else 0, "simulationSpace": 1,
                            "startColor": colour, "startColorMax": colour,
                            "colorOverLifetimeEnd": [1, 1, 1, 0]}]}


def particles(material, **settings):
    """A particle system on a library material; settings as the engine names them."""
    c = {"type": "ParticleSystem", "mMaterials": [mat(material)], "simulationSpace": 1,
         "colorOverLifetimeEnd": [1, 1, 1, 0]}
    c.update(settings)
    return c


def burst(count, **settings):
    """One burst at the start and nothing after: the system is done once its particles have lived."""
    return dict(loop=False, rateOverTime=0, bursts=[{"time": 0, "count": count}], maxParticles=count, **settings)


# Every copy lives a fixed time (the craft destroys it), so each system is done well before its copy goes: the
# explosion after 10 s, a glance's sparks after 4 s, the portals after 5 s. The embers loop until the run is
# cleaned up, at a rate their particle cap holds without dropping any.
EFFECTS = [
    ("GlanceSparks", "glanceSparks", [particles("Spark", **burst(
        24, duration=0.3, shape=1, shapeRadius=0.2, startSpeedMin=8, startSpeedMax=25, startLifetimeMin=0.2,
        startLifetimeMax=0.5, startSizeMin=0.15, startSizeMax=0.4, gravityModifier=2,
        startColor=[1, 0.9, 0.6, 1], startColorMax=[1, 0.6, 0.2, 1]))], []),
    # A white-hot flash, the fireball rolling out of it, smoke rising over it and debris falling out.
    ("CrashExplosion", "deathFX", [particles("Explosion", **burst(
        60, duration=1, shape=0, shapeRadius=2, startSpeedMin=6, startSpeedMax=22, startLifetimeMin=0.6,
        startLifetimeMax=1.4, startSizeMin=8, startSizeMax=16, sizeOverLifetimeEnd=2,
        startColor=[1, 0.75, 0.35, 1], startColorMax=[1, 0.45, 0.1, 1]))], [
        ("Flash", [particles("Explosion", **burst(
            6, duration=0.3, shape=0, shapeRadius=0.5, startSpeedMin=0, startSpeedMax=2, startLifetimeMin=0.15,
            startLifetimeMax=0.3, startSizeMin=18, startSizeMax=26, sizeOverLifetimeEnd=1.6,
            startColor=[1, 1, 0.9, 1], startColorMax=[1, 0.9, 0.7, 1]))]),
        ("Smoke", [particles("Smoke", **burst(
            30, duration=2, startDelay=0.2, shape=1, shapeRadius=3, startSpeedMin=2, startSpeedMax=7,
            startLifetimeMin=2.5, startLifetimeMax=4.5, startSizeMin=6, startSizeMax=12, sizeOverLifetimeEnd=3,
            gravityModifier=-0.15, startColor=[0.5, 0.45, 0.42, 0.75], startColorMax=[0.32, 0.29, 0.27, 0.65]))]),
        ("Debris", [particles("Spark", **burst(
            50, duration=0.5, shape=1, shapeRadius=1, startSpeedMin=15, startSpeedMax=45, startLifetimeMin=0.8,
            startLifetimeMax=2, startSizeMin=0.3, startSizeMax=0.8, gravityModifier=3,
            startColor=[1, 0.85, 0.5, 1], startColorMax=[1, 0.5, 0.15, 1]))]),
    ]),
    ("CrashEmbers", "deathEmbers", [particles(
        "Spark", loop=True, duration=1, rateOverTime=30, maxParticles=120, shape=3, shapeBox=[4, 1, 4],
        startSpeedMin=0.2, startSpeedMax=1, startLifetimeMin=1.5, startLifetimeMax=3.5, startSizeMin=0.2,
        startSizeMax=0.5, gravityModifier=-0.12, startColor=[1, 0.45, 0.1, 1], startColorMax=[1, 0.25, 0.05, 1])],
     []),
    # Where the shielded craft vanishes and comes back.
    ("ShieldPortal", "shieldPortal", [particles("Explosion", **burst(
        40, duration=0.5, shape=0, shapeRadius=3, startSpeedMin=2, startSpeedMax=8, startLifetimeMin=0.4,
        startLifetimeMax=1, startSizeMin=1.5, startSizeMax=3.5, sizeOverLifetimeEnd=0.2,
        startColor=[0.5, 0.8, 1, 1], startColorMax=[0.3, 0.6, 1, 1]))], []),
    # The mouth the craft comes out of past a region; the craft turns off its collider, so it has none.
    ("WarpPortal", "warpPortal", [particles("Explosion", **burst(
        80, duration=0.5, shape=0, shapeRadius=4, startSpeedMin=10, startSpeedMax=30,
        startLifetimeMin=0.5, startLifetimeMax=1.2, startSizeMin=2, startSizeMax=5, sizeOverLifetimeEnd=0.3,
        startColor=[0.8, 0.5, 1, 1], startColorMax=[0.5, 0.7, 1, 1]))], []),
    # The magnet's pull on a pickup, in the craft's own space.
    ("MagnetPull", "magnetFX", [particles("Spark", **burst(
        30, duration=0.2, simulationSpace=0, shape=0, shapeRadius=4, startSpeedMin=-12, startSpeedMax=-6,
        startLifetimeMin=0.25, startLifetimeMax=0.5, startSizeMin=0.3, startSizeMax=0.7,
        startColor=[0.6, 0.9, 1, 1], startColorMax=[1, 1, 1, 1]))], []),
]
EFFECT_IDS = tuple(e[1] for e in EFFECTS)


def effect(spec):
    name, oid, components, children = spec
    return {"name": name, "id": oid, "active": False, "components": components,
            "children": [{"name": n, "components": cs} for n, cs in children]}


def trail(i, spec):
    name, tint, boosted, glow, boostedGlow = spec
    t = "trail%d" % i
    streak = part("Streak", "Cube", [0.15, 0.15, 6], "Trail", (0, 0, -3.5), oid=t + "streak")
    booster = part("Booster", "Cylinder", [0.3, 1.2, 0.3], "Glow", (0, 0, -1.2), oid=t + "booster")
    booster["rotation"] = [90, 0, 0]
    booster["active"] = False
    # The streak is the twisting mesh right behind the jet; the strip left in the air is the trail itself.
    return {"name": "Trail%d_%s" % (i, name.replace(" ", "")), "id": t, "active": False,
            "components": [
                {"type": "TrailData", "mBoosterObject": "@" + t + "booster", "mNormalTrailColor": tint,
                 "mBoostedTrailColor": boosted, "mNormalGlowColor": glow, "mBoostedGlowColor": boostedGlow,
                 "mTwist": "@%sstreak:MeshRenderer" % t},
                {"type": "TrailRenderer", "mMaterials": [mat("Trail")], "mTime": 0.5, "mStartWidth": 0.6,
                 "mEndWidth": 0, "mMinVertexDistance": 2, "mStartColor": tint, "mEndColor": tint[:3] + [0],
                 "mCastShadows": False, "mReceiveShadows": False}],
            "children": [streak, booster]}


def main():
    scene = json.loads(MAIN.read_text())
    objs = [o for o in scene["objects"]
            if not o.get("id", "").startswith(("ship", "trail")) and o.get("id") not in ("playerStart", "groundBlur", "skyMessage") + EFFECT_IDS]
    objs.append({"name": "PlayerStartPoint", "id": "playerStart", "position": [0, 3.6, 0], "rotation": [0, 90, 0]})
    objs += [ship(i, s) for i, s in enumerate(SHIPS)]
    objs += [trail(i, t) for i, t in enumerate(TRAILS)]
    # The blur under a fast craft; each craft makes its own copy.
    objs.append({"name": "GroundBlur", "id": "groundBlur", "active": False, "scale": [0.6, 1, 2.5],
                 "components": [{"type": "MeshFilter", "mMesh": "Plane"},
                                {"type": "MeshRenderer", "mMaterials": [mat("GroundBlur")], "mCastShadows": False,
                                 "mReceiveShadows": False}]})
    objs += [effect(e) for e in EFFECTS]
    # Text in the sky ahead (a new region, a world's sky texts), read from far off as the craft flies at it.
    objs.append({"name": "SkyMessage", "id": "skyMessage", "active": False, "rotation": [0, 90, 0],
                 "components": [{"type": "TextMesh", "mText": "", "mColor": [1, 0.92, 0.75, 1],
                                 "mCharacterSize": 30, "mAnchor": 4, "mAlignment": 1},
                                {"type": "MeshRenderer", "mCastShadows": False, "mReceiveShadows": False}]})
    scene["objects"] = objs
    game = objs[0]["children"][0]["components"][0]
    game["mPlayerPrefab"] = ["@ship%d" % i for i in range(len(SHIPS))]
    game["mTrailPrefabs"] = ["@trail%d" % i for i in range(len(TRAILS))]
    game["mPlayerStartPoint"] = "@playerStart:Transform"
    game["primaryCameraRoot"] = "@camera:Transform"
    MAIN.write_text(json.dumps(scene, indent=1) + "\n")


if __name__ == "__main__":
    main()
