#pragma once
// TqTouchControl: tracks one finger and classifies its swipe into up, down, left or
// right once it has moved more than SWIPE_THRESHOLD pixels. A plain object that its
// owner steps once per frame; presses that land on an interface object are ignored.
#include "gameplay/aim/TqArrows.h"

#include <glm/glm.hpp>

class TqTouchControl {
public:
    static constexpr float SWIPE_THRESHOLD = 25.0f; // pixels
    static constexpr float NEVER_TOUCHED = 1000000.0f;

    float m_touchTime = -1.0f; // seconds; -1 never touched
    int m_fingerID = -1;       // -1 when no finger is down
    glm::vec3 m_touchStartPos{0.0f};
    glm::vec3 m_touchCurrPos{0.0f};
    TqArrows::Dir m_dir = TqArrows::Invalid;

    // True on the frame the pointer is released and whenever a swipe direction is set.
    bool OnUpdate();
    void ResetPos();
    // Zero when no finger is down, else current - start.
    glm::vec3 GetDir() const;
    float GetVerticalMove() const;
    float GetHorizontalValMove() const;
    glm::vec3 GetCurrentPos() const;
    TqArrows::Dir GetSwipeDir() const { return m_dir; }
    void SetSwipeDir(TqArrows::Dir d) { m_dir = d; }
    bool IsTouched() const { return m_fingerID != -1; }
    bool IsTwoFingerTouched() const;
    float GetTimeSinceTouch() const;
    void ResetMe();
};
