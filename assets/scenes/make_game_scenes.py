#!/usr/bin/env python3
"""Builds the two game scenes as data files.

Writes, next to this file:
  IngameScene.json            the game scene; the level comes from the level loader
  IngameFirstLevelScene.json  the same with the first level built in (level index 0)
and, in the asset folder (the parent of this file's folder):
  Templates/FlyingDiamond.json   one diamond flying to the diamond counter

Both scenes hold, in this order (objects wake in hierarchy order, and the camera rig
must be awake before the level manager jumps it to the level's home pose): the camera
rig with its markers, the aim canvas, the character holder with the three models, the
markers the character and the aim point follow, the effects, the grab hand, the
in-level interface (with the diamond counter), the floating score texts, the event
system and the level manager with the game manager and the resources table.

Run it after changing the layout:  python3 assets/scenes/make_game_scenes.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(HERE)

BOTTLE_SKINS = 12
DIAMOND_EFFECTS = 3

# The liquid colour of each bottle skin, in the order of the resources table; the
# splashes are tinted with it.
SKIN_TINTS = [
    "#7CC8F0",  # Classic
    "#F5E66A",  # Lemonade
    "#4A2414",  # Cherry Cola
    "#3FA9F5",  # Blue Lagoon
    "#9BE0C8",  # Mint Frost
    "#FF9A1F",  # Sunset
    "#F57FC1",  # Bubblegum
    "#FF5A1F",  # Lava Lamp
    "#5CFF7A",  # Neon Glow
    "#F2C94C",  # Golden Trophy
    "#BFD8FF",  # Starlight
    "#C2246B",  # Rainbow
]

# Camera poses of the rig itself (levels and objects bring their own).
HOME_VIEW = {"Name": "Home", "LocalPos": [0.0, 1.9, -3.4], "LocalAngle": [14.0, 0.0, 0.0]}
WIN_VIEW = {"Name": "Win", "LocalPos": [0.0, 1.6, 2.6], "LocalAngle": [10.0, 180.0, 0.0]}
LOSE_VIEW = {"Name": "Lose", "LocalPos": [0.0, 2.2, -3.8], "LocalAngle": [18.0, 0.0, 0.0]}
GAMEPLAY_VIEWS = [
    {"Name": "Play", "LocalPos": [0.0, 1.8, -3.2], "LocalAngle": [13.0, 0.0, 0.0]},
    {"Name": "PlayLeft", "LocalPos": [-0.6, 1.8, -3.1], "LocalAngle": [13.0, 10.0, 0.0]},
    {"Name": "PlayRight", "LocalPos": [0.6, 1.8, -3.1], "LocalAngle": [13.0, -10.0, 0.0]},
]

FIRST_LEVEL_TEMPLATE = "Levels/Level1"


# ---------------------------------------------------------------------------------------
# Object helpers.

def obj(name, components=None, children=None, position=None, rotation=None, scale=None,
        active=True, tag=None, layer=None, template=None):
    o = {"name": name}
    if template:
        o["template"] = template
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if not active:
        o["active"] = False
    t = {}
    if position is not None:
        t["position"] = position
    if rotation is not None:
        t["rotation"] = rotation
    if scale is not None:
        t["scale"] = scale
    if t:
        o["transform"] = t
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def ui(name, anchor_min=(0.5, 0.5), anchor_max=None, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5),
       components=None, children=None, active=True):
    o = {"name": name, "layer": "UI",
         "transform": {"type": "RectTransform", "anchorMin": list(anchor_min),
                       "anchorMax": list(anchor_max if anchor_max else anchor_min), "pivot": list(pivot),
                       "anchoredPosition": list(pos), "sizeDelta": list(size)}}
    if not active:
        o["active"] = False
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def image(sprite, colour="#FFFFFF", **fields):
    c = {"type": "Image", "sprite": sprite, "color": colour, "raycastTarget": False}
    c.update(fields)
    return c


def filled(sprite, colour, amount=0.0, method=0):
    # Horizontal (0) or vertical (1) fill from the left or the bottom; a bordered sprite
    # keeps its rounded ends while it fills.
    return image(sprite, colour, imageType=3, fillMethod=method, fillOrigin=0, fillAmount=amount)


def text(value, size=56, colour="#FFFFFF", alignment=4, rich=False, bold=False):
    c = {"type": "RichText" if rich else "Text", "text": value, "fontSize": size, "color": colour,
         "alignment": alignment, "raycastTarget": False, "horizontalOverflow": 1, "verticalOverflow": 1}
    if bold:
        c["fontStyle"] = 1
    if rich:
        c["spriteAsset"] = "ui/inline_icons"
    return c


def outline():
    # The dark rim of a text over the 3-D view: readable on sky, sand and shirts alike.
    return {"type": "Outline", "effectColor": "#0B1A33B0", "effectDistance": [4, -4]}


def effect(name, template, position=None, extra=None, children=None):
    o = obj(name, template=template, position=position, components=extra, children=children)
    return o


# ---------------------------------------------------------------------------------------
# The pieces.

def camera_rig():
    view = {
        "type": "TqCameraView",
        "m_cameraFollow": "CameraRig",
        "m_camera": "CameraRig/CameraView/MainCamera",
        "m_homeView": HOME_VIEW,
        "m_loseView": LOSE_VIEW,
        "m_winView": WIN_VIEW,
        "m_gameplays": GAMEPLAY_VIEWS,
        "m_cameraCenterMarker": "CameraRig/CameraView/MainCamera/CenterMarker",
        "m_cameraEndGameCoinMarker": "CameraRig/CameraView/MainCamera/EndGameCoinMarker",
        "m_coinMarker": "CameraRig/CameraView/MainCamera/CoinMarker",
        "m_uiCoinMarker": "HUD/DiamondCounter/CoinMarker",
    }
    camera = obj("MainCamera", tag="MainCamera",
                 position=HOME_VIEW["LocalPos"], rotation=HOME_VIEW["LocalAngle"],
                 components=[{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.1, "farClipPlane": 200,
                              "backgroundColour": "#9ED8F5", "depth": 0}],
                 children=[
                     # The character turns to face it on the home and end screens.
                     obj("CenterMarker", position=[0, -0.4, 0.6]),
                     # Diamonds in play fly here; placed every frame under the counter.
                     obj("CoinMarker", position=[0, 0, 2.0]),
                     # The plane of the end-of-level diamond burst.
                     obj("EndGameCoinMarker", position=[0, 0, 2.5]),
                 ])
    return obj("CameraRig",
               components=[{"type": "TqCameraFollow", "m_offset": [0, 0, 0], "strength": [0.07, 0.07, 0.03],
                            "decay": 0.8, "shakeTime": 0.35}],
               children=[obj("CameraView", components=[view], children=[camera])])


def aim_canvas():
    return obj("AimCanvas", template="Templates/UI/AimCanvas")


def player_holder():
    return obj("PlayerHolder", children=[
        obj("Male", template="Characters/Male"),
        obj("Female", template="Characters/Female", active=False),
        obj("Daily", template="Characters/Daily", active=False),
    ])


def markers():
    return [obj("PlayerPosMarker"), obj("TargetMarker", position=[0, 1, 0.9])]


def effects():
    diamond = [{"type": "TqParticleHelper"}]
    children = []
    for i in range(DIAMOND_EFFECTS):
        children.append(effect("DiamondBurst%d" % i, "Effects/DiamondBurst", extra=diamond))
    children.append(effect("DiamondEndGame", "Effects/DiamondEndGame", extra=diamond))
    children.append(effect("HitDust", "Effects/HitDust"))
    children.append(effect("WinConfetti", "Effects/WinConfetti", position=[0, 0.2, 1.0]))
    water = []
    for i in range(BOTTLE_SKINS):
        tint = [{"type": "CombineEffect", "m_tint": SKIN_TINTS[i]}]
        name = "Water%02d" % i
        water.append(obj(name,
                         components=[{"type": "TqBottleWaterEffects",
                                      "m_effect1": "Effects/Water/%s/Small" % name,
                                      "m_effect2": "Effects/Water/%s/Big" % name}],
                         children=[effect("Small", "Effects/WaterSplashSmall", extra=tint),
                                   effect("Big", "Effects/WaterSplashBig", extra=tint)]))
    children.append(obj("Water", children=water))
    return obj("Effects", children=children)


def grab_hand():
    hand = obj("GrabHand", active=False, components=[{"type": "TqGrabHand"}], children=[
        obj("Palm", scale=[0.22, 0.08, 0.26],
            components=[{"type": "MeshFilter", "shape": "box", "size": [1, 1, 1], "bevel": 0.2},
                        {"type": "MeshRenderer", "materials": ["skin_light"]}]),
        obj("Thumb", position=[-0.13, 0.0, 0.05], scale=[0.06, 0.06, 0.14],
            components=[{"type": "MeshFilter", "shape": "box", "size": [1, 1, 1], "bevel": 0.3},
                        {"type": "MeshRenderer", "materials": ["skin_light"]}]),
    ])
    return obj("GrabHandler", components=[{"type": "TqGrabHandler", "m_hand": "GrabHandler/GrabHand"}],
               children=[hand])


def bar(name, fill_colour, pos, size, anchor=(0.5, 1.0)):
    """A horizontal bar: background, fill and glow images."""
    return [
        ui("Back", anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0),
           components=[image("ui/bar_back", "#00000066", imageType=1)]),
        ui("Fill", anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0), components=[filled("ui/bar_fill", fill_colour)]),
        ui("Glow", anchor_min=(0, 0), anchor_max=(1, 1), size=(24, 24),
           components=[filled("ui/bar_glow", "#FFFFFF00", 1.0)]),
    ]


def hud():
    # The balance stays up through the end of a level (the top interface does not): the
    # end-of-level diamonds fly to it and the payout waits for its count-up.
    counter = ui("DiamondCounter", anchor_min=(1, 1), pos=(-180, -225), size=(300, 100),
                 components=[{"type": "UIDiamondText", "m_text": "HUD/DiamondCounter/Count"}],
                 children=[
                     # The diamonds in play fly to this point's place in the world: the
                     # icon at the start of the left-aligned count.
                     ui("CoinMarker", anchor_min=(0, 0.5), pos=(45, 0), size=(10, 10)),
                     ui("Count", anchor_min=(0, 0), anchor_max=(1, 1), pos=(5, 0), size=(-10, 0),
                        components=[text("<sprite=0><size=90%>0</size>", 64, alignment=3, rich=True, bold=True), outline()]),
                 ])
    top = ui("TopUI", anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0), children=[
        ui("BestScoreText", anchor_min=(0.5, 1), pos=(0, -260), size=(800, 80),
           components=[text("best: 0", 54, "#FFF3C4"), outline()]),
        ui("NewRecordText", anchor_min=(0.5, 1), pos=(0, -350), size=(900, 80), active=False,
           components=[text("NEW RECORD!", 64, "#FFD84A", bold=True), outline()]),
    ])

    slider = ui("LevelSlider", anchor_min=(0.5, 1), pos=(0, -120), size=(620, 44),
                components=[{"type": "TqLevelSlider",
                             "m_slider": "HUD/HudPanel/LevelSlider/Fill",
                             "m_currLevelText": "HUD/HudPanel/LevelSlider/CurrLevel/Text",
                             "m_nextLevelText": "HUD/HudPanel/LevelSlider/NextLevel/Text"}],
                children=bar("LevelSlider", "#FFD84A", None, None) + [
                    ui("CurrLevel", anchor_min=(0, 0.5), pos=(-60, 0), size=(100, 100),
                       components=[image("ui/circle", "#FFD84A")],
                       children=[ui("Text", anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0),
                                    components=[text("1", 50, "#3A2A00", bold=True)])]),
                    ui("NextLevel", anchor_min=(1, 0.5), pos=(60, 0), size=(100, 100),
                       components=[image("ui/circle", "#FFFFFF")],
                       children=[ui("Text", anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0),
                                    components=[text("2", 50, "#3A2A00", bold=True)])]),
                ])

    bonus = ui("BonusBar", anchor_min=(0, 0.5), pos=(70, 160), size=(60, 520),
               components=[{"type": "TqBonusBar",
                            "m_slider": "HUD/HudPanel/BonusBar/Holder/Fill",
                            "m_sliderGlow": "HUD/HudPanel/BonusBar/Holder/Glow",
                            "m_x2PointText": "HUD/HudPanel/BonusBar/Holder/X2Text",
                            "m_holder": "HUD/HudPanel/BonusBar/Holder"}],
               children=[ui("Holder", anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0), active=False, children=[
                   ui("Back", anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0),
                      components=[image("ui/bar_back", "#00000066", imageType=1)]),
                   ui("Fill", anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0),
                      components=[filled("ui/bar_fill", "#FF7A2F", 0.0, method=1)]),
                   ui("Glow", anchor_min=(0, 0), anchor_max=(1, 1), size=(30, 30),
                      components=[filled("ui/bar_glow", "#FFE08A00", 1.0, method=1)]),
                   ui("X2Text", anchor_min=(0.5, 1), pos=(0, 60), size=(160, 90), active=False,
                      components=[text("x2", 72, "#FFE08A", bold=True), outline()]),
               ])])

    hud_panel = ui("HudPanel", anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0), active=False, children=[
        ui("ScoreText", anchor_min=(0.5, 1), pos=(0, -230), size=(600, 120),
           components=[text("0", 96, bold=True), outline()]),
        slider,
        bonus,
    ])

    env = ui("EnvironmentBar", anchor_min=(0.5, 0.5), pos=(0, 420), size=(640, 48), active=False,
             components=[{"type": "TqEnvironmentBar",
                          "m_slider": "HUD/EnvironmentBar/Fill",
                          "m_sliderGlow": "HUD/EnvironmentBar/Glow",
                          "m_newEnvironmentText": "HUD/EnvironmentBar/NewEnvironmentText",
                          "m_pic": "HUD/EnvironmentBar/Pic",
                          "m_officeIcon": "ui/map_2"}],
             children=bar("EnvironmentBar", "#7BE07B", None, None) + [
                 ui("Pic", anchor_min=(0, 0.5), pos=(-70, 0), size=(120, 120),
                    components=[image("ui/map_1")]),
                 ui("NewEnvironmentText", anchor_min=(0.5, 0), pos=(0, -70), size=(900, 80), active=False,
                    components=[text("NEW PLACE UNLOCKED!", 56, "#FFD84A", bold=True), outline()]),
             ])

    win = ui("WinPanel", anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0), active=False, children=[
        ui("CompleteText", anchor_min=(0.5, 0.5), pos=(0, 640), size=(1000, 120),
           components=[text("LEVEL 1 COMPLETED!", 80, "#FFFFFF", bold=True), outline()]),
        ui("WinPlusDiamondText", anchor_min=(0.5, 0.5), pos=(0, 530), size=(600, 110), active=False,
           components=[text("+0<sprite=0>", 84, "#5CF2FF", rich=True, bold=True), outline()]),
    ])
    lose = ui("LosePanel", anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0), active=False, children=[
        ui("FailedTitle", anchor_min=(0.5, 0.5), pos=(0, 640), size=(1000, 120),
           components=[text("LEVEL FAILED", 88, "#FF6B6B", bold=True), outline()]),
        ui("FailedText", anchor_min=(0.5, 0.5), pos=(0, 530), size=(1000, 100),
           components=[text("0% COMPLETED", 64, "#FFFFFF", bold=True), outline()]),
        ui("LosePlusDiamondText", anchor_min=(0.5, 0.5), pos=(0, 430), size=(600, 110),
           components=[text("+0<sprite=0>", 84, "#5CF2FF", rich=True, bold=True), outline()]),
    ])

    lives = ui("LifeDisplay", anchor_min=(0.5, 1), pos=(0, -330), size=(360, 100), active=False,
               components=[{"type": "LifeHandler",
                            "m_life01": "HUD/LifeDisplay/Life01/Lost",
                            "m_life02": "HUD/LifeDisplay/Life02/Lost",
                            "m_life03": "HUD/LifeDisplay/Life03/Lost"}],
               children=[ui("Life%02d" % (i + 1), anchor_min=(0.5, 0.5), pos=(-120 + 120 * i, 0), size=(90, 90),
                            components=[image("ui/heart", "#FF4D6D")],
                            children=[ui("Lost", anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0),
                                         components=[image("ui/cross", "#3A3A3A")])])
                         for i in range(3)])

    # While the tutorial shows, a tap anywhere on its canvas ends it (the level manager
    # hooks the first button on it to SetTUTShown).
    tut = ui("TutCanvas", anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0), active=False, children=[
        ui("GotItButton", anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0),
           components=[image("ui/clear", "#FFFFFF00", raycastTarget=True), {"type": "Button"}]),
        ui("TutText", anchor_min=(0.5, 1), pos=(0, -300), size=(1000, 100),
           components=[text("WATCH, THEN TAP TO PLAY!", 64, "#FFFFFF", bold=True), outline()]),
    ])

    return obj("HUD", layer="UI",
               components=[{"type": "Canvas", "renderMode": 0, "sortingOrder": 2},
                           {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1080, 1920],
                            "screenMatchMode": 0, "matchWidthOrHeight": 0.0},
                           {"type": "GraphicRaycaster"}],
               children=[top, counter, hud_panel, env, win, lose, lives, tut]) | {"transform": {"type": "RectTransform"}}


def level_manager(first_level):
    manager = {
        "type": "TqLevelManager",
        "m_playerHolder": "PlayerHolder",
        "m_player": "PlayerHolder/Male",
        "m_players": ["PlayerHolder/Male", "PlayerHolder/Female"],
        "m_dailyPlayer": "PlayerHolder/Daily",
        "m_cameraView": "CameraRig/CameraView",
        "m_targetMov": "AimCanvas",
        "m_grabHand": "GrabHandler",
        "m_waterEffects": ["Effects/Water/Water%02d" % i for i in range(BOTTLE_SKINS)],
        "m_bottleEffect": "Effects/Water/Water00",
        "m_playerPosMarker": "PlayerPosMarker",
        "m_targetMarker": "TargetMarker",
        "m_topUI": "HUD/TopUI",
        "m_hudPanel": "HUD/HudPanel",
        "m_winPanel": "HUD/WinPanel",
        "m_losePanel": "HUD/LosePanel",
        "m_winEffect": "Effects/WinConfetti",
        "m_diamondText": "HUD/DiamondCounter",
        "m_diamondUI": "HUD/DiamondCounter",
        "m_textPopupHandler": "TextPopups",
        "m_tutCanvas": "HUD/TutCanvas",
        "m_lvlSlider": "HUD/HudPanel/LevelSlider",
        "m_bonusBar": "HUD/HudPanel/BonusBar",
        "m_envBar": "HUD/EnvironmentBar",
        "m_lifeHandler": "HUD/LifeDisplay",
        "m_completeText": "HUD/WinPanel/CompleteText",
        "m_failedText": "HUD/LosePanel/FailedText",
        "m_scoreText": "HUD/HudPanel/ScoreText",
        "m_bestScoreText": "HUD/TopUI/BestScoreText",
        "m_newRecordText": "HUD/TopUI/NewRecordText",
        "m_winPlusDiamondText": "HUD/WinPanel/WinPlusDiamondText",
        "m_losePlusDiamondText": "HUD/LosePanel/LosePlusDiamondText",
        "m_diamondEffects": ["Effects/DiamondBurst%d" % i for i in range(DIAMOND_EFFECTS)],
        "m_diamondEndGameEffect": "Effects/DiamondEndGame",
        "m_hitDustEffect": "Effects/HitDust",
        "m_diamondObjPrefab": {"template": "Templates/FlyingDiamond"},
    }
    if first_level:
        manager["m_level01"] = "Level1"
    return obj("LevelManager",
               components=[manager, {"type": "TqGameManager", "m_rsManager": "LevelManager/ResourcesTable"}],
               children=[obj("ResourcesTable", template="Resources/ResourcesTable")])


def scene(first_level):
    # The floating score texts draw over the in-level interface.
    objects = [camera_rig(), aim_canvas(), player_holder()] + markers() + [effects(), grab_hand(), hud(),
                                                                        obj("TextPopups", template="UIs/TextPopups"),
                                                                        obj("EventSystem",
                                                                            components=[{"type": "EventSystem"}])]
    if first_level:
        objects.append(first_level_object())
    objects.append(level_manager(first_level))
    return {"objects": objects}


def first_level_object():
    """The first level: its template when the level templates are there, else a stand-in
    of one bottle, so that the first run can always be played."""
    if os.path.exists(os.path.join(ASSETS, FIRST_LEVEL_TEMPLATE + ".json")):
        return obj("Level1", template=FIRST_LEVEL_TEMPLATE)
    print("note: %s.json not found; the first level is a one-bottle stand-in" % FIRST_LEVEL_TEMPLATE)
    return obj("Level1",
               components=[{"type": "TqLevelEntity",
                            "m_homeView": HOME_VIEW, "m_winView": WIN_VIEW,
                            "m_playerMarker": "Level1/PlayerMarker"}],
               children=[obj("Ground", position=[0, -0.05, 2.0],
                             components=[{"type": "BoxCollider", "size": [30, 0.1, 30]},
                                         {"type": "MeshFilter", "shape": "box", "size": [30, 0.1, 30]},
                                         {"type": "MeshRenderer", "materials": ["meadow_grass"], "castShadows": False},
                                         {"type": "TqFloor"}]),
                         obj("PlayerMarker", components=[{"type": "TqLvlPlayerMarker"}]),
                         obj("Bottle", template="Templates/Objects/BottleClassic", position=[0, 0, 0.9])])


def flying_diamond():
    return obj("FlyingDiamond", scale=[0.09, 0.11, 0.09],
               components=[{"type": "TqDiamond"},
                           {"type": "MeshFilter", "shape": "sphere", "radius": 0.5, "subdivisions": 0,
                            "flat": True},
                           {"type": "MeshRenderer", "materials": ["glass_teal"], "castShadows": False}])


def write(path, data, header):
    # The files are plain JSON, with no room for a comment: what each holds is said
    # where main() writes it.
    del header
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    write(os.path.join(HERE, "IngameScene.json"), scene(False),
          "The game scene: plays the level the level loader prepared.")
    write(os.path.join(HERE, "IngameFirstLevelScene.json"), scene(True),
          "The game scene of the first level, which it carries itself.")
    os.makedirs(os.path.join(ASSETS, "Templates"), exist_ok=True)
    write(os.path.join(ASSETS, "Templates", "FlyingDiamond.json"), flying_diamond(),
          "One diamond flying from a burst to the diamond counter (TqDiamond).")


if __name__ == "__main__":
    main()
