#!/usr/bin/env python3
"""Writes data/ui/GameHud.json, the in-run HUD: the score top left, the multiplier with its five tri-combo
pips top right, the jump and shield counters bottom left, the ability slots bottom right, the centre message,
the portal indicator, the pause button and the pause panel, and the code events that show and hide them. Laid
out for the 1280 x 720 design size around the centre. Run from the repository root; the output is committed."""
import json

from uiscreen import obj, sprite, label

OUT = "data/ui/GameHud.json"


def button(name, id, pos, w, h, text, nav=None, depth=42, size=26, label_id=None):
    comps = [sprite(w, h, depth, PANEL, "button", autoResizeBoxCollider=True), {"type": "BoxCollider", "mSize": [w, h, 0]},
             {"type": "UIButton", "hover": HOVER, "pressed": PRESSED}]
    if nav is not None:
        comps.append(dict({"type": "UIKeyNavigation"}, **nav))
    return obj(name, pos, comps, [obj("Label", (0, 0, 0), [label(text, size, w - 20, h - 8, depth + 1)], id=label_id)],
               id=id)


def event(name, target, **kw):
    return obj(name, (0, 0, 0), [dict({"type": "UIPlayTween", "tweenTarget": "@" + target}, **kw)])


GOLD = [1, 0.82, 0.42, 1]
TEXT = [0.95, 0.93, 1, 1]
PANEL = [0.12, 0.14, 0.26, 0.78]
HOVER = [0.36, 0.45, 0.78, 1]
PRESSED = [0.13, 0.17, 0.30, 1]

# The score: the backdrop slides right as the score outgrows it (the screen moves scoreBG).
score = obj("Score", (-620, 322, 0), [], [
    obj("ScoreBG", (0, 0, 0), [], [obj("Backdrop", (120, 0, 0), [sprite(300, 56, 1, PANEL, "panel")])], id="scoreBG"),
    obj("ScoreLabel", (12, 0, 0), [label("0", 40, 600, 48, 3, TEXT, "Left", "ResizeFreely")], id="scoreLabel"),
])

# One pip: unlit (a black tri) and lit (a gold tri that pops in); "Filled" flashes it with the full combo and
# puts it out.
pip = obj("Pip", (0, 0, 0), [], [
    obj("UnactiveVisual", (0, 0, 0), [sprite(26, 26, 12, [0, 0, 0, 1], "tri", spriteType="Simple")]),
    obj("ActiveVisual", (0, 0, 0), [sprite(26, 26, 13, GOLD, "tri", spriteType="Simple"),
                                    {"type": "TweenScale", "enabled": False, "from": [1.8, 1.8, 1], "to": [1, 1, 1],
                                     "duration": 0.2},
                                    {"type": "TweenColor", "enabled": False, "from": [1, 1, 1, 1], "to": GOLD,
                                     "duration": 0.15, "tweenGroup": 1}], id="pipLit", active=False),
    obj("Activate", (0, 0, 0), [{"type": "UIPlayTween", "tweenTarget": "@pipLit", "ifDisabledOnPlay": "EnableThenPlay",
                                 "resetOnPlay": True}]),
    # The flash ends unlit: the combo starts over with it.
    obj("Filled", (0, 0, 0), [{"type": "UIPlayTween", "tweenTarget": "@pipLit", "tweenGroup": 1, "resetOnPlay": True,
                               "disableWhenFinished": "DisableAfterForward"}]),
], id="pip")
multiplier = obj("Multiplier", (470, 310, 0), [], [
    obj("MultiplierBG", (0, 0, 0), [sprite(220, 84, 10, PANEL, "panel"),
                                    {"type": "TweenColor", "enabled": False, "from": [1, 0.2, 0.2, 1],
                                     "to": [1, 1, 1, 1], "duration": 0.6}], id="multBG"),
    obj("MultiplierLabel", (0, 14, 0), [label("x1", 36, 200, 42, 12, GOLD)], id="multLabel"),
    obj("Pips", (0, -22, 0), [{"type": "UIGrid", "arrangement": "Horizontal", "cellWidth": 34, "cellHeight": 30,
                               "pivot": "Center"}], [pip], id="pips"),
], id="multRoot")
downgrade = event("Multiplier_Downgrade", "multBG", resetOnPlay=True)


def pickup_slot(i, x, title, active=True):
    return obj("PickupSlot%d" % i, (x, -318, 0), [], [
        obj("Holder", (0, 0, 0), [sprite(150, 56, 10, PANEL, "panel")], [
            obj("Title", (0, 36, 0), [label(title, 18, 140, 22, 11, [0.8, 0.8, 0.9, 0.9])]),
            obj("Model", (-44, 0, 0), [sprite(36, 36, 12, [0.55, 0.85, 1, 1], "tri", spriteType="Simple")],
                id="slotModel%d" % i, active=False),
            obj("Counter", (22, 0, 0), [label("0/0", 30, 90, 40, 12, TEXT)], id="slotCounter%d" % i, active=False),
        ], id="slotHolder%d" % i, active=active)])


pickups = [pickup_slot(0, -540, "JUMPS"), pickup_slot(1, -380, "SHIELDS"), pickup_slot(2, -220, "", False)]


def ability_slot(i, x):
    return obj("AbilitySlot%d" % i, (x, -318, 0), [], [
        obj("Holder", (0, 0, 0), [sprite(64, 64, 10, PANEL, "panel")], [
            obj("Icon", (0, 0, 0), [sprite(44, 44, 11, [1, 1, 1, 1], "tri", spriteType="Simple")], id="abilityIcon%d" % i,
                active=False)], id="abilityHolder%d" % i, active=False)])


abilities = [ability_slot(i, 440 + 76 * i) for i in range(3)]

# The centre message rises into place when shown.
message = obj("HudMessage", (0, 170, 0), [], [
    obj("Anim", (0, -300, 0), [{"type": "TweenPosition", "enabled": False, "from": [0, -300, 0], "to": [0, 0, 0],
                                "duration": 0.3, "method": "EaseOut"}], [
        obj("Backdrop", (0, 0, 0), [sprite(700, 60, 20, [0.05, 0.06, 0.14, 0.6], "panel")]),
        obj("MessageLabel", (0, 0, 0), [label("", 34, 680, 50, 21, GOLD)], id="msgLabel"),
    ], id="msgAnim"),
], id="msgObj", active=False)
message_event = event("Hud_Message_Activate", "msgAnim", ifDisabledOnPlay="EnableThenPlay", resetOnPlay=True)
message_show = obj("Hud_Message_Show", (0, 0, 0), [{"type": "UIPlayTween", "tweenTarget": "@msgObj",
                                                    "ifDisabledOnPlay": "EnableThenPlay"}])

portal = obj("PortalIndicator", (0, 322, 0), [sprite(300, 44, 10, [0.45, 0.2, 0.7, 0.85], "panel")], [
    obj("Label", (0, 0, 0), [label("PORTAL WORLD", 26, 280, 36, 11, TEXT)])], id="portalIndicator", active=False)

# The floating bonus: copies rise and fade over a second.
extra = obj("ExtraScore", (-470, 262, 0), [label("0", 32, 300, 40, 30, GOLD),
                                           {"type": "TweenPosition", "enabled": False, "from": [-470, 262, 0],
                                            "to": [-470, 222, 0], "duration": 0.9},
                                           {"type": "TweenAlpha", "enabled": False, "from": 1, "to": 0, "duration": 0.9},
                                           {"type": "UIPlayTween", "resetOnPlay": True}], id="extraScore", active=False)

pause_button = button("PauseButton", "btnPause", (596, 250, 0), 64, 56, "II", size=28)
jump_button = button("JumpButton", "btnJump", (540, -200, 0), 140, 90, "JUMP", size=30)
jump_button["active"] = False

# Under the dialogs (depth 40), so the quit question it asks takes the clicks.
pause_panel = obj("PausePanel", (0, 0, 0), [{"type": "UIPanel", "depth": 30},
                                            {"type": "TweenAlpha", "enabled": False, "from": 0, "to": 1,
                                             "duration": 0.15}], [
    obj("Dim", (0, 0, 0), [sprite(4000, 2000, 40, [0.02, 0.03, 0.08, 0.6]), {"type": "BoxCollider", "mSize": [4000, 4000, 0]}]),
    # Left of centre: the objectives panel stands on the right while paused.
    obj("Box", (-318, 0, 0), [sprite(460, 420, 41, [0.16, 0.2, 0.32, 1], "panel")], [
        obj("Title", (0, 160, 0), [label("Paused", 44, 400, 54, 42, GOLD)]),
        button("Resume", "btnResume", (0, 80, 0), 320, 60, "Resume", {"onDown": "@btnCamera", "startsSelected": True}),
        button("Camera", "btnCamera", (0, 0, 0), 320, 60, "Default", {"onUp": "@btnResume", "onDown": "@btnQuit"},
               label_id="cameraLabel"),
        button("Controls", "btnControls", (0, -80, 0), 320, 60, "Controls", {"onUp": "@btnCamera", "onDown": "@btnQuit"},
               label_id="controlsLabel"),
        button("Quit", "btnQuit", (0, -160, 0), 320, 60, "Quit Run", {"onUp": "@btnCamera"}),
    ]),
], id="pausePanel", active=False)
pause_panel["children"][1]["children"][3]["active"] = False

hud = obj("Screen_GameHud", (0, 0, 0), [
    {"type": "UIPanel", "depth": 5},
    {"type": "TweenAlpha", "enabled": False, "from": 0, "to": 1, "duration": 0.25},
    {"type": "VantorScreen_GameHud", "hudMsgObj": "@msgObj", "hudMsgAnim": "@msgAnim:Transform",
     "multiplierPipTemplate": "@pip", "multiplierPipGrid": "@pips:UIGrid", "multiplierBG": "@multBG:UISprite",
     "scoreLabel": "@scoreLabel:UILabel", "multiplierLabel": "@multLabel:UILabel", "messageLabel": "@msgLabel:UILabel",
     "multiplierRoot": "@multRoot", "pauseButton": "@btnPause", "resumeButton": "@btnResume",
     "cameraToggleButton": "@btnCamera", "mainMenuButton": "@btnQuit", "portalIndicatorObj": "@portalIndicator",
     "cameraModeLabel": "@cameraLabel:UILabel", "controlsToggleButton": "@btnControls",
     "controlsToggleLabel": "@controlsLabel:UILabel", "extraScoreTemplate": "@extraScore:UILabel",
     "scoreBGParent": "@scoreBG:Transform", "scoreBGShiftPerDigit": 18, "scoreBGMinDigits": 9,
     "jumpButton": "@btnJump",
     "pickupSlots": [{"model": "@slotModel%d" % i, "counterLabel": "@slotCounter%d:UILabel" % i,
                      "holder": "@slotHolder%d" % i} for i in range(3)],
     "abilitySlots": [{"icon": "@abilityIcon%d:UISprite" % i, "holder": "@abilityHolder%d" % i} for i in range(3)]}],
    [score, multiplier, downgrade] + pickups + abilities +
    [message, message_event, portal, extra, pause_button, jump_button, pause_panel], id="hud", active=False)

# Code events live outside the screen they show: a code event is found among active objects only.
events = [
    event("GameHud_Activate", "hud", ifDisabledOnPlay="EnableThenPlay"),
    event("GameHud_Deactivate", "hud", playDirection="Reverse", disableWhenFinished="DisableAfterReverse"),
    event("Pause_Activate", "pausePanel", ifDisabledOnPlay="EnableThenPlay", resetIfDisabled=True),
    event("Pause_Deactivate", "pausePanel", playDirection="Reverse", disableWhenFinished="DisableAfterReverse"),
    message_show,
]

with open(OUT, "w") as f:
    f.write(json.dumps({"objects": [hud] + events}, indent=2) + "\n")
print("wrote " + OUT)
