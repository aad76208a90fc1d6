#!/usr/bin/env python3
# Writes the object templates of this folder (bottles with their twelve skins, special
# and heavy objects, obstacles, the plank bridge), the label and glow materials the
# skins add, and the open animation of special objects. Run it after changing a table
# below:  python3 assets/Templates/Objects/make_object_templates.py
import json, os, sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../.."))
OUT = os.path.join(ROOT, "assets/Templates/Objects")
MAT = os.path.join(ROOT, "assets/materials")
ANIM = os.path.join(ROOT, "assets/anims")
os.makedirs(OUT, exist_ok=True)

def obj(name, pos=None, comps=None, children=None, tag=None, layer="Bottle", active=True, rot=None, scale=None):
    o = {"name": name}
    if tag: o["tag"] = tag
    o["layer"] = layer
    if not active: o["active"] = False
    t = {}
    if pos is not None: t["position"] = [round(v, 4) for v in pos]
    if rot is not None: t["rotation"] = rot
    if scale is not None: t["scale"] = scale
    if t: o["transform"] = t
    if comps: o["components"] = comps
    if children: o["children"] = children
    return o

def mesh(m): return {"type": "MeshFilter", "mesh": m}
def shape(s, **kw):
    d = {"type": "MeshFilter", "shape": s}; d.update(kw); return d
def rend(*mats, shadows=True):
    d = {"type": "MeshRenderer", "materials": list(mats)}
    if not shadows: d["castShadows"] = False
    return d
def rb(mass, kinematic=False, drag=0.0, adrag=0.05, constraints=0):
    d = {"type": "Rigidbody", "mass": mass, "drag": drag, "angularDrag": adrag, "isKinematic": kinematic}
    if constraints: d["constraints"] = constraints
    return d
def cyl(r, h, cy, trigger=False):
    d = {"type": "CylinderCollider", "radius": r, "height": h, "center": [0, round(cy, 4), 0]}
    if trigger: d["isTrigger"] = True
    return d
def sphere(r, trigger=False, center=(0, 0, 0)):
    d = {"type": "SphereCollider", "radius": r, "center": list(center)}
    if trigger: d["isTrigger"] = True
    return d
def box(size, center=(0, 0, 0), trigger=False):
    d = {"type": "BoxCollider", "size": list(size), "center": list(center)}
    if trigger: d["isTrigger"] = True
    return d

def write(name, o):
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        json.dump(o, f, indent=1)
        f.write("\n")

# ---- materials the skins add (labels, glowing liquids) ----
NEW_MATS = {
    "label_cream": {"colour": "#F3E9D2", "shading": "lit", "gloss": 0.1},
    "label_yellow": {"colour": "#F7D23E", "shading": "lit", "gloss": 0.1},
    "label_red": {"colour": "#C8202E", "shading": "lit", "gloss": 0.15},
    "label_white": {"colour": "#FAFAF7", "shading": "lit", "gloss": 0.1},
    "label_mint": {"colour": "#9FE2C3", "shading": "lit", "gloss": 0.1},
    "label_orange": {"colour": "#F08A24", "shading": "lit", "gloss": 0.1},
    "label_pink": {"colour": "#F59AC0", "shading": "lit", "gloss": 0.1},
    "label_black": {"colour": "#1E1E24", "shading": "lit", "gloss": 0.3},
    "label_gold": {"colour": "#E8B923", "shading": "lit", "emission": "#3A2A00", "gloss": 0.9},
    "liquid_lava": {"colour": "#FF5A1FE6", "transparency": "transparent", "shading": "lit", "emission": "#B02800", "gloss": 0.5},
    "liquid_neon": {"colour": "#5CFF7AB3", "transparency": "transparent", "shading": "lit", "emission": "#1FA83A", "gloss": 0.6},
    "liquid_starlight": {"colour": "#BFD8FFB3", "transparency": "transparent", "shading": "lit", "emission": "#3C4C80", "gloss": 0.8},
    "lava_blob": {"colour": "#FFD84A", "shading": "lit", "emission": "#C07A00", "gloss": 0.4},
    "sparkle_white": {"colour": "#FFFFFF", "shading": "unlit", "emission": "#FFFFFF"},
}
for n, m in NEW_MATS.items():
    with open(os.path.join(MAT, n + ".json"), "w") as f:
        f.write(json.dumps(m) + "\n")

# ---- the twelve skins: tint shell, liquid (bands), label, cap, extras ----
SKINS = [
    ("Classic",       "glass_green",  ["liquid_water"],   "label_cream",  "cap_metal_silver", None),
    ("Lemonade",      None,           ["liquid_lemonade"], "label_yellow", "cap_plastic_yellow", None),
    ("CherryCola",    None,           ["liquid_cola"],    "label_red",    "cap_metal_red", None),
    ("BlueLagoon",    "glass_blue",   ["liquid_water"],   "label_white",  "cap_plastic_blue", None),
    ("MintFrost",     "glass_frost",  ["liquid_lime"],    "label_mint",   "cap_metal_green", None),
    ("Sunset",        "glass_amber",  ["liquid_orange"],  "label_orange", "cap_plastic_red", None),
    ("Bubblegum",     "glass_rose",   ["liquid_berry"],   "label_pink",   "cap_plastic_white", None),
    ("LavaLamp",      "glass_ruby",   ["liquid_lava"],    None,           "cap_plastic_black", "blobs"),
    ("NeonGlow",      "glass_teal",   ["liquid_neon"],    "label_black",  "cap_metal_blue", None),
    ("GoldenTrophy",  "glass_gold",   [],                 "label_black",  "cap_metal_gold", None),
    ("Starlight",     "glass_cobalt", ["liquid_starlight"], "label_white", "cap_metal_silver", "sparkles"),
    ("Rainbow",       None, ["liquid_berry", "liquid_orange", "liquid_lemonade", "liquid_lime", "liquid_water"], None, "cap_metal_gold", None),
]

# ---- the four shapes ----
# base: (radius, height) of the body collider; neck: (radius, top) where the cap sits;
# fill: inner liquid profile (radius, y) pairs; label: (radius, height, centre y).
SHAPES = {
    "BottleClassic": dict(mesh="bottle_classic", cap="cap_crown", capR=0.066, capH=0.034, capY=0.97,
        base=(0.16, 0.6), neckR=0.066, mass=1.0, fill=[[0.148, 0.02], [0.148, 0.46]],
        label=(0.163, 0.2, 0.3), impact="BottleImpact01", correct="CapPop01", force=[8, 80], marker=0.9),
    "BottleSlim": dict(mesh="bottle_slim", cap="cap_screw_small", capR=0.066, capH=0.05, capY=1.225,
        base=(0.11, 0.85), neckR=0.053, mass=0.8, fill=[[0.1, 0.02], [0.1, 0.72]],
        label=(0.113, 0.3, 0.42), impact="BottleImpact02", correct="CapPop02", force=[8, 80], marker=0.9),
    "BottleSquat": dict(mesh="bottle_squat", cap="cap_screw", capR=0.128, capH=0.07, capY=0.585,
        base=(0.23, 0.45), neckR=0.124, mass=1.5, fill=[[0.215, 0.02], [0.215, 0.36]],
        label=(0.233, 0.16, 0.22), impact="BottleImpact03", correct="CapPop01", force=[6, 60], marker=1.0),
    "BottleFlask": dict(mesh="bottle_flask", cap="cap_screw_small", capR=0.066, capH=0.05, capY=0.625,
        base=(0.2, 0.4), neckR=0.064, mass=1.2, fill=[[0.06, 0.015], [0.155, 0.04], [0.195, 0.09], [0.205, 0.156], [0.198, 0.24]],
        label=(0.222, 0.07, 0.156), impact="BottleImpact02", correct="CapPop02", force=[6, 70], marker=1.0),
}

def skin_body(sh, i, skin):
    name, tint, liquids, label, _cap, extra = skin
    kids = []
    if tint:
        kids.append(obj("Tint", comps=[mesh(sh["mesh"]), rend(tint, shadows=False)], scale=[0.96, 0.99, 0.96]))
    if liquids:
        top = sh["fill"][-1][1]
        bottom = sh["fill"][0][1]
        if len(liquids) == 1:
            kids.append(obj("Liquid", comps=[shape("lathe", segments=16, profile=sh["fill"]), rend(liquids[0], shadows=False)]))
        else:
            r = max(p[0] for p in sh["fill"])
            band = (top - bottom) / len(liquids)
            for k, lm in enumerate(liquids):
                y0 = bottom + k * band
                kids.append(obj("Band%d" % k, comps=[shape("lathe", segments=16, profile=[[r, round(y0, 4)], [r, round(y0 + band, 4)]]), rend(lm, shadows=False)]))
    if label:
        lr, lh, ly = sh["label"]
        kids.append(obj("Label", pos=[0, ly, 0], comps=[shape("cylinder", radius=lr, height=lh, segments=16), rend(label)]))
    if extra == "blobs":
        r = sh["fill"][0][0]
        top = sh["fill"][-1][1]
        for k, (x, y, s) in enumerate([(0.3, 0.35, 0.32), (-0.25, 0.65, 0.26), (0.05, 0.9, 0.2)]):
            kids.append(obj("Blob%d" % k, pos=[x * r, y * top, 0], comps=[shape("sphere", radius=round(s * r, 4), subdivisions=2), rend("lava_blob", shadows=False)]))
    if extra == "sparkles":
        r = sh["fill"][0][0]
        top = sh["fill"][-1][1]
        for k, (x, y, z) in enumerate([(0.4, 0.3, 0.2), (-0.5, 0.55, -0.1), (0.1, 0.8, 0.45), (-0.2, 0.15, -0.5), (0.55, 0.7, -0.3)]):
            kids.append(obj("Sparkle%d" % k, pos=[x * r, y * top, z * r], comps=[shape("sphere", radius=0.012, subdivisions=1), rend("sparkle_white", shadows=False)]))
    return obj("Skin%02d_%s" % (i, name), active=(i == 0), children=kids)

def cap_variant(sh, i, skin):
    return obj("Cap%02d_%s" % (i, skin[0]), active=(i == 0), comps=[mesh(sh["cap"]), rend(skin[4])])

def bottle(root, sh):
    br, bh = sh["base"]
    neckH = sh["capY"] - bh
    capR, capH = sh["capR"], sh["capH"]
    p = root + "/"
    body = obj("Body", tag="BottleBody", comps=[
        rb(sh["mass"], kinematic=True), cyl(br, bh, bh / 2), mesh(sh["mesh"]), rend("glass_clear")],
        children=[
            obj("Neck", comps=[cyl(sh["neckR"], round(neckH, 4), bh + neckH / 2)]),
            obj("Skins", comps=[{"type": "TqBottleSkin", "m_skins": [p + "Body/Skins/" + skin_body(sh, i, s)["name"] for i, s in enumerate(SKINS)]}],
                children=[skin_body(sh, i, s) for i, s in enumerate(SKINS)]),
        ])
    cap = obj("Cap", tag="BottleCap", pos=[0, sh["capY"], 0], comps=[
        rb(0.25, kinematic=True), cyl(capR, capH, capH / 2)],
        children=[
            obj("AimTarget", pos=[0, capH / 2, 0]),
            obj("Target", tag="PlayerTarget", pos=[0, capH / 2, 0], comps=[sphere(round(max(capR, capH) * 1.35, 4), trigger=True)]),
            obj("CapSkins", comps=[{"type": "TqBottleSkin", "m_skins": [p + "Cap/CapSkins/" + cap_variant(sh, i, s)["name"] for i, s in enumerate(SKINS)]}],
                children=[cap_variant(sh, i, s) for i, s in enumerate(SKINS)]),
        ])
    stand = obj("PlayerPos", children=[obj("Marker", pos=[0, 0, -sh["marker"]], comps=[])])
    return obj(root, comps=[{
        "type": "TqBottle", "m_capRgBody": p + "Cap", "m_bodyRgBody": p + "Body", "m_aimTarget": p + "Cap/AimTarget",
        "m_kState": 1, "m_playerPosMarker": p + "PlayerPos/Marker", "m_impactSound": sh["impact"],
        "m_correctSound": sh["correct"], "m_renderer": p + "Body", "m_fakeForceRange": sh["force"]}],
        children=[body, cap, stand])

for root, sh in SHAPES.items():
    write(root, bottle(root, sh))

# ---- special objects and heavy objects ----
def special(root, body_kids, body_comps, cap_y, cap_mat, cap_mesh="cap_crown", cap_r=0.066, cap_h=0.034, kstate=2,
            obj_kids=None, correct_kids=None, heavy=None, animator=None, extra_children=None, marker=1.0,
            impact="BottleImpact03", correct="CapPop01", cap_scale=1.0):
    p = root + "/"
    if heavy is not None:
        body_comps = body_comps + [{"type": "TqHeavyObj", "m_hType": heavy}]
    body = obj("Body", tag="BottleBody", comps=body_comps, children=body_kids)
    capR, capH = cap_r * cap_scale, cap_h * cap_scale
    cap = obj("Cap", tag="BottleCap", pos=[0, cap_y, 0], comps=[rb(0.25, kinematic=True), cyl(capR, capH, capH / 2)],
              children=[obj("AimTarget", pos=[0, capH / 2, 0]),
                        obj("Target", tag="PlayerTarget", pos=[0, capH / 2, 0], comps=[sphere(round(max(capR, capH) * 1.35, 4), trigger=True)]),
                        obj("CapLook", comps=[mesh(cap_mesh), rend(cap_mat)], scale=[cap_scale] * 3)])
    kids = [body, cap, obj("Intact", children=obj_kids or []), obj("Opened", active=False, children=correct_kids or []),
            obj("PlayerPos", children=[obj("Marker", pos=[0, 0, -marker])])]
    if extra_children:
        kids += extra_children
    comp = {"type": "TqSpecialObj", "m_capRgBody": p + "Cap", "m_bodyRgBody": p + "Body", "m_aimTarget": p + "Cap/AimTarget",
            "m_kState": kstate, "m_playerPosMarker": p + "PlayerPos/Marker", "m_impactSound": impact, "m_correctSound": correct,
            "m_renderer": p + "Body/" + body_kids[0]["name"], "m_obj": p + "Intact", "m_correctObj": p + "Opened"}
    comps = [comp]
    if animator:
        comp["m_animator"] = p + animator[0]
    return obj(root, comps=comps, children=kids)

def gold_coins(y):
    return [obj("Coin%d" % k, pos=[x, y, z], rot=[80, 0, 0], comps=[shape("cylinder", radius=0.06, height=0.015, segments=14), rend("cap_metal_gold")])
            for k, (x, z) in enumerate([(-0.12, 0.0), (0.0, 0.06), (0.13, -0.03)])]

# Chest: the lid swings open ("OPEN") on a correct kick; the knob on the lid is the cap.
chest_body = [obj("Base", pos=[0, 0.25, 0], comps=[shape("plank", size=[0.8, 0.5, 0.5], bevel=0.03), rend("wood_crate")]),
              obj("Band", pos=[0, 0.25, 0], comps=[shape("plank", size=[0.84, 0.06, 0.54], bevel=0.01), rend("metal_steel")]),
              obj("LidPivot", pos=[0, 0.5, 0.25], children=[
                  obj("Lid", pos=[0, 0.07, -0.25], comps=[shape("plank", size=[0.82, 0.14, 0.52], bevel=0.04), rend("wood_plank_dark")])])]
write("ChestOpen", special("ChestOpen", chest_body,
      [rb(30.0), box([0.8, 0.64, 0.5], center=(0, 0.32, 0)), {"type": "Animator", "m_controller": "SpecialOpen"}],
      cap_y=0.64, cap_mat="cap_metal_gold", cap_scale=1.6, kstate=2,
      obj_kids=[obj("Lock", pos=[0, 0.42, -0.26], comps=[shape("plank", size=[0.12, 0.14, 0.04], bevel=0.01), rend("cap_metal_gold")])],
      correct_kids=gold_coins(0.56), animator=("Body",), marker=1.1, impact="BottleImpact03", correct="CapPop02"))

# Gift box: the lid pops up ("OPEN"); the bow is the cap.
gift_body = [obj("Box", pos=[0, 0.22, 0], comps=[shape("box", size=[0.44, 0.44, 0.44]), rend("cap_plastic_red")]),
             obj("RibbonA", pos=[0, 0.22, 0], comps=[shape("box", size=[0.08, 0.45, 0.45]), rend("cap_plastic_yellow")]),
             obj("RibbonB", pos=[0, 0.22, 0], comps=[shape("box", size=[0.45, 0.45, 0.08]), rend("cap_plastic_yellow")]),
             obj("LidPivot", pos=[0, 0.44, 0], children=[
                 obj("Lid", pos=[0, 0.04, 0], comps=[shape("box", size=[0.48, 0.08, 0.48]), rend("cap_plastic_red")])])]
write("GiftOpen", special("GiftOpen", gift_body,
      [rb(3.0), box([0.44, 0.52, 0.44], center=(0, 0.26, 0)), {"type": "Animator", "m_controller": "SpecialOpen"}],
      cap_y=0.52, cap_mat="cap_plastic_yellow", cap_mesh="cap_screw", cap_r=0.128, cap_h=0.07, cap_scale=0.8, kstate=1,
      obj_kids=[], correct_kids=[obj("Star", pos=[0, 0.62, 0], comps=[shape("sphere", radius=0.09, subdivisions=2), rend("label_gold")])],
      animator=("Body",), marker=0.9, impact="BottleImpact01", correct="CapPop01"))

# Heavy objects: one per weight class; the cap sits on top.
HEAVY = [
    ("HeavyCrateLvl1", 0, [obj("Crate", pos=[0, 0.3, 0], comps=[shape("plank", size=[0.6, 0.6, 0.6], bevel=0.04), rend("wood_crate")])],
     box([0.6, 0.6, 0.6], center=(0, 0.3, 0)), 0.6, "cap_metal_red"),
    ("HeavyBarrelLvl2", 1, [obj("Barrel", comps=[shape("lathe", segments=18, profile=[[0.2, 0], [0.24, 0.12], [0.26, 0.3], [0.24, 0.48], [0.2, 0.6]]), rend("wood_plank")]),
                            obj("HoopLow", pos=[0, 0.12, 0], comps=[shape("torus", radius=0.242, tubeRadius=0.012, segments=24, sides=6), rend("metal_steel")]),
                            obj("HoopHigh", pos=[0, 0.48, 0], comps=[shape("torus", radius=0.242, tubeRadius=0.012, segments=24, sides=6), rend("metal_steel")])],
     cyl(0.25, 0.6, 0.3), 0.6, "cap_metal_silver"),
    ("HeavyStoneLvl3", 2, [obj("Stone", pos=[0, 0.3, 0], comps=[shape("plank", size=[0.7, 0.6, 0.55], bevel=0.1), rend("stone_mossy")])],
     box([0.7, 0.6, 0.55], center=(0, 0.3, 0)), 0.6, "cap_metal_green"),
    ("HeavySafeLvl4", 3, [obj("Safe", pos=[0, 0.35, 0], comps=[shape("plank", size=[0.6, 0.7, 0.6], bevel=0.03), rend("metal_steel")]),
                          obj("Dial", pos=[0, 0.4, -0.31], rot=[90, 0, 0], comps=[shape("cylinder", radius=0.08, height=0.03, segments=16), rend("cap_metal_gold")])],
     box([0.6, 0.7, 0.6], center=(0, 0.35, 0)), 0.7, "cap_metal_blue"),
    ("HeavyAnvilLvl5", 4, [obj("Foot", pos=[0, 0.12, 0], comps=[shape("plank", size=[0.5, 0.24, 0.4], bevel=0.03), rend("metal_rust")]),
                           obj("Waist", pos=[0, 0.32, 0], comps=[shape("plank", size=[0.3, 0.18, 0.26], bevel=0.02), rend("metal_rust")]),
                           obj("Face", pos=[0, 0.48, 0], comps=[shape("plank", size=[0.8, 0.16, 0.32], bevel=0.03), rend("metal_steel")])],
     box([0.8, 0.56, 0.4], center=(0, 0.28, 0)), 0.56, "cap_metal_silver"),
    ("HeavyPillarINFI", 5, [obj("Pillar", comps=[shape("lathe", segments=12, profile=[[0.3, 0], [0.3, 0.1], [0.22, 0.14], [0.22, 0.86], [0.3, 0.9], [0.3, 1.0]]), rend("stone")])],
     cyl(0.3, 1.0, 0.5), 1.0, "cap_metal_king"),
]
for name, cls, kids, col, top, capmat in HEAVY:
    write(name, special(name, kids, [rb(1.0), col], cap_y=top, cap_mat=capmat, cap_scale=1.5, kstate=2,
          obj_kids=[], correct_kids=[], heavy=cls, marker=1.0, impact="ContentHit02", correct="CapPop01"))

# ---- obstacles: a normal and a king cap; slides in, sinks out ----
def obstacle(root, body_mesh, body_mat, scale, base, neck, capY, capR, capH):
    p = root + "/"
    br, bh = base
    kingR = capR * 1.25
    return obj(root, comps=[{"type": "TqObstacle", "m_bottleBodyRig": p + "Body", "m_bottleCapRig": p + "Body/CapHolder/Cap",
                             "m_bottleCapKingRig": p + "Body/CapHolder/KingCap", "m_aimTarget": p + "Body/CapHolder/Cap/AimTarget"}],
               children=[obj("Body", tag="BottleBody", comps=[rb(50.0), cyl(br * scale, bh * scale, bh * scale / 2)], children=[
                   obj("Look", comps=[mesh(body_mesh), rend(body_mat)], scale=[scale] * 3),
                   obj("Neck", comps=[cyl(neck * scale, (capY - bh) * scale, (bh + (capY - bh) / 2) * scale)]),
                   obj("CapHolder", pos=[0, capY * scale, 0], children=[
                       obj("Cap", tag="BottleCap", comps=[rb(0.5, kinematic=True), cyl(capR * scale, capH * scale, capH * scale / 2)], children=[
                           obj("AimTarget", pos=[0, capH * scale / 2, 0]),
                           obj("Look", comps=[mesh("cap_crown"), rend("cap_metal_silver")], scale=[scale * capR / 0.066] * 3)]),
                       obj("KingCap", tag="BottleCap", active=False, comps=[rb(0.5, kinematic=True), cyl(kingR * scale, capH * 1.6 * scale, capH * 0.8 * scale)], children=[
                           obj("Look", comps=[shape("crown_cap", radius=round(kingR * scale, 4), height=round(capH * 1.6 * scale, 4), ridges=9, ridgeDepth=0.25), rend("cap_metal_king")]),
                           obj("Jewel", pos=[0, capH * 1.6 * scale, 0], comps=[shape("sphere", radius=round(0.02 * scale, 4), subdivisions=1), rend("cap_metal_red")])])])])])

write("ObstacleStone", obstacle("ObstacleStone", "bottle_squat", "stone_dark", 1.3, (0.23, 0.45), 0.124, 0.585, 0.128, 0.07))
write("ObstacleIron", obstacle("ObstacleIron", "bottle_classic", "metal_rust", 1.2, (0.16, 0.6), 0.066, 0.97, 0.066, 0.034))

# ---- the plank bridge: held by its constraints until pushed ----
write("PlankBridge", obj("PlankBridge", comps=[{"type": "TqBottleBridge", "m_beginMarker": "PlankBridge/Plank/Begin",
        "m_endMarker": "PlankBridge/Plank/End", "m_collider": "PlankBridge/Plank", "m_rgBody": "PlankBridge/Plank"}],
    children=[obj("Plank", pos=[0, 0.06, 0], comps=[rb(2.0, constraints=126), box([2.4, 0.12, 0.5]), mesh("plank"), rend("wood_plank")],
                  children=[obj("Begin", pos=[-1.1, 0.06, 0]), obj("End", pos=[1.1, 0.06, 0])])]))

# ---- the open animation of special objects ----
os.makedirs(os.path.join(ANIM, "controllers"), exist_ok=True)
os.makedirs(os.path.join(ANIM, "objects"), exist_ok=True)
with open(os.path.join(ANIM, "objects/special_closed.json"), "w") as f:
    json.dump({"loop": False, "tracks": [{"path": "LidPivot", "euler": [[0, 0, 0, 0]]}]}, f, indent=1)
    f.write("\n")
with open(os.path.join(ANIM, "objects/special_open.json"), "w") as f:
    json.dump({"loop": False, "length": 0.5, "tracks": [
        {"path": "LidPivot", "euler": [[0, 0, 0, 0], [0.15, -70, 0, 0], [0.35, -115, 0, 0], [0.5, -105, 0, 0]]}]}, f, indent=1)
    f.write("\n")
with open(os.path.join(ANIM, "controllers/SpecialOpen.json"), "w") as f:
    json.dump({"defaultState": "CLOSED", "states": [
        {"name": "CLOSED", "clip": "objects/special_closed"},
        {"name": "OPEN", "clip": "objects/special_open", "loop": False}]}, f, indent=1)
    f.write("\n")
print("wrote", OUT)
