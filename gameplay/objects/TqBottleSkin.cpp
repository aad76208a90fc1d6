/*
 * Keeps one of several skin objects active, chosen by index.
 */
#include "gameplay/objects/TqBottleSkin.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

void TqBottleSkin::SetSkin(int id)
{
    if (id < 0 || id == m_currID || id >= static_cast<int>(m_skins.size()))
        return;
    // A null slot at id still becomes the current id; the other objects are then hidden and
    // nothing is shown.
    m_currID = id;
    for (size_t i = 0; i < m_skins.size(); ++i)
        if (m_skins[i])
            m_skins[i]->SetActive(static_cast<int>(i) == id);
}

void TqBottleSkin::Reflect(eng::Fields& f)
{
    f.Field("m_skins", m_skins);
    f.Field("m_currID", m_currID);
}

ENG_REGISTER_COMPONENT(TqBottleSkin)
