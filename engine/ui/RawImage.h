#pragma once
// RawImage: a whole texture (by name) drawn in the rectangle, with a UV window; for
// pictures that are not atlas sprites (downloaded images, video frames).
#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

#include <string>

namespace eng {

class RawImage final : public Graphic {
public:
    void Reflect(Fields& f) override;

    const std::string& texture() const { return m_texture; }
    void SetTexture(std::string name);
    const Rect& uvRect() const { return m_uvRect; }
    void SetUVRect(const Rect& r);

private:
    std::string m_texture;
    Rect m_uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

} // namespace eng
