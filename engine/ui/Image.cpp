/*
 * Holds an image's sprite and fill settings and works out the rectangle it occupies. Setters bump
 * the visual version inherited from Graphic, and Reflect brings loaded values back into range. For
 * geometry, GetFilledRect starts from GetDrawingRect, which in turn fits the RectTransform's
 * rectangle to the sprite size found in the SpriteCatalog.
 */
#include "engine/ui/Image.h"

#include "engine/core/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteCatalog.h"

#include <algorithm>

namespace eng {

ENG_REGISTER_COMPONENT(Image)

namespace {
float Clamp01Safe(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; } // NaN gives 0
} // namespace

void Image::Reflect(Fields& f)
{
    Graphic::Reflect(f);
    f.Field("sprite", m_sprite);
    f.Field("imageType", m_type); // "type" names the component in files
    f.Field("preserveAspect", m_preserveAspect);
    f.Field("fillCenter", m_fillCenter);
    f.Field("fillMethod", m_fillMethod);
    f.Field("fillOrigin", m_fillOrigin);
    f.Field("fillClockwise", m_fillClockwise);
    f.Field("fillAmount", m_fillAmount);
    m_fillAmount = Clamp01Safe(m_fillAmount);
    // An out-of-range number read into an enum is replaced by a default rather than clamped to the
    // nearest value.
    if (m_type < ImageType::Simple || m_type > ImageType::Filled)
        m_type = ImageType::Simple;
    if (m_fillMethod < FillMethod::Horizontal || m_fillMethod > FillMethod::Radial360)
        m_fillMethod = FillMethod::Radial360;
    m_fillOrigin = std::clamp(m_fillOrigin, 0, 3);
}

void Image::SetSprite(std::string name)
{
    if (name == m_sprite)
        return;
    m_sprite = std::move(name);
    SetVerticesDirty();
}

void Image::SetOverrideSprite(std::string name)
{
    if (name == m_overrideSprite)
        return;
    m_overrideSprite = std::move(name);
    SetVerticesDirty();
}

void Image::SetType(ImageType t) { m_type = t; SetVerticesDirty(); }
void Image::SetPreserveAspect(bool on) { m_preserveAspect = on; SetVerticesDirty(); }
void Image::SetFillCenter(bool on) { m_fillCenter = on; SetVerticesDirty(); }
void Image::SetFillMethod(FillMethod m) { m_fillMethod = m; SetVerticesDirty(); }
void Image::SetFillOrigin(int origin) { m_fillOrigin = std::clamp(origin, 0, 3); SetVerticesDirty(); }
void Image::SetFillClockwise(bool on) { m_fillClockwise = on; SetVerticesDirty(); }

void Image::SetFillAmount(float amount)
{
    const float a = Clamp01Safe(amount);
    // Compares the clamped value, so moving from 1.5 to 2 leaves the version alone, as both become
    // 1.
    if (a == m_fillAmount)
        return;
    m_fillAmount = a;
    SetVerticesDirty();
}

glm::vec2 Image::spriteSize() const
{
    const SpriteInfo* info = SpriteCatalog::Find(activeSprite());
    // Zero stands for an unknown sprite; SetNativeSize and GetDrawingRect both test for it and
    // leave the rectangle as it is.
    return info ? info->size : glm::vec2(0.0f);
}

void Image::SetNativeSize()
{
    const glm::vec2 size = spriteSize();
    RectTransform* rt = rectTransform();
    if (!rt || size.x <= 0.0f || size.y <= 0.0f)
        return;
    // Brings the anchors together first, so no span between them is left when the size delta is
    // set.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(size);
}

Rect Image::GetDrawingRect() const
{
    const RectTransform* rt = rectTransform();
    if (!rt)
        return {};
    Rect r = rt->rect();
    const glm::vec2 size = spriteSize();
    // These tests also protect the ratio divisions below from a zero height.
    if (!m_preserveAspect || size.x <= 0.0f || size.y <= 0.0f || r.width <= 0.0f || r.height <= 0.0f ||
        (m_type != ImageType::Simple && m_type != ImageType::Filled))
        return r;
    const float spriteRatio = size.x / size.y;
    const float rectRatio = r.width / r.height;
    const glm::vec2 pivot = rt->pivot();
    // A 200x100 sprite in a 100x100 rectangle has ratio 2 against 1, so the height shrinks to 50.
    // With pivot.y 0.5, y moves by 25, which keeps the pivot point in place.
    if (spriteRatio > rectRatio) {
        const float oldHeight = r.height;
        r.height = r.width / spriteRatio;
        r.y += (oldHeight - r.height) * pivot.y;
    } else {
        // A 100x200 sprite in the same rectangle gives width 50; with pivot.x 1 the spare 50 goes
        // to the left.
        const float oldWidth = r.width;
        r.width = r.height * spriteRatio;
        r.x += (oldWidth - r.width) * pivot.x;
    }
    return r;
}

// Only horizontal and vertical fills cut the rectangle; radial fills return it whole.
Rect Image::GetFilledRect() const
{
    Rect r = GetDrawingRect();
    if (m_type != ImageType::Filled)
        return r;
    if (m_fillMethod == FillMethod::Horizontal) {
        const float w = r.width * m_fillAmount;
        // Origin 1 fills from the far edge: width 200 at amount 0.25 gives w = 50 and moves x by
        // 150. Other origins leave x alone.
        if (m_fillOrigin == 1)
            r.x += r.width - w;
        r.width = w;
    } else if (m_fillMethod == FillMethod::Vertical) {
        const float h = r.height * m_fillAmount;
        if (m_fillOrigin == 1)
            r.y += r.height - h;
        r.height = h;
    }
    return r;
}

} // namespace eng
