#pragma once
// TqPBottleCollision: a trigger volume that frees caps (tag containing "BottleCap") and,
// until HitCap, bodies (tag containing "BottleBody") from their parents, so that they
// fly on their own from then on.
#include "engine/core/Component.h"

class TqPBottleCollision : public eng::Behaviour {
public:
    static constexpr const char* CAP_TAG = "BottleCap";
    static constexpr const char* BODY_TAG = "BottleBody";

    bool m_hitCap = false;

    void HitCap() { m_hitCap = true; }

    void OnTriggerEnter(eng::Collider& other) override;
    void Reflect(eng::Fields& f) override;
};
