#pragma once
// TqGrabHandler: a hand that reaches in after a hit, picks the bottle up and carries it
// out of the scene. The level manager starts it; the hand model is a TqGrabHand.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

class TqBottle;
class TqGrabHand;

class TqGrabHandler : public eng::Behaviour {
public:
    // The hand starts this far away from the bottle, along the way back to the camera.
    static constexpr float START_DISTANCE = 5.0f;
    // Arrival and return end within this distance.
    static constexpr float REACH_DISTANCE = 0.1f;
    // The grab point above the bottle body.
    static constexpr float GRAB_HEIGHT = 0.15f;
    // Smoothing time of the hand's moves, in frames.
    static constexpr float SMOOTH_FRAMES = 10.0f;

    eng::Ref<TqGrabHand> m_hand;

    // Sends the hand to take bottle out; centerPos is the camera's centre marker (its
    // height is not used).
    void ShowGrabHand(TqBottle* bottle, const glm::vec3& centerPos);

    void Awake() override;
    void Reflect(eng::Fields& f) override;

private:
    eng::Routine OnGrabHandShow(eng::Ref<TqBottle> bottle, glm::vec3 pos);
    eng::Coroutine m_grabRoutine;
};
