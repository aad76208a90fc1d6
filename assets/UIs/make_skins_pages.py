#!/usr/bin/env python3
"""Writes the skins page (UISkins.json) and the unlock pop-up (UIUnlockSkin.json).

Run from anywhere: python3 assets/UIs/make_skins_pages.py. The generated JSON is
committed; edit this script, not the JSON. Coordinates are canvas units of the
1080x1920 reference (width-matched), so a taller phone only adds height in the middle.
"""
import json
import os

from pagekit import (BACKDROP, BLUE, BODY, BUTTON_COLORS, GOLD, GREEN, NEUTRAL, PANEL, RIBBON, WHITE,
                     image, node, page_root, shadow_image, text, touch)

HERE = os.path.dirname(os.path.abspath(__file__))

BOTTLE_CELLS = 12
CHARACTER_CELLS = 10
COLUMNS = 3
CELL_W, CELL_H = 300, 320
PITCH_X, PITCH_Y = 320, 340
LIST_PAD = 20

DARK = BACKDROP
SHOP_BACKDROP = "#16284AFF"  # a full screen of its own: nothing of the level or its HUD shows through



def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {
        "type": "RectTransform",
        "anchorMin": list(anchor_min),
        "anchorMax": list(anchor_max if anchor_max is not None else anchor_min),
        "pivot": list(pivot),
        "anchoredPosition": list(pos),
        "sizeDelta": list(size),
    }


def stretch(left=0, bottom=0, right=0, top=0):
    """Fills the parent, inset by the given margins."""
    return {
        "type": "RectTransform",
        "anchorMin": [0, 0],
        "anchorMax": [1, 1],
        "pivot": [0.5, 0.5],
        "anchoredPosition": [(left - right) / 2, (bottom - top) / 2],
        "sizeDelta": [-(left + right), -(bottom + top)],
    }


def button_components(sprite, color, margin=35, sliced=True):
    return [
        image(sprite, color, raycast=True, sliced=sliced),
        {"type": "Button", "transition": 1, "colors": dict(BUTTON_COLORS)},
        touch(1, margin),
    ]


def label(name, value, size, pos=(0, 6), width=-30, color=WHITE, rich=False):
    return node(name, rect((0, 0), (1, 1), pos=pos, size=(width, 0)), [text(value, size, color, rich=rich)])


def icon(name, sprite, pos, size, color=WHITE):
    return node(name, rect(pos=pos, size=size), [image(sprite, color, aspect=True)])


def dark_panel(colour=DARK):
    return node("DarkPanel", stretch(), [image("ui/white", colour, raycast=True), touch(0, 0)])


def panel(name, transform, children=None, pop=False):
    """A white rounded panel over its soft shadow; the panel itself takes stray touches."""
    comps = [{"type": "PzScaleOnEnable", "m_scaleAmp": 0.25}] if pop else []
    return node(name, transform, comps, [
        node("Shadow", stretch(-20, -32, -20, -8), [shadow_image()]),
        node("Panel", stretch(), [image("ui/panel_rounded", PANEL, raycast=True, sliced=True), touch(0, 0)]),
    ] + (children or []))


def ribbon(name, title, pos, size, anchor=(0.5, 0.5)):
    return node(name, rect(anchor, pos=pos, size=size), [image("ui/ribbon", RIBBON, sliced=True)], [
        label("Title", title, 72, pos=(0, 10)),
    ])


def diamond_counter(pos, anchor=(1, 1)):
    """The balance pill: UIDiamondText on the pill, the pop on its text."""
    return node("DiamondCounter", rect(anchor, pos=pos, size=(340, 120)),
                [image("ui/button_rounded", "#0B1A3399", sliced=True), {"type": "UIDiamondText"}], [
        node("Text", rect((0, 0), (1, 1), pos=(0, 4), size=(-40, 0)),
             [text("", 60, WHITE, rich=True), {"type": "PzScaleOnEnable", "m_scaleAmp": 0.3}]),
    ])


# ---------------------------------------------------------------- skins page

def cell_position(i):
    col, row = i % COLUMNS, i // COLUMNS
    return ((col - (COLUMNS - 1) / 2) * PITCH_X, -(LIST_PAD + CELL_H / 2 + row * PITCH_Y))


def content_height(cells):
    rows = (cells + COLUMNS - 1) // COLUMNS
    return rows * PITCH_Y + 2 * LIST_PAD - (PITCH_Y - CELL_H)


def in_use_mark():
    """The in-use marker: a green frame round the cell and a ticked badge."""
    return [
        node("Frame", stretch(-6, -6, -6, -6), [image("ui/cell_selected", GREEN, sliced=True)]),
        node("Badge", rect((1, 1), pos=(-36, -36), size=(84, 84)), [image("ui/circle", GREEN)], [
            icon("Mark", "ui/tick", (0, 0), (52, 52)),
        ]),
    ]


def unlock_tag():
    """How a locked item unlocks, on a tag across the top of its cell (the page fills it in)."""
    return node("UnlockTag", rect((0.5, 1), pos=(0, -34), size=(CELL_W - 36, 50)),
                [image("ui/button_rounded", BODY, sliced=True)], [label("Hint", "", 28, pos=(0, 1), width=-12)],
                active=False)


def bottle_cell(root, i):
    path = f"{root}/Lists/BottlesList/Viewport/Content/SkinButton{i}"
    cell = node(f"SkinButton{i}", rect((0.5, 1), pos=cell_position(i), size=(CELL_W, CELL_H)),
                button_components("ui/cell_frame", "#EEF3FA", margin=8) + [{
                    "type": "SkinNode",
                    "m_id": i,
                    "m_icon": f"{path}/Icon",
                    "m_frameImage": path,
                    "m_tickIcon": f"{path}/Tick",
                    "m_lockFrame": f"{path}/LockFrame",
                    "m_newUnlockedText": f"{path}/New",
                    "m_questionMark": f"{path}/QuestionMark",
                    "m_recapImage": f"{path}/Recap",
                    "m_unlockHint": f"{path}/UnlockTag/Hint",
                }], [
        node("Recap", rect(pos=(0, -118), size=(190, 40)), [image("ui/circle", "#00000030")]),
        icon("Icon", f"icon_bottle_{i}", (0, 6), (256, 256)),
        node("LockFrame", stretch(), [image("ui/cell_frame", "#0B1A3326", sliced=True)], [
            node("LockBadge", rect((1, 0), pos=(-42, 42), size=(76, 76)), [image("ui/circle", BODY)], [
                icon("Lock", "ui/lock", (0, 2), (44, 44)),
            ]),
        ], active=False),
        icon("QuestionMark", "ui/question", (0, 10), (120, 120)),
        unlock_tag(),
        node("Tick", stretch(), [], in_use_mark(), active=False),
        node("New", rect((0, 1), pos=(74, -34), size=(130, 62)),
             [image("ui/badge", "#FF3B5C", sliced=True), {"type": "PzScaleOnEnable", "m_scaleAmp": 0.4}], [
            label("Label", "NEW", 38, pos=(0, 2), width=0),
        ], active=False),
    ])
    return cell


def character_cell(root, i):
    path = f"{root}/Lists/CharactersList/Viewport/Content/ChaSkinButton{i}"
    return node(f"ChaSkinButton{i}", rect((0.5, 1), pos=cell_position(i), size=(CELL_W, CELL_H)),
                button_components("ui/cell_frame", "#EEF3FA", margin=8) + [{
                    "type": "TqUIChaSkinNode",
                    "m_id": i,
                    "m_pic": f"{path}/Pic",
                    "m_tickIcon": f"{path}/Tick",
                    "m_questionMark": f"{path}/QuestionMark",
                    "m_unlockHint": f"{path}/UnlockTag/Hint",
                }], [
        node("Floor", rect(pos=(0, -118), size=(190, 40)), [image("ui/circle", "#00000022")]),
        icon("Pic", f"icon_char_{i}", (0, 6), (250, 250)),
        icon("QuestionMark", "ui/question", (0, 10), (120, 120)),
        unlock_tag(),
        node("Tick", stretch(), [], in_use_mark(), active=False),
    ])


def scroll_list(root, name, cells, active):
    path = f"{root}/Lists/{name}"
    return node(name, stretch(), [{
        "type": "ScrollRect",
        "content": f"{path}/Viewport/Content",
        "viewport": f"{path}/Viewport",
        "horizontal": False,
        "vertical": True,
        "movementType": 1,
        "elasticity": 0.1,
        "inertia": True,
        "decelerationRate": 0.135,
    }], [
        node("Viewport", stretch(), [
            # Catches drags between the cells; it never wins a touch over a cell.
            image("ui/white", "#FFFFFF00", raycast=True), touch(0, 0), {"type": "RectMask2D"},
        ], [
            node("Content", rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, 0), size=(0, content_height(len(cells)))),
                 [], cells),
        ]),
    ], active=active)


def tab(name, title, sprite, x):
    return node(name, rect((0.5, 1), pos=(x, -450), size=(470, 150)),
                button_components("ui/tab", NEUTRAL, margin=20), [
        node("Bar", stretch(), [image("ui/tab", RIBBON, sliced=True)]),
        icon("Icon", sprite, (-150, 4), (96, 96)),
        label("Label", title, 44, pos=(50, 4), width=-130),
    ])


def skins_page():
    root = "UISkins"
    bottles = [bottle_cell(root, i) for i in range(BOTTLE_CELLS)]
    characters = [character_cell(root, i) for i in range(CHARACTER_CELLS)]
    component = {
        "type": "UISkins",
        "m_skinNodes": [f"{root}/Lists/BottlesList/Viewport/Content/SkinButton{i}" for i in range(BOTTLE_CELLS)],
        "m_characterNodes": [f"{root}/Lists/CharactersList/Viewport/Content/ChaSkinButton{i}"
                             for i in range(CHARACTER_CELLS)],
        "m_bottlesList": f"{root}/Lists/BottlesList",
        "m_charactersList": f"{root}/Lists/CharactersList",
        "m_showBottlesList": True,
        "m_bottlesButtonBar": f"{root}/Tabs/BottlesButton/Bar",
        "m_charactersButtonBar": f"{root}/Tabs/CharactersButton/Bar",
        "m_selectedBar": "ui/tab",
        "m_unlockRandom": f"{root}/Bottom/UnlockRandomButton",
        "m_priceToUnlockText": f"{root}/Bottom/UnlockRandomButton/Price",
        "m_videoAdsButton": f"{root}/Bottom/VideoAdsButton",
    }
    return page_root(root, component, [
        dark_panel(SHOP_BACKDROP),
        node("Top", stretch(), [], [
            node("BackButton", rect((0, 1), pos=(120, -130), size=(160, 160)),
                 button_components("ui/button_rounded", BLUE), [icon("Icon", "ui/icon_back", (0, 0), (96, 96))]),
            diamond_counter((-210, -130)),
            ribbon("Ribbon", "SKINS", (0, -290), (620, 150), anchor=(0.5, 1)),
        ]),
        node("Tabs", stretch(), [], [
            tab("BottlesButton", "BOTTLES", "ui/icon_bottle", -245),
            tab("CharactersButton", "CHARACTERS", "ui/icon_character", 245),
        ]),
        panel("ListPanel", stretch(40, 420, 40, 545)),
        node("Lists", stretch(60, 440, 60, 565), [], [
            scroll_list(root, "BottlesList", bottles, True),
            scroll_list(root, "CharactersList", characters, False),
        ]),
        node("Bottom", stretch(), [], [
            node("UnlockRandomButton", rect((0.5, 0), pos=(0, 290), size=(640, 170)),
                 button_components("ui/button_rounded", GOLD), [
                icon("Dice", "ui/icon_dice", (-220, 4), (110, 110)),
                node("Caption", rect(pos=(60, 38), size=(420, 60)), [text("RANDOM", 44, WHITE)]),
                node("Price", rect(pos=(60, -28), size=(420, 70)), [text("", 60, WHITE, rich=True)]),
            ]),
            node("VideoAdsButton", rect((0.5, 0), pos=(0, 115), size=(520, 150)),
                 button_components("ui/button_rounded", GREEN), [
                icon("Icon", "ui/icon_video", (-180, 2), (90, 90)),
                label("Label", "FREE <sprite=0>100", 52, pos=(45, 4), width=-110, rich=True),
            ], active=False),
        ]),
    ])


# ---------------------------------------------------------------- unlock pop-up

def unlock_page():
    root = "UIUnlockSkin"
    box = f"{root}/Box"
    component = {
        "type": "UIUnlockSkin",
        "m_bottleIcon": f"{box}/Showcase/BottleIcon",
        "m_characterIcon": f"{box}/Showcase/CharacterIcon",
        "m_titleText": f"{box}/Ribbon/Title",
    }
    return page_root(root, component, [
        dark_panel(),
        # Low enough that the ribbon leaves the level's heading above it readable.
        panel("Box", rect(pos=(0, -130), size=(900, 1160)), pop=True, children=[
            ribbon("Ribbon", "NEW SKIN!", (0, 560), (760, 170)),
            node("Showcase", rect(pos=(0, 170), size=(640, 640)), [], [
                node("Rays", rect(pos=(0, 0), size=(720, 720)), [image("ui/rays", "#FFD35A99")]),
                node("Glow", rect(pos=(0, 0), size=(560, 560)), [image("ui/glow", "#FFF1B8")]),
                node("BottleIcon", rect(pos=(0, 0), size=(360, 360)), [image("icon_bottle_0", WHITE, aspect=True)]),
                node("CharacterIcon", rect(pos=(0, 0), size=(256, 256)), [image("icon_char_0", WHITE)], active=False),
            ]),
            node("Message", rect(pos=(0, -190), size=(760, 90)), [text("Unlocked by your progress!", 48, BODY)]),
            node("UseItButton", rect(pos=(0, -325), size=(580, 170)), button_components("ui/button_rounded", GREEN), [
                label("Label", "USE IT", 64),
            ]),
            node("NoButton", rect(pos=(0, -490), size=(420, 140)), button_components("ui/button_rounded", NEUTRAL), [
                label("Label", "LATER", 56),
            ]),
        ]),
    ])


def write(name, obj):
    with open(os.path.join(HERE, name), "w", encoding="utf-8") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("UISkins.json", skins_page())
    write("UIUnlockSkin.json", unlock_page())
