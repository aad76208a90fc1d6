#pragma once
// TqBottleSkin: switches between the skin objects of a bottle, one per bottle skin id.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace eng {
class GameObject;
}

class TqBottleSkin : public eng::Behaviour {
public:
    std::vector<eng::Ref<eng::GameObject>> m_skins; // index = bottle skin id
    int m_currID = -1;

    // Shows exactly the object at id; ignored for id < 0, the current id, or out of range.
    void SetSkin(int id);

    void Reflect(eng::Fields& f) override;
};
