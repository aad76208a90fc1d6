#pragma once
// TqSpentBottleSink: a kicked bottle that has served its turn sinks into the ground and
// shrinks away, so that it never stands between the camera and what comes next (the
// character walks on past it, and the win view looks back over it). Its colliders go
// off at once, its bodies stop, and at the end its meshes are switched off; the object
// itself stays, so the level's bookkeeping of its bottles is untouched.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

class TqSpentBottleSink : public eng::Behaviour {
public:
    static constexpr float DURATION = 0.45f; // seconds of game time
    static constexpr float DEPTH = 0.6f;     // metres it sinks by

    bool done() const { return m_t >= 1.0f; }

    void Start() override;
    void Update() override;
    void Reflect(eng::Fields& f) override;

private:
    float m_t = 0.0f;
    glm::vec3 m_startPos{0.0f};
    glm::vec3 m_startScale{1.0f};
};
