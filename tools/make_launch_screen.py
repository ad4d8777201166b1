#!/usr/bin/env python3
"""Writes data/ui/Launch.json, the launch screen: a dusk sky over the skyline with the setting sun, the
title, the main menu list, the status line, the terms-of-use panel and the splash with its fade. The screen
is laid out for the 1280 x 720 design size around the centre; backdrops are wider so that wider windows
still have sky and skyline to their edges. Run from the repository root; the output is committed."""
import json

from uiscreen import obj, sprite, label

OUT = "data/ui/Launch.json"


# A soft tick as the pointer or the selection comes onto a control, and a click when it is pressed
# (core/GameSounds.cpp).
SOUNDS = [{"type": "UIPlaySound", "audioClip": "Sounds/MenuMove", "trigger": "OnMouseOver", "volume": 0.5},
          {"type": "UIPlaySound", "audioClip": "Sounds/MenuClick", "trigger": "OnClick", "volume": 0.8}]


def button(name, id, pos, w, h, text, color, hover, pressed, nav, depth=22, size=26):
    return obj(name, pos, [sprite(w, h, depth, color, "button", autoResizeBoxCollider=True),
                           {"type": "BoxCollider", "mSize": [w, h, 0]},
                           {"type": "UIButton", "hover": hover, "pressed": pressed},
                           dict({"type": "UIKeyNavigation"}, **nav)] + SOUNDS,
               [obj("Label", (0, 0, 0), [label(text, size, w - 24, h - 8, depth + 1)])], id=id)


def texture(path, w, h, depth, color=None, inset=0.0):
    d = {"type": "UITexture", "texture": path, "width": w, "height": h, "depth": depth}
    if color:
        d["color"] = color
    if inset:
        # Stops half a texel short of the strip's ends, where filtering would wrap round to the far end.
        d["uvRect"] = [0, inset, 1, 1 - 2 * inset]
    return d


TOP = [0.08, 0.07, 0.19, 1]
# The sky: night blue at the top through mauve to the sun's orange at the horizon, one smooth strip
# (tools/make_sky_gradients.py) stretched across the screen; its flat night blue runs on above the top edge.
sky = [obj("Sky", (0, 0, 0), [sprite(4000, 2000, 0, TOP)]),
       obj("Gradient", (0, 0, 0), [texture("ui/Textures/LaunchSky", 4000, 720, 1, inset=0.002)])]

sun = obj("Sun", (0, -235, 0), [texture("ui/Sprites/sun", 260, 260, 2, [1, 0.9, 0.55, 1])])

# The endless field of buildings, in silhouette.
SILHOUETTE = [0.05, 0.04, 0.10, 1]
heights = [70, 130, 95, 180, 60, 150, 110, 205, 85, 140, 65, 120, 175, 90, 155, 75, 200, 100, 135, 80, 165, 60,
           125, 190, 95, 145, 70, 115]
bw = 48
x0 = -(len(heights) * bw) / 2 + bw / 2
city = [obj("Building%d" % i, (x0 + i * bw, -360 + h / 2, 0), [sprite(bw - 6, h, 3, SILHOUETTE)])
        for i, h in enumerate(heights)]
for side, tag in ((-1, "L"), (1, "R")):
    for j, h in enumerate([110, 160, 80, 140, 100, 175, 90]):
        x = side * (len(heights) * bw / 2 + bw / 2 + j * bw)
        city.append(obj("Building%s%d" % (tag, j), (x, -360 + h / 2, 0), [sprite(bw - 6, h, 3, SILHOUETTE)]))

title = obj("Title", (0, 232, 0), [label("SUNWARD", 104, 900, 120, 5, [1, 0.82, 0.42, 1])])
subtitle = obj("Subtitle", (0, 160, 0),
               [label("Fly toward the setting sun. Stay out of the shadows.", 26, 900, 36, 5, [0.86, 0.84, 0.98, 0.95])])

# The main menu: the list fills in one copy of the row per entry, the entry's name in the row's label.
row = obj("MenuRow", (0, 0, 0), [sprite(320, 58, 6, [0.20, 0.25, 0.44, 0.94], "button", autoResizeBoxCollider=True),
                                 {"type": "BoxCollider", "mSize": [320, 58, 0]},
                                 {"type": "UIButton", "hover": [0.36, 0.45, 0.78, 1], "pressed": [0.13, 0.17, 0.30, 1]},
                                 {"type": "UIKeyNavigation"}] + SOUNDS,
          [obj("Label", (0, 0, 0), [label("Menu", 30, 290, 50, 7)], id="menuRowLabel")], id="menuRow")
mode_list = obj("ModeList", (0, 100, 0),
                [{"type": "UIGrid", "arrangement": "Vertical", "cellWidth": 320, "cellHeight": 68, "pivot": "Top"},
                 {"type": "Vantor_ListPopulator", "rowTemplate": "@menuRow",
                  "itemLookup": [{"id": "buttonName", "objectLink": "@menuRowLabel"}]}],
                [row], id="modeList")

TEXT = [0.92, 0.9, 1, 0.9]
status = obj("Status", (-620, -338, 0), [label("", 20, 700, 28, 8, TEXT, "Left", "ResizeFreely")], id="status")
# The account label: this screen leaves its text to the platform, and it stays hidden without one.
gamer = obj("Gamer", (620, -338, 0), [label("", 20, 300, 28, 8, TEXT, "Right", "ShrinkContent"),
                                      {"type": "BoxCollider", "mSize": [300, 28, 0]}, {"type": "UIKeyNavigation"}],
            id="gamer", active=False)

BLUE, BLUE_H, BLUE_P = [0.26, 0.36, 0.62, 1], [0.40, 0.52, 0.86, 1], [0.16, 0.22, 0.40, 1]
GREEN, GREEN_H, GREEN_P = [0.30, 0.62, 0.38, 1], [0.39, 0.81, 0.49, 1], [0.21, 0.43, 0.27, 1]
# The terms panel sits below the title, so the title stays whole above it; an opaque backing under the
# panel's frame keeps the menu rows from showing through.
BOX = [0.16, 0.2, 0.32, 1]
terms = obj("Terms", (0, 0, 0), [{"type": "UIPanel", "depth": 20}], [
    obj("Dim", (0, 0, 0), [sprite(4000, 2000, 0, [0.02, 0.03, 0.08, 0.74]), {"type": "BoxCollider", "mSize": [4000, 4000, 0]}]),
    obj("Box", (0, -50, 0), [sprite(780, 380, 20, BOX, "panel")], [
        obj("Backing", (0, 0, 0), [sprite(764, 364, 19, BOX)]),
        obj("Title", (0, 136, 0), [label("Terms of Use", 36, 700, 48, 21, [1, 0.84, 0.4, 1])]),
        obj("Message", (0, 58, 0), [label("Welcome aboard! Before you fly, please read our Terms of Use and Privacy "
                                          "Policy. Choosing Accept means you agree to them.", 24, 690, 100, 21, None,
                                          "Center", "ClampContent")]),
        button("Privacy", "btnPrivacy", (-240, -42, 0), 220, 54, "Privacy Policy", BLUE, BLUE_H, BLUE_P,
               {"onRight": "@btnTerms", "onDown": "@btnAccept"}, size=22),
        button("TermsButton", "btnTerms", (0, -42, 0), 220, 54, "Terms of Use", BLUE, BLUE_H, BLUE_P,
               {"onLeft": "@btnPrivacy", "onRight": "@btnData", "onDown": "@btnAccept"}, size=22),
        button("DataSettings", "btnData", (240, -42, 0), 220, 54, "Data Settings", BLUE, BLUE_H, BLUE_P,
               {"onLeft": "@btnTerms", "onDown": "@btnAccept"}, size=22),
        button("Accept", "btnAccept", (0, -128, 0), 300, 62, "Accept", GREEN, GREEN_H, GREEN_P,
               {"onUp": "@btnTerms", "startsSelected": True}, size=30),
    ])], id="terms", active=False)

# The splash covers everything while the game loads; "SplashScreen_Fade" fades it out and its end removes it.
splash = obj("Splash", (0, 0, 0), [{"type": "UIPanel", "depth": 30},
                                   {"type": "TweenAlpha", "enabled": False, "from": 1, "to": 0, "duration": 0.6,
                                    "onFinished": [{"target": "@launch", "method": "OnSplashScreenDone"}]}], [
    obj("Backdrop", (0, 0, 0), [sprite(4000, 2000, 0, [0.04, 0.035, 0.10, 1]), {"type": "BoxCollider", "mSize": [4000, 4000, 0]}]),
    # The last light of the day over the horizon, fading smoothly up into the night, and the sun going down.
    obj("Glow", (0, -210, 0), [texture("ui/Textures/HorizonGlow", 4000, 300, 1, [1.0, 0.6, 0.3, 0.75], inset=0.002)]),
    obj("Sun", (0, -360, 0), [texture("ui/Sprites/sun", 240, 240, 2, [1, 0.86, 0.5, 1])]),
    obj("Name", (0, 40, 0), [label("SUNWARD", 80, 800, 96, 3, [1, 0.82, 0.42, 1])]),
    obj("Loading", (0, -50, 0), [label("Loading...", 30, 500, 40, 3, [0.86, 0.84, 0.98, 1])], id="splashLabel"),
], id="splash", active=False)
fade_event = obj("SplashScreen_Fade", (0, 0, 0), [{"type": "UIPlayTween", "tweenTarget": "@splash", "resetOnPlay": True}])

launch = obj("Screen_Launch", (0, 0, 0), [
    {"type": "UIPanel", "depth": 10},
    {"type": "VantorScreen_Launch", "splashScreen": "@splash", "splashScreenLabel": "@splashLabel:UILabel",
     "modeList": "@modeList:Vantor_ListPopulator", "modeListContainerGrid": "@modeList", "privacyScreen": "@terms",
     "privacy": "@btnPrivacy:UIButton", "terms": "@btnTerms:UIButton", "datasettings": "@btnData:UIButton",
     "acceptTerms": "@btnAccept:UIButton", "statusLabel": "@status:UILabel", "gamerText": "@gamer:UILabel",
     "gamerTextBtnKeys": "@gamer:UIKeyNavigation"}],
    sky + [sun] + city + [title, subtitle, mode_list, status, gamer, terms, splash, fade_event], id="launch", active=False)

# The menus come back after a run through this code event; it lives outside the screen it shows, because a
# code event is found among active objects only.
activate_event = obj("ActivateLaunchScreen", (0, 0, 0),
                     [{"type": "UIPlayTween", "tweenTarget": "@launch", "ifDisabledOnPlay": "EnableThenPlay"}])

with open(OUT, "w") as f:
    f.write(json.dumps({"objects": [launch, activate_event]}, indent=2) + "\n")
print("wrote " + OUT)
