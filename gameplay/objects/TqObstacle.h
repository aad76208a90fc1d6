#pragma once
// TqObstacle: a bottle-shaped obstacle with a normal and a king cap. It slides in from
// a side, can be struck, and sinks into the ground when moved out. Its operations are
// entry points for scene-driven events.
#include "gameplay/objects/PzOnValidate.h"

#include "engine/core/Ref.h"

namespace eng {
class Rigidbody;
class Transform;
} // namespace eng

class TqObstacle : public Pz::PzOnValidate {
public:
    static constexpr const char* MOV_IN_SOUND = "BottleMovIn";
    static constexpr float MOV_IN_OFFSET = 4.0f;   // starts this far to the left or right
    static constexpr float MOV_IN_STEP = 0.325f;   // share of the way covered each frame
    static constexpr float SINK_SPEED = 3.5f;      // units per second
    static constexpr float SINK_DEPTH = -4.0f;

    eng::Ref<eng::Rigidbody> m_bottleBodyRig;
    eng::Ref<eng::Rigidbody> m_bottleCapRig;
    eng::Ref<eng::Rigidbody> m_bottleCapKingRig;
    eng::Ref<eng::Transform> m_aimTarget;
    bool m_isMovOut = false;

    void SetKing(bool isKing);
    void HitCap();
    void PushCap(const eng::Transform* footTM);
    void PushBottle(const eng::Transform* footTM);
    void ClampBody();
    void ReleaseAnim();
    void MovIn();
    // Once: colliders off, body kinematic, then sinks and destroys itself.
    void MoveOut();
    void DestroyAll();

    eng::Routine OnMovIn();
    eng::Routine OnMoveOut();

    void Reflect(eng::Fields& f) override;
};
