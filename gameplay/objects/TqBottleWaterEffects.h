#pragma once
// TqBottleWaterEffects: the small and the big splash of one bottle skin. The level
// manager holds one per skin and plays them at the aim point on hits.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

class CombineEffect;

class TqBottleWaterEffects : public eng::Behaviour {
public:
    eng::Ref<CombineEffect> m_effect1; // small splash
    eng::Ref<CombineEffect> m_effect2; // big splash

    // Restarts the big or the small splash at pos.
    void PlayEffect(const glm::vec3& pos, bool big);

    void Reflect(eng::Fields& f) override;
};
