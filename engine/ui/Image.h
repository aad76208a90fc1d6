#pragma once
// Image: a sprite drawn in its rectangle. Simple stretches it, Sliced keeps the sprite's
// border at its pixel size and stretches the centre, Tiled repeats it, Filled shows only
// the fillAmount share of it (bars, radial timers). The sprite is named; overrideSprite
// (set at run time, not saved) takes its place while it is not empty.
#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

#include <string>

namespace eng {

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
// fillOrigin by method: Horizontal Left 0, Right 1; Vertical Bottom 0, Top 1; Radial90
// BottomLeft 0, TopLeft 1, TopRight 2, BottomRight 3; Radial180 Bottom 0, Left 1, Top 2,
// Right 3; Radial360 Bottom 0, Right 1, Top 2, Left 3.

class Image : public Graphic {
public:
    void Reflect(Fields& f) override;

    const std::string& sprite() const { return m_sprite; }
    void SetSprite(std::string name);
    const std::string& overrideSprite() const { return m_overrideSprite; }
    void SetOverrideSprite(std::string name);
    // The sprite drawn: overrideSprite when set, else sprite.
    const std::string& activeSprite() const { return m_overrideSprite.empty() ? m_sprite : m_overrideSprite; }

    ImageType type() const { return m_type; }
    void SetType(ImageType t);
    bool preserveAspect() const { return m_preserveAspect; }
    void SetPreserveAspect(bool on);
    bool fillCenter() const { return m_fillCenter; }
    void SetFillCenter(bool on);
    FillMethod fillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod m);
    int fillOrigin() const { return m_fillOrigin; }
    void SetFillOrigin(int origin);
    bool fillClockwise() const { return m_fillClockwise; }
    void SetFillClockwise(bool on);
    // Share of the sprite shown by a Filled image, clamped to [0, 1].
    float fillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount);

    // Sizes the rectangle to the active sprite's pixel size (nothing for unknown sprites).
    void SetNativeSize();
    // The active sprite's pixel size, or zero when unknown.
    glm::vec2 spriteSize() const;
    // The part of the rectangle the sprite covers: the whole rectangle, or with
    // preserveAspect the largest box of the sprite's aspect, placed by the pivot.
    Rect GetDrawingRect() const;
    // For Horizontal and Vertical fills, the filled part of the drawing rectangle.
    Rect GetFilledRect() const;

private:
    std::string m_sprite;
    std::string m_overrideSprite;
    ImageType m_type = ImageType::Simple;
    bool m_preserveAspect = false;
    bool m_fillCenter = true;
    FillMethod m_fillMethod = FillMethod::Radial360;
    int m_fillOrigin = 0;
    bool m_fillClockwise = true;
    float m_fillAmount = 1.0f;
};

} // namespace eng
