#!/usr/bin/env python3
"""Writes data/ui/GameOver.json: the end-of-run screen (the score and tri count-ups, the rank and the daily
countdown on the left; the objectives panel with the level, the experience tally, the three objectives, the
ability slots and the configure-ship button on the right; play again, menu, leaderboard and store below), the
level-up screen that presents a new level's unlocks, and the code events that show their parts. Laid out for
the 1280 x 720 design size around the centre. Run from the repository root; the output is committed."""
import json

from uiscreen import obj, sprite, label

OUT = "data/ui/GameOver.json"

GOLD = [1, 0.82, 0.42, 1]
TEXT = [0.95, 0.93, 1, 1]
DIM_TEXT = [0.78, 0.78, 0.9, 0.95]
PANEL = [0.12, 0.14, 0.26, 0.9]
BUTTON = [0.26, 0.36, 0.62, 1]
HOVER = [0.40, 0.52, 0.86, 1]
PRESSED = [0.16, 0.22, 0.40, 1]
GREEN, GREEN_H, GREEN_P = [0.30, 0.62, 0.38, 1], [0.39, 0.81, 0.49, 1], [0.21, 0.43, 0.27, 1]


def button(name, id, pos, w, h, text, nav, depth=34, size=24, color=BUTTON, hover=HOVER, pressed=PRESSED,
           label_id=None, on_click=None, active=True, extra=None):
    ui_button = {"type": "UIButton", "hover": hover, "pressed": pressed}
    if on_click:
        ui_button["onClick"] = on_click
    comps = [sprite(w, h, depth, color, "button", autoResizeBoxCollider=True), {"type": "BoxCollider", "mSize": [w, h, 0]},
             ui_button, dict({"type": "UIKeyNavigation"}, **nav)] + (extra or [])
    return obj(name, pos, comps, [obj("Label", (0, 0, 0), [label(text, size, w - 20, h - 8, depth + 1)], id=label_id)],
               id=id, active=active)


def event(name, target, **kw):
    return obj(name, (0, 0, 0), [dict({"type": "UIPlayTween", "tweenTarget": "@" + target}, **kw)])


def pop(duration=0.3, scale=1.25):
    return {"type": "TweenScale", "enabled": False, "from": [scale, scale, 1], "to": [1, 1, 1], "duration": duration,
            "method": "EaseOut"}


def self_pop():
    # Sending the object "OnClick" plays its own pop.
    return {"type": "UIPlayTween", "resetOnPlay": True}


def fade_in(duration=0.3):
    return {"type": "TweenAlpha", "enabled": False, "from": 0, "to": 1, "duration": duration}


# --- The left panel: how the run went -------------------------------------------------------------------------
left = obj("LeftPanel", (-318, 0, 0), [{"type": "UIPanel", "depth": 31}, fade_in(0.35),
                                       {"type": "TweenPosition", "enabled": False, "from": [-380, 0, 0],
                                        "to": [-318, 0, 0], "duration": 0.35, "method": "EaseOut"}], [
    obj("Box", (0, 0, 0), [sprite(580, 620, 31, PANEL, "panel")]),
    obj("Epitaph", (0, 262, 0), [label("", 30, 540, 44, 32, DIM_TEXT)], id="epitaph"),
    obj("Caption", (0, 204, 0), [label("SCORE", 26, 300, 32, 32, DIM_TEXT)]),
    obj("ScoreLabel", (0, 146, 0), [label("0", 78, 540, 88, 33, TEXT)], id="score"),
    obj("HighscoreBanner", (0, 84, 0), [label("", 32, 500, 40, 33, GOLD), pop(0.5, 1.6), self_pop()], id="banner"),
    obj("RankLabel", (0, 30, 0), [label("", 24, 540, 60, 32, TEXT), pop(0.25, 1.15), self_pop()], id="rank"),
    obj("RunStats", (0, -18, 0), [label("", 20, 540, 28, 32, DIM_TEXT)], id="runStats"),
    obj("Countdown", (0, -52, 0), [label("", 22, 540, 30, 32, DIM_TEXT)], id="countdown"),
    button("PlayAgainBtn", "btnPlayAgain", (0, -126, 0), 340, 70, "PLAY AGAIN",
           {"onDown": "@btnHome", "onRight": "@btnConfigure"}, size=32, color=GREEN, hover=GREEN_H, pressed=GREEN_P,
           extra=[pop(0.35, 1.2)]),
    button("HomeBtn", "btnHome", (-180, -222, 0), 164, 64, "MENU",
           {"onUp": "@btnPlayAgain", "onRight": "@btnLeaderboard"}),
    button("LeaderboardBtn", "btnLeaderboard", (0, -222, 0), 164, 64, "SCORES",
           {"onUp": "@btnPlayAgain", "onLeft": "@btnHome", "onRight": "@btnStore"}),
    button("StoreBtn", "btnStore", (180, -222, 0), 164, 64, "STORE", {"onUp": "@btnPlayAgain", "onLeft": "@btnLeaderboard",
                                                                     "onRight": "@btnConfigure"},
           size=20, label_id="storeLabel", on_click=[{"target": "@gameover", "method": "OnClickStore"}]),
    button("ControlsBtn", "btnControls", (0, -290, 0), 220, 40, "Controls", {"onUp": "@btnHome"}, size=18,
           label_id="controlsLabel", active=False),
], id="leftPanel", active=False)

# --- The objectives panel ---------------------------------------------------------------------------------------
xp_pip = obj("XPPip", (0, 0, 0), [], [
    obj("UnactiveVisual", (0, 0, 0), [sprite(24, 24, 36, [0.32, 0.34, 0.48, 1], "tri", spriteType="Simple")]),
    obj("ActiveVisual", (0, 0, 0), [sprite(24, 24, 37, GOLD, "tri", spriteType="Simple"), pop(0.25, 1.8)],
        id="xpPipLit", active=False),
    obj("Activate", (0, 0, 0), [{"type": "UIPlayTween", "tweenTarget": "@xpPipLit", "ifDisabledOnPlay": "EnableThenPlay",
                                 "resetOnPlay": True}]),
], id="xpPip", active=False)

slide = {"type": "TweenPosition", "enabled": False, "from": [0, 0, 0], "to": [720, 0, 0], "duration": 0.35,
         "method": "EaseIn"}
objective = obj("Objective_0", (0, 0, 0), [], [
    obj("Animroot", (0, 0, 0), [slide], [
        obj("Button", (0, 0, 0), [sprite(520, 84, 34, [0.2, 0.24, 0.42, 1], "panel")], [
            obj("Label", (-20, 8, 0), [label("", 22, 460, 56, 35, TEXT, "Center", "ShrinkContent")]),
            obj("rewardgrid", (0, -28, 0), [{"type": "UIGrid", "arrangement": "Horizontal", "cellWidth": 26,
                                              "cellHeight": 24, "pivot": "Center"}]),
        ]),
    ], id="objAnim"),
    obj("event_slideOut", (0, 0, 0), [{"type": "UIPlayTween", "tweenTarget": "@objAnim", "resetOnPlay": True,
                                        "onFinished": [{"target": "@objectives", "method": "ObjectiveLerpOutComplete"}]}]),
    obj("event_slideIn", (0, 0, 0), [{"type": "UIPlayTween", "tweenTarget": "@objAnim", "playDirection": "Reverse"}]),
], id="objective0")


def ability_slot(i):
    return obj("GameOver_ability_slot_%d" % i, (-84 + 84 * i, -200, 0), [sprite(68, 68, 34, [0.2, 0.24, 0.42, 1], "panel")], [
        obj("icon", (0, 0, 0), [sprite(48, 48, 35, [1, 1, 1, 1], "tri", spriteType="Simple")], active=False)],
        active=False)


objectives = obj("Screen_Objectives", (0, 0, 0), [
    {"type": "VantorScreen_ObjectivesPanel", "configureShipBtn": "@btnConfigure", "xpPipTemplate": "@xpPip",
     "objectivesTable": "@objTable:UITable", "objective_0": "@objective0",
     "finishedObjectiveSound": "Sounds/Tri", "levelupSound": "Sounds/MultiplierUp",
     "maxLevelMsg": "@maxLevel", "xpTallyContainer": "@tally:UIGrid", "objectivesCenterObj": "@objCenter"}], [
    obj("Box", (0, 0, 0), [sprite(580, 620, 31, PANEL, "panel")]),
    obj("Title", (0, 268, 0), [label("OBJECTIVES", 30, 400, 40, 32, GOLD)]),
    obj("NextLevelLabel", (0, 226, 0), [label("Level: 1/24", 26, 400, 34, 32, TEXT)]),
    obj("XPTally", (0, 190, 0), [{"type": "UIGrid", "arrangement": "Horizontal", "cellWidth": 28, "cellHeight": 26,
                                  "pivot": "Center"}], id="tally"),
    obj("MaxLevelMsg", (0, 190, 0), [label("MAXIMUM LEVEL", 24, 400, 30, 32, GOLD)], id="maxLevel", active=False),
    obj("ObjectivesCenter", (0, 16, 0), [], id="objCenter"),
    # The table lays its rows out from its left edge.
    obj("Objectives", (-260, 150, 0), [{"type": "UITable", "columns": 1, "padding": [0, 6]}], [objective], id="objTable"),
    obj("AbilitiesCaption", (0, -148, 0), [label("ABILITIES", 20, 300, 26, 32, DIM_TEXT)]),
    ability_slot(0), ability_slot(1), ability_slot(2),
    button("ConfigureShipBtn", "btnConfigure", (0, -268, 0), 300, 60, "CONFIGURE SHIP", {"onLeft": "@btnPlayAgain"},
           size=24),
    xp_pip,
], id="objectives")

# The right panel stands beside the end-of-run screen, not inside it, so the pause shows the objectives too.
right = obj("RightPanel", (318, 0, 0), [{"type": "UIPanel", "depth": 31}, fade_in(0.35),
                                        {"type": "TweenPosition", "enabled": False, "from": [380, 0, 0],
                                         "to": [318, 0, 0], "duration": 0.35, "method": "EaseOut"}],
            [objectives], id="rightPanel", active=False)

gameover = obj("Screen_GameOver", (0, 0, 0), [
    {"type": "UIPanel", "depth": 30}, fade_in(0.3),
    {"type": "VantorScreen_GameOver", "objectivesPanel": "@objectives:VantorScreen_ObjectivesPanel",
     "scoreLabel": "@score:UILabel", "configureShipBtn": "@btnConfigure", "retryBtn": "@btnPlayAgain",
     "leaderboardBtn": "@btnLeaderboard", "rankLabel": "@rank:UILabel", "countdownLabel": "@countdown:UILabel",
     "endGameRunStatsLabel": "@runStats:UILabel", "endGameEpitaph": "@epitaph:UILabel",
     "totalTris": "@storeLabel:UILabel", "highscoreBanner": "@banner:UILabel",
     "controlsToggleButton": "@btnControls", "controlsToggleLabel": "@controlsLabel:UILabel"}], [
    obj("Dim", (0, 0, 0), [sprite(4000, 2000, 30, [0.03, 0.03, 0.09, 0.55])]),
    left,
], id="gameover", active=False)

# --- The level-up screen ------------------------------------------------------------------------------------------
levelup = obj("Screen_Levelup", (0, 0, 0), [
    {"type": "VantorScreen_Levelup", "nextBtn": "@btnNext", "panels": ["@lvlDim:TweenAlpha", "@lvlBox:TweenAlpha"]}], [
    obj("Dim", (0, 0, 0), [{"type": "UIPanel", "depth": 60}, fade_in(0.3)], [
        obj("Shade", (0, 0, 0), [sprite(4000, 2000, 60, [0.02, 0.02, 0.06, 0.75]),
                                 {"type": "BoxCollider", "mSize": [4000, 4000, 0]}])], id="lvlDim"),
    obj("Box", (0, 0, 0), [{"type": "UIPanel", "depth": 61}, fade_in(0.3)], [
        obj("Frame", (0, 0, 0), [sprite(640, 420, 61, [0.16, 0.2, 0.34, 1], "panel")]),
        obj("LevelUpHeader", (0, 160, 0), [label("UNLOCKED LEVEL 2", 40, 600, 52, 62, GOLD)]),
        obj("LevelupItemInfoParent", (0, 10, 0), [{"type": "TweenPosition", "enabled": False, "from": [640, 10, 0],
                                                    "to": [0, 10, 0], "duration": 0.3, "method": "EaseOut"}], [
            obj("texture", (0, 70, 0), [{"type": "UITexture", "width": 96, "height": 96, "depth": 62}], active=False),
            obj("ItemInfoHeader", (0, 40, 0), [label("", 34, 580, 44, 62, TEXT)]),
            obj("ItemInfoDesc", (0, -40, 0), [label("", 24, 560, 100, 62, DIM_TEXT, "Center", "ShrinkContent")]),
        ], id="itemInfo"),
        button("NextBtn", "btnNext", (0, -160, 0), 240, 64, "NEXT", {"startsSelected": True}, depth=63, size=28,
               color=GREEN, hover=GREEN_H, pressed=GREEN_P,
               on_click=[{"target": "@objectives", "method": "LevelUpNextButton"}]),
    ], id="lvlBox"),
], id="levelup", active=False)

# Code events live outside the screens they show: a code event is found among active objects only.
events = [
    # The objectives panel of the last game over goes at once and comes in again with the right panel.
    obj("DeathScreen_Activate", (0, 0, 0), [
        {"type": "UIPlayTween", "tweenTarget": "@gameover", "ifDisabledOnPlay": "EnableThenPlay", "resetOnPlay": True},
        {"type": "UIPlayTween", "tweenTarget": "@rightPanel", "playDirection": "Reverse",
         "disableWhenFinished": "DisableAfterReverse"}]),
    obj("DeathScreen_Deactivate", (0, 0, 0), [
        {"type": "UIPlayTween", "tweenTarget": "@gameover", "playDirection": "Reverse",
         "disableWhenFinished": "DisableAfterReverse"},
        {"type": "UIPlayTween", "tweenTarget": "@rightPanel", "playDirection": "Reverse",
         "disableWhenFinished": "DisableAfterReverse"}]),
    event("DeathScreen_Left_Activate", "leftPanel", ifDisabledOnPlay="EnableThenPlay", resetOnPlay=True),
    event("DeathScreen_Right_Activate", "rightPanel", ifDisabledOnPlay="EnableThenPlay", resetOnPlay=True),
    event("DoHighscoreAnim", "banner", resetOnPlay=True),
    event("DeathScreen_RestartBtn_Activate", "btnPlayAgain", resetOnPlay=True),
    event("Levelup_ItemSlideIn", "itemInfo", resetOnPlay=True),
    # The pause shows the run's objectives beside its buttons.
    event("Pause_Activate", "rightPanel", ifDisabledOnPlay="EnableThenPlay", resetOnPlay=True),
    event("Pause_Deactivate", "rightPanel", playDirection="Reverse", disableWhenFinished="DisableAfterReverse"),
]

with open(OUT, "w") as f:
    f.write(json.dumps({"objects": [gameover, right, levelup] + events}, indent=2) + "\n")
print("wrote " + OUT)
