#!/usr/bin/env python3
"""Writes the page templates UIHome, UISettings, UIEndGame, UICharacterSelect and
UIDailyRewardList beside this script. Run it after changing a layout and commit the JSON.

Canvas units are the 1080x1920 reference; positions are anchored positions (y up)."""
import json
import os

from pagekit import (BACKDROP, BLUE, BODY, BUTTON_COLORS, GOLD, GREEN, NEUTRAL, PANEL, RIBBON,
                     image, node, page_root, shadow_image, text, touch)

HERE = os.path.dirname(os.path.abspath(__file__))


OFF_SLASH = "#FF4D5A"
CELL = "#F1F5FB"

CENTRE = (0.5, 0.5)


def rect(pos=(0, 0), size=(100, 100), anchor=CENTRE, anchor_max=None, pivot=(0.5, 0.5), scale=None):
    t = {
        "type": "RectTransform",
        "anchorMin": list(anchor),
        "anchorMax": list(anchor_max if anchor_max else anchor),
        "pivot": list(pivot),
        "anchoredPosition": list(pos),
        "sizeDelta": list(size),
    }
    if scale is not None:
        t["scale"] = [scale, scale, 1]
    return t


def stretch(inset=0):
    """Fills the parent, shrunk by inset on every side (negative grows it)."""
    return rect((0, 0), (-2 * inset, -2 * inset), (0, 0), (1, 1))


def low_touch():
    return touch(0, 0)


def label(value, size=60, pos=(0, 6), color="#FFFFFF"):
    return node("Label", rect(pos, (-30, 0), (0, 0), (1, 1)), [text(value, size, color)])


def icon(name, sprite, pos=(0, 0), size=110, color="#FFFFFF", active=True):
    return node(name, rect(pos, (size, size)), [image(sprite, color, aspect=True)], active=active)


def button(name, pos, size, color, children=None, anchor=CENTRE, margin=30, extra=None):
    comps = [
        image("ui/button_rounded", color, raycast=True, sliced=True),
        {"type": "Button", "transition": 1, "colors": BUTTON_COLORS},
        touch(1, margin),
    ]
    comps += extra or []
    return node(name, rect(pos, size, anchor), comps, children)


def backdrop(color=BACKDROP, is_button=False):
    comps = [image("ui/white", color, raycast=True)]
    if is_button:
        comps.append({"type": "Button", "transition": 0})
    comps.append(low_touch())
    return node("DarkPanel", stretch(), comps)


def panel_box(size, title, children, pos=(0, 0)):
    """A pop-up panel: shadow, white rounded panel, title ribbon; pops in when shown."""
    w, h = size
    body = [
        node("Shadow", rect((0, -12), (w + 24, h + 24)), [shadow_image()]),
        node("Panel", rect((0, 0), size), [image("ui/panel_rounded", PANEL, raycast=True, sliced=True), low_touch()]),
    ]
    if title:
        body.append(node("Ribbon", rect((0, h / 2 - 10), (min(w - 40, 760), 170)),
                          [image("ui/ribbon", RIBBON, sliced=True)],
                          [node("Title", rect((0, 8), (-40, 0), (0, 0), (1, 1)), [text(title, 72, "#FFFFFF")])]))
    return node("Box", rect(pos, size), [{"type": "PzScaleOnEnable", "m_scaleAmp": 0.25}], body + children)


def switch_button(name, pos, sprite, size=220, caption=None):
    """A round switch with its icon and the red slash shown while it is off."""
    children = [
        icon("Icon", sprite, (0, 0), int(size * 0.56)),
        icon("Off", "ui/icon_off", (0, 0), int(size * 0.62), OFF_SLASH),
    ]
    nodes = [button(name, pos, (size, size), BLUE, children, margin=25)]
    if caption:
        nodes.append(node(name.replace("Button", "Caption"), rect((pos[0], pos[1] - size / 2 - 50), (300, 60)),
                          [text(caption, 42)]))
    return nodes


# ---------------------------------------------------------------- home
def side_button(name, pos, color, sprite, caption, anchor, extra_children=None):
    return button(name, pos, (190, 190), color,
                  [icon("Icon", sprite, (0, 18), 104),
                   node("Caption", rect((0, -62), (180, 44)), [text(caption, 34, "#FFFFFF")])]
                  + (extra_children or []), anchor=anchor, margin=20)


def outline():
    """The dark rim of a text drawn over the 3-D view, readable on sky, sand and shirts."""
    return {"type": "Outline", "effectColor": "#0B1A33B0", "effectDistance": [4, -4]}


def marker_out(dx):
    return node("markerOut", rect((dx, 0), (10, 10)))


def home():
    left = (0, 0.5)
    right = (1, 0.5)
    left_bar = node("LeftBar", rect((130, 40), (220, 700), left), [{"type": "UIMovHelper"}], [
        # No leaderboard service exists: the game shows no ranks button until one does.
        side_button("SettingsButton", (0, 240), BLUE, "ui/icon_settings", "SETTINGS", CENTRE),
        side_button("RateButton", (0, 20), GOLD, "ui/icon_star", "RATE", CENTRE),
        marker_out(-360),
    ])
    badge = node("NewIcon", rect((72, 72), (76, 76)), [image("ui/badge", "#FF3B30")],
                 [node("Mark", stretch(), [text("!", 50, "#FFFFFF")])])
    character_card = button("SwapCharacterButton", (0, -40), (210, 290), "#FFFFFF", [
        node("IconBack", rect((0, 30), (176, 176)), [image("ui/circle", "#E6EEF8")]),
        node("CharacterIcon", rect((0, 30), (170, 170)), [image("icon_char_0", aspect=True)]),
        node("UnlockText", rect((0, -98), (190, 56)), [text("1/1", 44, BODY)]),
        node("SwapBadge", rect((-82, 122), (84, 84)), [image("ui/circle", BLUE)],
             [icon("Icon", "ui/icon_swap", (0, 0), 54)]),
    ], margin=20)
    right_bar = node("RightBar", rect((-130, 40), (240, 700), right), [{"type": "UIMovHelper"}], [
        side_button("SkinButton", (0, 240), GREEN, "ui/icon_skins", "SKINS", CENTRE, [badge]),
        character_card,
        marker_out(360),
    ])
    comp = {
        "type": "UIHome",
        "m_rateButton": "Home/LeftBar/RateButton",
        "m_newIcon": "Home/RightBar/SkinButton/NewIcon",
        "m_characterIcon": "Home/RightBar/SwapCharacterButton/CharacterIcon",
        "m_characterUnlockText": "Home/RightBar/SwapCharacterButton/UnlockText",
        "m_levelText": "Home/LevelText",
    }
    # The level about to be played, over the sky under the score line.
    level = node("LevelText", rect((0, -420), (900, 120), (0.5, 1)),
                 [text("LEVEL 1", 88, "#FFFFFF"), outline()])
    # A tap anywhere outside the buttons starts the level: say so.
    hint = node("TapHint", rect((0, 330), (900, 110), (0.5, 0)),
                [text("TAP TO PLAY", 76, "#FFFFFF"),
                 outline(),
                 {"type": "PzScaleOnEnable", "m_scaleAmp": 0.3, "m_delayTimer": 0.3}])
    return page_root("Home", comp, [left_bar, right_bar, level, hint])


# ---------------------------------------------------------------- settings
def settings():
    box = panel_box((840, 720), "SETTINGS", [
        *switch_button("VibrateButton", (-190, 40), "ui/icon_vibrate", caption="VIBRATION"),
        *switch_button("SoundButton", (190, 40), "ui/icon_sound", caption="SOUND"),
        node("Hint", rect((0, -290), (760, 50)), [text("TAP OUTSIDE TO CLOSE", 34, NEUTRAL)]),
    ])
    comp = {
        "type": "UISettings",
        "m_vibrateOffIcon": "Settings/Box/VibrateButton/Off",
        "m_soundOffIcon": "Settings/Box/SoundButton/Off",
    }
    return page_root("Settings", comp, [backdrop(is_button=True), box])


# ---------------------------------------------------------------- end of level
def end_game():
    bottom = (0.5, 0)
    pop = [{"type": "PzScaleOnEnable", "m_scaleAmp": 0.25}]
    no_coin = node("NoCoinHolder", rect((0, 420), (700, 400), bottom), pop, [
        button("ClaimButton", (0, 0), (620, 180), GREEN, [label("CONTINUE", 64)]),
    ], active=False)
    claim = node("ClaimHolder", rect((0, 420), (700, 400), bottom), pop, [
        button("ClaimButton", (0, 0), (620, 180), GREEN, [
            icon("Icon", "ui/diamond", (-200, 6), 96),
            label("CLAIM", 64, (40, 6)),
        ]),
    ], active=False)
    claim_x5 = node("ClaimX5Holder", rect((0, 420), (700, 400), bottom), pop, [
        button("ClaimX5Button", (0, 60), (640, 180), GOLD, [
            icon("Icon", "ui/icon_video", (-230, 6), 100),
            label("CLAIM x3", 64, (40, 6)),  # the page writes TqLevelManager::VIDEO_CLAIM_FACTOR in
        ]),
        button("ClaimButton", (0, -140), (440, 140), NEUTRAL, [label("NO THANKS", 48)]),
    ], active=False)
    comp = {
        "type": "UIEndGame",
        "m_noCoinHolder": "EndGame/NoCoinHolder",
        "m_claimHolder": "EndGame/ClaimHolder",
        "m_claimX5Holder": "EndGame/ClaimX5Holder",
    }
    # A light backdrop: the level's win or loss panel stays readable underneath.
    # The level's own win or loss panel is the picture: the backdrop only takes the
    # touches (a clear graphic is not drawn, so it costs nothing to draw).
    return page_root("EndGame", comp, [backdrop("#0B1A3300"), no_coin, claim, claim_x5])


# ---------------------------------------------------------------- first-run character choice
FREE_CHARACTERS = [(0, "Rookie", "icon_char_0"), (1, "Sunny", "icon_char_1")]


def character_cell(cid, name, sprite, x):
    path = "CharacterSelect/Box/CharacterButton%d" % cid
    return node("CharacterButton%d" % cid, rect((x, 110), (360, 460)), [
        image("ui/panel_rounded", GREEN, raycast=True, sliced=True),
        {"type": "Button", "transition": 1, "colors": BUTTON_COLORS},
        touch(1, 20),
        {"type": "TqUICharacterNode", "m_id": cid, "m_selectedFrame": path + "/Frame"},
    ], [
        node("Glow", rect((0, 40), (330, 330)), [image("ui/glow", "#FFFFFF80")]),
        node("Tick", rect((130, 190), (90, 90)), [image("ui/circle", "#FFFFFF")],
             [icon("Icon", "ui/tick", (0, 0), 60, GREEN)]),
        # Covers the green selection look on every cell but the chosen one.
        node("Frame", stretch(), [image("ui/panel_rounded", "#E3E9F2", sliced=True)]),
        node("Pic", rect((0, 40), (300, 300)), [image(sprite, aspect=True)]),
        node("Name", rect((0, -180), (340, 70)), [text(name, 52, BODY)]),
    ])


def character_select():
    cells = [character_cell(cid, name, sprite, -200 + 400 * i) for i, (cid, name, sprite) in enumerate(FREE_CHARACTERS)]
    box = panel_box((960, 1280), "PICK YOUR HERO", cells + [
        *switch_button("VibrateButton", (-110, -290), "ui/icon_vibrate", 160),
        *switch_button("SoundButton", (110, -290), "ui/icon_sound", 160),
        button("SelectedButton", (0, -500), (600, 180), GREEN, [label("LET'S GO!", 64)]),
    ])
    comp = {
        "type": "UICharacterSelect",
        "m_vibrateOffIcon": "CharacterSelect/Box/VibrateButton/Off",
        "m_soundOffIcon": "CharacterSelect/Box/SoundButton/Off",
    }
    return page_root("CharacterSelect", comp, [backdrop(), box])


# ---------------------------------------------------------------- daily gift
def reward_cell(day, pos):
    path = "DailyReward/Box/Day%d" % day
    cell = node("Day%d" % day, rect(pos, (296, 340)), [{
        "type": "DailyRewardNode",
        "m_id": day,
        "m_frame": path + "/Back",
        "m_dayText": path + "/DayText",
        "m_typeText": path + "/TypeText",
        "m_pic": path + "/PicHolder/Pic",
        "m_claimedFrame": path + "/ClaimedFrame",
        "m_currentFrame": path + "/CurrentFrame",
    }], [
        node("CurrentFrame", stretch(-10), [image("ui/panel_rounded", GOLD, sliced=True)], active=False),
        node("Back", stretch(), [image("ui/panel_rounded", CELL, sliced=True)]),
        node("DayText", rect((0, 128), (280, 56)), [text("DAY %d" % day, 40, BODY)]),
        node("PicHolder", rect((0, 8), (10, 10), scale=0.62), [], [
            node("Pic", rect((0, 0), (256, 256)), [image("ui/diamond", aspect=True)]),
        ]),
        node("TypeText", rect((0, -126), (280, 56)), [text("", 42, BODY)]),
        node("ClaimedFrame", stretch(), [image("ui/panel_rounded", "#0B1A3380", sliced=True)],
             [node("Tick", rect((0, 0), (130, 130)), [image("ui/circle", GREEN)],
                   [icon("Icon", "ui/tick", (0, 0), 86)])], active=False),
    ])
    return cell


def daily_reward():
    cells = []
    for i in range(9):
        row, col = divmod(i, 3)
        cells.append(reward_cell(i + 1, (-316 + 316 * col, 370 - 370 * row)))
    box = panel_box((1010, 1560), "DAILY GIFT", cells + [
        button("CollectButton", (0, -640), (640, 180), GREEN, [label("CLAIM DAY 1", 60)]),
    ], pos=(0, -20))
    comp = {
        "type": "UIDailyRewardList",
        "m_claimText": "DailyReward/Box/CollectButton/Label",
        "m_rewardNodes": ["DailyReward/Box/Day%d" % (i + 1) for i in range(9)],
        "m_coinIcon": "ui/diamond",
        "m_bottleIcon": "icon_bottle_0",
    }
    return page_root("DailyReward", comp, [backdrop(), box])


def write(name, tree):
    with open(os.path.join(HERE, name + ".json"), "w") as f:
        json.dump(tree, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("UIHome", home())
    write("UISettings", settings())
    write("UIEndGame", end_game())
    write("UICharacterSelect", character_select())
    write("UIDailyRewardList", daily_reward())
