#pragma once
// Outline: a border of effectColor around a graphic. On text it widens the glyphs'
// distance field by effectDistance (the larger of x and y), so the border is one smooth
// stroke; on images it draws four copies offset diagonally by effectDistance.
#include "engine/ui/Shadow.h"

namespace eng {

class Outline final : public Shadow {
public:
    // The stroke width on text, in canvas units.
    float width() const;
};

} // namespace eng
