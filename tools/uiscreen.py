"""The pieces the screen generators share: scene objects, sliced sprites and labels on the UI layer, in the
game's font and atlas."""

LAYER = 5
FONT = "ui/Fonts/Default"
ATLAS = "ui/Atlases/Main"


def obj(name, pos=(0, 0, 0), comps=None, children=None, id=None, active=True):
    o = {"name": name}
    if id:
        o["id"] = id
    o["layer"] = LAYER
    if not active:
        o["active"] = False
    o["position"] = list(pos)
    o["components"] = comps or []
    if children:
        o["children"] = children
    return o


def sprite(w, h, depth, color, name="white", **kw):
    d = {"type": "UISprite", "atlas": ATLAS, "spriteName": name, "spriteType": "Sliced", "width": w, "height": h,
         "depth": depth, "color": color}
    d.update(kw)
    return d


def label(text, size, w, h, depth, color=None, pivot="Center", overflow="ShrinkContent"):
    d = {"type": "UILabel", "text": text, "font": FONT, "fontSize": size, "width": w, "height": h, "depth": depth,
         "pivot": pivot, "overflow": overflow}
    if color:
        d["color"] = color
    return d
