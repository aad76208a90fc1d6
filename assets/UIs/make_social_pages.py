"""Writes the page templates UIPzRatePopup, UIPzRateMenu, UIPzCrossPromotion and
UIPzCrossPromotionBanner beside this script. Run it after changing a layout and commit
the JSON.

Canvas units are the 1080x1920 reference; positions are anchored positions (y up)."""
from make_home_pages import backdrop, button, icon, label, node, panel_box, rect, write
from pagekit import BODY, GOLD, GREEN, NEUTRAL, RIBBON, page_root, text, touch


def stars(y):
    return [icon("Star%d" % i, "ui/icon_star", (-220 + 110 * i, y), 96, GOLD) for i in range(5)]


def question_bar(name, question, buttons, active=False):
    """One question of the prompt: the game's icon, the question and its answers."""
    return node(name, rect((0, 0), (840, 760)), [], [
        node("GameIcon", rect((0, 200), (220, 220)), [
            {"type": "Image", "sprite": "icon_char_0", "color": "#FFFFFF", "raycastTarget": False,
             "preserveAspect": True}]),
        node("Question", rect((0, 30), (760, 90)), [text(question, 60, BODY)]),
    ] + buttons, active=active)


def rate_popup():
    like = question_bar("DoYouLikeBar", "Do you like Vantrel ?", [
        button("YesButton", (0, -130), (560, 160), GREEN, [label("YES!", 64)]),
        button("ExitButton", (0, -290), (420, 120), NEUTRAL, [label("NOT REALLY", 44)]),
    ])
    rate = question_bar("RateBar", "Would you rate us?", stars(-60) + [
        button("RateButton", (0, -200), (560, 160), GOLD, [label("RATE NOW", 64)]),
        button("ExitButton", (0, -340), (420, 110), NEUTRAL, [label("NO THANKS", 44)]),
    ])
    box = panel_box((880, 820), None, [like, rate])
    comp = {
        "type": "UIPzRatePopup",
        "m_gamIcon": "RatePopup/Box/DoYouLikeBar/GameIcon",
        "m_gamIconRate": "RatePopup/Box/RateBar/GameIcon",
        "m_rateText": "RatePopup/Box/DoYouLikeBar/Question",
        "m_doYouLikeBar": "RatePopup/Box/DoYouLikeBar",
        "m_rateBar": "RatePopup/Box/RateBar",
    }
    # No backdrop button: only an answer closes the prompt.
    return page_root("RatePopup", comp, [backdrop(), box])


def rate_menu():
    box = panel_box((840, 700), "RATE US", [
        node("Ask", rect((0, 120), (760, 80)), [text("Enjoying the game?", 56, BODY)]),
        *stars(10),
        button("RateButton", (0, -150), (560, 160), GOLD, [label("RATE", 64)]),
        button("BackButton", (0, -290), (360, 100), NEUTRAL, [label("BACK", 44)]),
    ])
    return page_root("RateMenu", {"type": "UIPzRateMenu"}, [backdrop(is_button=True), box])


def video_frame(path, size, raycast=False):
    """A raw image the promotion's video plays into (its stream component next to it)."""
    w, h = size
    return node("Video", rect((0, 0), size), [
        {"type": "RawImage", "texture": "", "color": "#FFFFFF", "raycastTarget": raycast},
        {"type": "PzStreamVideo", "m_frameImage": path},
    ])


def cross_promotion():
    frame = node("VideoFrame", rect((0, 120), (760, 460)), [
        {"type": "Image", "sprite": "ui/panel_rounded", "color": "#0B1A33", "raycastTarget": False, "imageType": 1},
    ], [video_frame("CrossPromotion/Box/VideoFrame/Video", (720, 420))])
    box = panel_box((880, 1100), "TRY THIS GAME", [
        frame,
        node("Hint", rect((0, -190), (760, 70)), [text("From the makers of Vantrel", 44, BODY)]),
        button("DownloadButton", (0, -340), (600, 170), GREEN, [label("PLAY FREE", 64)]),
        button("ExitButton", (380, 500), (120, 120), NEUTRAL, [label("X", 60)], margin=20),
    ])
    comp = {"type": "UIPzCrossPromotion", "m_videoPlayer": "CrossPromotion/Box/VideoFrame/Video"}
    return page_root("CrossPromotion", comp, [backdrop(), box])


def cross_promotion_banner():
    corner = [(0, 1), (0, 0), (1, 0), (1, 1)]  # TL, BL, BR, TR
    offset = [(170, -330), (170, 330), (-170, 330), (-170, -330)]
    markers = [node(name, rect(offset[i], (10, 10), corner[i]))
               for i, name in enumerate(("TLMarker", "BLMarker", "BRMarker", "TRMarker"))]
    holder = node("VideoHolder", rect((0, 0), (300, 190)), [], [
        node("Border", rect((0, 0), (316, 206)), [
            {"type": "Image", "sprite": "ui/panel_rounded", "color": RIBBON, "raycastTarget": False, "imageType": 1}]),
        video_frame("CrossPromotionBanner/VideoHolder/Video", (300, 190)),
        node("CrossPomotionButton", rect((0, 0), (300, 190)), [
            {"type": "Image", "sprite": "ui/white", "color": "#FFFFFF00", "raycastTarget": True},
            {"type": "Button", "transition": 0},
            touch(1, 10),
        ]),
        node("Tag", rect((0, -120), (300, 50)), [text("NEW GAME", 34, "#FFFFFF")]),
    ])
    comp = {"type": "UIPzCrossPromotionBanner", "m_videoHolder": "CrossPromotionBanner/VideoHolder",
            "m_videoPlayer": "CrossPromotionBanner/VideoHolder/Video"}
    return page_root("CrossPromotionBanner", comp, markers + [holder])


if __name__ == "__main__":
    write("UIPzRatePopup", rate_popup())
    write("UIPzRateMenu", rate_menu())
    write("UIPzCrossPromotion", cross_promotion())
    write("UIPzCrossPromotionBanner", cross_promotion_banner())
