#pragma once
// TqTargetMov: the aim. It owns the screen-space aim marker, its two sweeps (X, then Y),
// the tap handling and the fixed pool of target circles, and decides each aim's
// outcome: hit, perfect hit, bad kick or miss. The level manager steps it once per
// frame (OnUpdate) while a level is played and tells it which bottles are current.
#include "gameplay/aim/TqTouchControl.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace eng {
class Canvas;
class GameObject;
class Image;
class TextGraphic;
class Transform;
} // namespace eng

class TqArrows;
class TqBottle;
class TqLevelManager;
class TqTargetHandler;
class TqTUTHand;

class TqTargetMov : public eng::Behaviour {
public:
    // Margins (design pixels) by which a sweep may pass the outermost circle.
    static constexpr float X_OFFSET_TARGET = 180.0f;
    static constexpr float Y_OFFSET_TARGET = 200.0f;
    // Phase rate: the reference sweep length (design pixels) and the cap.
    static constexpr float RATE_REFERENCE = 515.8522f;
    static constexpr float MAX_RATE = 1.45f;
    // Phase after which a sweep counts as waited out.
    static constexpr float MISS_PHASE = 1.5f;
    static constexpr int SKIP_FRAMES = 2;
    static constexpr const char* MISSED_TEXT = "MISSED";
    static constexpr float MISSED_POPUP_SPEED = 35.0f; // rise of the floating "MISSED" without a label

    eng::Ref<eng::Transform> m_target;
    eng::Ref<eng::Image> m_targetImage;
    eng::Ref<eng::Transform> m_leftMarker;
    eng::Ref<eng::Transform> m_rightMarker;
    eng::Ref<eng::Transform> m_topMarker;
    eng::Ref<eng::Transform> m_bottomMarker;
    glm::vec3 m_dir{0.0f};
    glm::vec3 m_centerPos{0.0f}; // not used
    glm::vec3 m_offset{0.0f};
    float m_timer = 0.0f;
    eng::Ref<eng::Canvas> m_canvas;
    eng::Ref<eng::TextGraphic> m_missedText;
    std::vector<eng::Ref<TqTargetHandler>> m_targetsHandler;
    std::vector<eng::Ref<TqTargetHandler>> m_targeting;
    int m_skipCount = 0;
    float m_speedFactor = 1.0f;
    bool m_isMissX = false;
    bool m_firstTap = true;
    eng::Ref<eng::GameObject> m_hLine;
    eng::Ref<eng::GameObject> m_vLine;
    eng::Ref<TqTUTHand> m_tutHand;
    eng::Ref<TqArrows> m_arrows;
    bool m_shouldShowTUT = false;
    std::vector<std::string> m_targetSkinSprs;
    int m_currBottleSkin = -1;
    glm::vec3 m_oldTargetPos{0.0f};
    glm::vec2 m_centerX{0.0f};
    glm::vec2 m_centerY{0.0f};
    TqTouchControl m_swipeControl;

    // ---- called by the level manager ----
    void OnUpdate();
    void OnReady(TqBottle* b);
    void SetTarget(TqBottle* b);
    void RemoveTarget(TqBottle* b);
    std::vector<TqTargetHandler*> GetActiveTargets() const;
    std::vector<TqTargetHandler*> GetUnActiveTargets() const;
    void SetTargetsActive();
    void StartMove();
    void SetBottlesActive();
    void HideMoveTarget();
    // The level is over: the marker, its guide lines and the circles go (the circles
    // keep their bottles; nothing is aimed at any more).
    void HideAim();
    bool IsTargeting() const { return !m_targeting.empty(); }
    glm::vec3 GetCenterTargetWorldPos() const;
    void SetTUTShown();

    void OnBottleSkinChange(int bottle);
    bool IsAimMissed(const glm::vec3& pos) const;
    // The phase at which a sweep of length rangDis is offset from its centre.
    static float GetTimerForTarget(float offset, float rangDis);
    glm::vec3 GetCenterTargetPos() const;
    void ResetMe(const glm::vec3& pos);
    void UpdateXRange();
    void UpdateYRange();

    // Aim states, read from m_dir.
    bool IsSweepingX() const { return m_dir.x != 0.0f; }
    bool IsSweepingY() const { return m_dir.y != 0.0f; }
    bool IsMarkerShown() const;

    void Awake() override;
    void Reflect(eng::Fields& f) override;

private:
    glm::vec2 GetXRange() const;
    glm::vec2 GetYRange() const;
    TqTargetHandler* GetFirstTarget() const;
    bool HasTarget() const;
    std::vector<eng::Ref<TqTargetHandler>> GetClosestXTarget(const glm::vec3& pos) const;
    TqTargetHandler* ClosestXTarget(const glm::vec3& pos) const; // its one entry, or nullptr
    TqTargetHandler* GetClosestTarget(const glm::vec3& pos) const;
    // Sweep margins grow with the level: 0.75 at level 0, 1 from level 4 on.
    float MarginFactor() const;
    float ScaleFactor() const;
    bool IsHandShown() const;
    void SetHandShown(bool shown);
    void RestartMarkerImage();
    void SetMarkerColour(const glm::vec4& c);
    void StopX(float cx);
    void StopY(float cy);
    void TutorialGuide(float cx, float cy, float width, float height);
    void AdvancePhase(float width, float height);

    eng::Routine OnTargetsActive();
    eng::Routine AutoResetTargetForTUT();
    eng::Routine OnMissed(std::string missed);
    eng::Coroutine m_targetsActiveRoutine;
    eng::Coroutine m_missedRoutine;
};
