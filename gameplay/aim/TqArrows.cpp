/*
 * Switches the arrow objects so that only the one whose index equals the direction is active.
 */
#include "gameplay/aim/TqArrows.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"

void TqArrows::SetDir(Dir d)
{
    m_dir = d;
    // Invalid is -1 and equals no index, so it turns every arrow off; empty references are
    // skipped.
    for (size_t k = 0; k < m_arrows.size(); ++k)
        if (eng::GameObject* arrow = m_arrows[k].Get())
            arrow->SetActive(static_cast<int>(k) == static_cast<int>(d));
}

void TqArrows::RandomDir()
{
    SetDir(static_cast<Dir>(eng::Random::Range(0, 1000) % Count));
}

void TqArrows::Reflect(eng::Fields& f)
{
    f.Field("m_dir", m_dir);
    f.Field("m_arrows", m_arrows);
}

ENG_REGISTER_COMPONENT(TqArrows)
