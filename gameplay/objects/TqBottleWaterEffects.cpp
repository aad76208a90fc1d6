/*
 * Plays one of two effects at a given position, provided that effect is assigned.
 */
#include "gameplay/objects/TqBottleWaterEffects.h"

#include "engine/core/Reflect.h"

#include "motion/CombineEffect.h"

void TqBottleWaterEffects::PlayEffect(const glm::vec3& pos, bool big)
{
    const eng::Ref<CombineEffect>& effect = big ? m_effect2 : m_effect1;
    if (!effect)
        return;
    // Stopped first so that a splash still running begins again at the new position.
    effect->Stop(false);
    effect->Play(pos, nullptr);
}

void TqBottleWaterEffects::Reflect(eng::Fields& f)
{
    f.Field("m_effect1", m_effect1);
    f.Field("m_effect2", m_effect2);
}

ENG_REGISTER_COMPONENT(TqBottleWaterEffects)
