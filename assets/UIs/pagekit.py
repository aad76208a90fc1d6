"""Shared pieces of the page-template generators (make_*_pages.py beside this file):
the palette, object and component builders and the page root. Canvas units are the
1080x1920 reference; positions are anchored positions (y up)."""

BACKDROP = "#0B1A33A6"
PANEL = "#FFFFFF"
SHADOW = "#00000040"
RIBBON = "#FF7A45"
BODY = "#2B3A55"
GREEN = "#35C759"
BLUE = "#2F9BFF"
NEUTRAL = "#9AA7B8"
GOLD = "#FFB020"
WHITE = "#FFFFFF"

BUTTON_COLORS = {
    "normalColor": "#FFFFFF",
    "highlightedColor": "#FFFFFF",
    "pressedColor": "#D9D9D9",
    "selectedColor": "#FFFFFF",
    "disabledColor": "#FFFFFF80",
    "fadeDuration": 0.08,
}


def node(name, transform, components=None, children=None, active=True):
    n = {"name": name, "layer": "UI", "transform": transform, "components": components or []}
    if children:
        n["children"] = children
    if not active:
        n["active"] = False
    return n


def image(sprite, color=WHITE, raycast=False, sliced=False, aspect=False):
    c = {"type": "Image", "sprite": sprite, "color": color, "raycastTarget": raycast}
    if sliced:
        c["imageType"] = 1
    if aspect:
        c["preserveAspect"] = True
    return c


def shadow_image():
    """The soft shadow under a panel. Its middle lies under the opaque panel, so only the
    rim is drawn: a software renderer pays for every covered pixel."""
    c = image("ui/panel_shadow", SHADOW, sliced=True)
    c["fillCenter"] = False
    return c


def text(value, size=48, color=BODY, align=4, bold=True, rich=False):
    c = {
        "type": "RichText" if rich else "Text",
        "text": value,
        "fontSize": size,
        "fontStyle": 1 if bold else 0,
        "color": color,
        "alignment": align,
        "raycastTarget": False,
        "horizontalOverflow": 1,
        "verticalOverflow": 1,
    }
    if rich:
        c["spriteAsset"] = "ui/diamond"
    return c


def touch(priority=1, margin=35):
    """The radius touch of a control; backdrops and panels take touch(0, 0)."""
    return {
        "type": "RadiusTouchUI",
        "m_priority": priority,
        "m_touchRadiusLeft": margin,
        "m_touchRadiusTop": margin,
        "m_touchRadiusRight": margin,
        "m_touchRadiusBottom": margin,
    }


def page_root(name, page_component, children):
    return {
        "name": name,
        "layer": "UI",
        "transform": {"type": "RectTransform"},
        "components": [
            {"type": "Canvas", "renderMode": 0, "sortingOrder": 0},
            {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1080, 1920],
             "screenMatchMode": 0, "matchWidthOrHeight": 0.0},
            {"type": "CanvasGroup", "alpha": 0.0},
            {"type": "RadiusRaycaster"},
            page_component,  # last: page creation switches the object off
        ],
        "children": children,
    }
