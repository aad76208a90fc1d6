#pragma once
// One pointer's state as the EventSystem sees it, and the hit records of raycasts.
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <vector>

namespace eng {

class BaseRaycaster;
class EventCamera;
class GameObject;

// One hit of a raycaster module. Modules fill what they know; the rest stays zero.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<BaseRaycaster> module;
    float distance = 0.0f;   // from the event camera; 0 for overlay canvases
    int index = 0;           // position in the result list when appended
    int depth = 0;           // the graphic's drawing order on its canvas
    int sortingLayer = 0;
    int sortingOrder = 0;
    glm::vec3 worldPosition{0.0f};
    glm::vec3 worldNormal{0.0f};
    glm::vec2 screenPosition{0.0f};
    int displayIndex = 0;

    bool isValid() const;
    void Clear() { *this = RaycastResult{}; }
};

class PointerEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    int pointerId = -1;
    InputButton button = InputButton::Left;
    glm::vec2 position{0.0f};      // screen pixels from the bottom-left
    glm::vec2 delta{0.0f};         // since the previous event
    glm::vec2 pressPosition{0.0f};
    glm::vec2 scrollDelta{0.0f};

    Ref<GameObject> pointerEnter;    // the object under the pointer
    Ref<GameObject> pointerPress;    // the object that received the press (the press or click handler)
    Ref<GameObject> rawPointerPress; // the object hit at the press, handler or not
    Ref<GameObject> lastPress;
    Ref<GameObject> pointerDrag;     // the object being dragged (or that would be)
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<GameObject>> hovered; // pointerEnter and its ancestors that got an enter

    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0.0f; // unscaled time of the last press
    bool used = false;

    void Use() { used = true; }
    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
    EventCamera* enterEventCamera() const;
    EventCamera* pressEventCamera() const;
};

} // namespace eng
