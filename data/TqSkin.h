#pragma once
// TqSkin: marks one outfit variant under a player model. Exactly the variant whose m_id
// is the chosen character id is switched on.
#include "engine/core/Component.h"

#include <vector>

class TqSkin : public eng::Behaviour {
public:
    int m_id = 0;

    // Switches on the variants whose m_id is id and off all others; returns whether
    // one was switched on.
    static bool ShowOnly(const std::vector<TqSkin*>& skins, int id);
    // The same for every variant under root, inactive ones included.
    static bool ShowOnly(eng::GameObject& root, int id);

    void Reflect(eng::Fields& f) override;
};
