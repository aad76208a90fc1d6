#pragma once
// UIScalable: makes an image's sprite nine-sliceable at run time. Before its first frame
// it registers a copy of the shown sprite with the border m_border (pivot in the
// centre, 100 pixels per unit) and gives it to the image. The copy is named
// "<sprite>#<left>,<bottom>,<right>,<top>": the sprite atlas draws it from the same
// texture region as <sprite>.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <string>

class UIScalable : public eng::Behaviour {
public:
    glm::vec4 m_border{0.0f}; // left, bottom, right, top, in pixels
    bool m_started = false;

    void Reflect(eng::Fields& f) override;
    void Start() override;

    static std::string SlicedName(const std::string& sprite, const glm::vec4& border);
};
