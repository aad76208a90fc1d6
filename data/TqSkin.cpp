/*
 * Switches game objects on or off by comparing each variant's id with the chosen one; without a
 * match, all end up off.
 */
#include "data/TqSkin.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

bool TqSkin::ShowOnly(const std::vector<TqSkin*>& skins, int id)
{
    bool shown = false;
    for (TqSkin* skin : skins) {
        if (!skin)
            continue;
        const bool on = skin->m_id == id;
        skin->gameObject().SetActive(on);
        shown = shown || on;
    }
    return shown;
}

bool TqSkin::ShowOnly(eng::GameObject& root, int id)
{
    // Variants hidden by an earlier call must be found too, or they could not be switched on
    // again.
    return ShowOnly(root.GetComponentsInChildren<TqSkin>(true), id);
}

void TqSkin::Reflect(eng::Fields& f) { f.Field("m_id", m_id); }

ENG_REGISTER_COMPONENT(TqSkin)
