#!/usr/bin/env python3
"""Writes the test ad network's creatives (TestAdInterstitial, TestAdRewarded,
TestAdAppOpen, TestAdBanner) beside this script. They use the interface toolkit only
(the engine draws them above every page) and say plainly that they are test ads.
Run it after changing a layout and commit the JSON."""
import json
import os

from pagekit import BUTTON_COLORS, node, image, text

HERE = os.path.dirname(os.path.abspath(__file__))
ON_TOP = 32000  # above every page, below the fade overlay
INK = "#1F2A44"
TAPE = "#FFD23F"


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch():
    return rect((0, 0), (0, 0), (0, 0), (1, 1))


def root(name, children):
    return {
        "name": name, "layer": "UI", "transform": {"type": "RectTransform"},
        "components": [
            {"type": "Canvas", "renderMode": 0, "sortingOrder": ON_TOP},
            {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1080, 1920],
             "screenMatchMode": 0, "matchWidthOrHeight": 0.0},
            {"type": "GraphicRaycaster"},
        ],
        "children": children,
    }


def label(name, value, pos, size, font, color="#FFFFFF", anchor=(0.5, 0.5), active=True):
    return node(name, rect(pos, size, anchor), [text(value, font, color)], active=active)


def test_tape(pos=(0, -90), anchor=(0.5, 1)):
    """The yellow strip that tells the player this is not a real ad."""
    return node("TestAdLabel", rect(pos, (640, 110), anchor), [image("ui/button_rounded", TAPE, sliced=True)],
                [label("Text", "TEST AD", (0, 4), (600, 100), 64, INK)])


def close_button(active):
    return node("CloseAdButton", rect((-110, -110), (150, 150), (1, 1)),
                [image("ui/circle", "#FFFFFFE6", raycast=True), {"type": "Button", "transition": 1, "colors": BUTTON_COLORS}],
                [label("Label", "X", (0, 4), (150, 150), 76, INK)], active=active)


def full_screen(name, colours, title, subtitle, extra=None, close_active=False):
    top, bottom = colours
    children = [
        # Light at the top, deep at the bottom: the gradient runs over the whole screen.
        node("Background", stretch(), [image("ui/white", top, raycast=True)]),
        node("Shade", stretch(), [image("ui/gradient_v", bottom)]),
        test_tape(),
        label("Title", title, (0, 160), (1000, 200), 110),
        label("Subtitle", subtitle, (0, 20), (1000, 120), 54, "#FFFFFFCC"),
        node("Card", rect((0, -330), (760, 420)), [image("ui/panel_rounded", "#FFFFFF26", sliced=True)],
             [label("Note", "Served by the test ad network.\nNo real advertiser is shown.", (0, 0), (700, 300), 44)]),
        label("Countdown", "", (0, 200), (1000, 110), 58, "#FFFFFF", anchor=(0.5, 0)),
    ]
    children += extra or []
    children.append(close_button(close_active))
    return root(name, children)


def banner():
    strip = node("Strip", rect((0, 0), (0, 170), (0, 0), (1, 0), (0.5, 0)), [image("ui/white", "#26324D", raycast=True)],
                 [node("Tape", rect((40, 0), (230, 100), (0, 0.5), pivot=(0, 0.5)), [image("ui/button_rounded", TAPE, sliced=True)],
                       [label("Text", "TEST AD", (0, 3), (220, 90), 40, INK)]),
                  label("Text", "Banner from the test ad network", (120, 0), (700, 100), 40, "#FFFFFFDD")])
    return root("TestAdBanner", [strip])


PAGES = {
    "TestAdInterstitial": full_screen("TestAdInterstitial", ("#6C5CE7", "#2D2A6E"), "Interstitial", "A full-screen ad between levels"),
    "TestAdRewarded": full_screen(
        "TestAdRewarded", ("#00B894", "#0B4F4A"), "Reward video", "Watch to the end to earn the reward",
        [label("RewardEarnedText", "REWARD EARNED!", (0, 330), (1000, 130), 80, TAPE, anchor=(0.5, 0), active=False)],
        close_active=True),
    "TestAdAppOpen": full_screen("TestAdAppOpen", ("#E17055", "#5A2318"), "App open ad", "Shown when the game comes back"),
    "TestAdBanner": banner(),
}


if __name__ == "__main__":
    for name, tree in PAGES.items():
        with open(os.path.join(HERE, name + ".json"), "w") as f:
            json.dump(tree, f, indent=1)
            f.write("\n")
