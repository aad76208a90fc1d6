#pragma once
// PzChangeFont / PzChangeTMPFont: give every loaded label of one kind (plain or rich),
// active or not, another font at once. Nothing calls them by itself; a control or a
// tool does.
#include "engine/core/Component.h"

#include <string>

namespace Pz {

class PzChangeFont : public eng::Behaviour {
public:
    std::string m_newFont; // the font every plain Text gets

    void ChangeFont();
    void Reflect(eng::Fields& f) override;
};

class PzChangeTMPFont : public eng::Behaviour {
public:
    std::string m_newAsset; // the font every RichText gets

    void ChangeFont();
    void Reflect(eng::Fields& f) override;
};

} // namespace Pz
