#pragma once
// Shadow: a graphic drawn once more behind itself, offset by effectDistance (canvas
// units, +y up) in effectColor, for labels and icons that must read on any background.
// With useGraphicAlpha the copy fades with the graphic. Outline derives from it.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace eng {

class Shadow : public Behaviour {
public:
    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    const glm::vec4& effectColor() const { return m_effectColor; }
    void SetEffectColor(const glm::vec4& c);
    const glm::vec2& effectDistance() const { return m_effectDistance; }
    void SetEffectDistance(const glm::vec2& d);
    bool useGraphicAlpha() const { return m_useGraphicAlpha; }
    void SetUseGraphicAlpha(bool on);

    // The colour drawn, given the graphic's own draw colour.
    glm::vec4 DrawColor(const glm::vec4& graphicDrawColor) const;

protected:
    void MarkGraphicDirty();

private:
    glm::vec4 m_effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    glm::vec2 m_effectDistance{1.0f, -1.0f};
    bool m_useGraphicAlpha = true;
};

} // namespace eng
