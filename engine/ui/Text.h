#pragma once
// Text: the plain label. Rich-text tags apply when supportRichText is on; inline sprite
// tags stay as text (labels with icons are RichText).
#include "engine/ui/TextGraphic.h"

namespace eng {

class Text final : public TextGraphic {
protected:
    bool allowsSprites() const override { return false; }
};

} // namespace eng
