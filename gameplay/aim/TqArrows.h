#pragma once
// TqArrows: the four-way arrow decoration the aim marker keeps at the sweep centre.
// At most one arrow is shown: the one of the current direction.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <vector>

namespace eng {
class GameObject;
}

class TqArrows : public eng::Behaviour {
public:
    enum Dir : int32_t { Invalid = -1, Up = 0, Down = 1, Left = 2, Right = 3, Count = 4 };

    Dir m_dir = Invalid;
    std::vector<eng::Ref<eng::GameObject>> m_arrows; // indexed by Dir

    // Shows exactly arrow d; Invalid hides all four.
    void SetDir(Dir d);
    void RandomDir();
    Dir GetCurrentDir() const { return m_dir; }

    void Reflect(eng::Fields& f) override;
};
