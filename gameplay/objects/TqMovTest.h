#pragma once
// TqMovTest: bobs its object along z around where it was created (a 4 s period).
#include "engine/core/Component.h"

#include <glm/glm.hpp>

class TqMovTest : public eng::Behaviour {
public:
    static constexpr float AMPLITUDE = 0.25f;

    glm::vec3 m_orgPos{0.0f};

    void Awake() override;
    void Update() override;
    void Reflect(eng::Fields& f) override;
};
