#pragma once
// TqMatAnimTex: a flip-book on the main texture of its renderer's own material.
#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <string>
#include <vector>

class TqMatAnimTex : public eng::Behaviour {
public:
    eng::MaterialPtr m_mat;               // the renderer's own material, taken when created
    std::vector<std::string> m_textures;  // texture resource paths
    float m_deltaTime = 0.025f;           // seconds per texture

    // The index shown at time t; -1 without textures or with a non-positive interval.
    int IndexAt(float t) const;

    void Awake() override;
    void Update() override;
    void Reflect(eng::Fields& f) override;
};
