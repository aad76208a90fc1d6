#pragma once
// RichText: the signed-distance-field label: rich-text tags including inline sprites
// (<sprite=N> draws sprite N of spriteAsset, e.g. the diamond icon in prices).
#include "engine/ui/TextGraphic.h"

#include <string>

namespace eng {

class RichText final : public TextGraphic {
public:
    void Reflect(Fields& f) override;
    const std::string& spriteAsset() const { return m_spriteAsset; }
    void SetSpriteAsset(std::string name);

protected:
    bool allowsSprites() const override { return true; }

private:
    std::string m_spriteAsset;
};

} // namespace eng
