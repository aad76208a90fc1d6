/*
 * Computes the canvas scale factor from a screen size and tells the Canvas on the same object when
 * the inputs change. The setters, Reflect, enabling and disabling end in Changed, which redrives
 * that canvas. ScaleFactorFor works from the current fields and stores nothing.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace eng {

ENG_REGISTER_COMPONENT(CanvasScaler)

namespace {
// A bad reference or factor from data must not give a zero, negative or NaN scale.
float Positive(float v, float fallback) { return v > 0.0f && std::isfinite(v) ? v : fallback; }
} // namespace

void CanvasScaler::Reflect(Fields& f)
{
    f.Field("uiScaleMode", m_uiScaleMode);
    f.Field("referenceResolution", m_referenceResolution);
    f.Field("screenMatchMode", m_screenMatchMode);
    f.Field("matchWidthOrHeight", m_matchWidthOrHeight);
    f.Field("scaleFactor", m_scaleFactor);
    f.Field("referencePixelsPerUnit", m_referencePixelsPerUnit);
    // std::clamp would pass a NaN through, so finiteness is tested first; an infinite match
    // becomes 0 too, not 1.
    m_matchWidthOrHeight = std::isfinite(m_matchWidthOrHeight) ? std::clamp(m_matchWidthOrHeight, 0.0f, 1.0f) : 0.0f;
    Changed();
}

void CanvasScaler::OnEnable() { Changed(); }
void CanvasScaler::OnDisable() { Changed(); }

void CanvasScaler::Changed()
{
    if (!gameObject().activeInHierarchy())
        return;
    if (Canvas* canvas = GetComponent<Canvas>())
        canvas->Redrive();
}

void CanvasScaler::SetUiScaleMode(ScaleMode mode) { m_uiScaleMode = mode; Changed(); }
void CanvasScaler::SetReferenceResolution(const glm::vec2& r) { m_referenceResolution = r; Changed(); }
void CanvasScaler::SetScreenMatchMode(ScreenMatchMode mode) { m_screenMatchMode = mode; Changed(); }
void CanvasScaler::SetMatchWidthOrHeight(float match)
{
    m_matchWidthOrHeight = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.0f;
    Changed();
}
void CanvasScaler::SetScaleFactor(float s) { m_scaleFactor = s; Changed(); }

float CanvasScaler::ScaleFactorFor(int w, int h) const
{
    if (m_uiScaleMode == ScaleMode::ConstantPixelSize)
        return Positive(m_scaleFactor, 1.0f);
    const float sw = static_cast<float>(std::max(w, 1));
    const float sh = static_cast<float>(std::max(h, 1));
    // An unusable reference side falls back to the screen's own side, which makes that ratio 1.
    const float rw = Positive(m_referenceResolution.x, sw);
    const float rh = Positive(m_referenceResolution.y, sh);
    switch (m_screenMatchMode) {
    // On a 1080x2400 screen with a 1080x1920 reference the ratios are 1 and 1.25: Expand takes 1,
    // Shrink takes 1.25.
    case ScreenMatchMode::Expand:
        return std::min(sw / rw, sh / rh);
    case ScreenMatchMode::Shrink:
        return std::max(sw / rw, sh / rh);
    case ScreenMatchMode::MatchWidthOrHeight:
    default: {
        // The ends exactly, so that a width match puts reference pixels on whole pixels.
        if (m_matchWidthOrHeight <= 0.0f)
            return sw / rw;
        if (m_matchWidthOrHeight >= 1.0f)
            return sh / rh;
        // Mixing logarithms makes doubling and halving cancel out: ratios 2 and 0.5 at match 0.5
        // give logs 1 and -1, their middle 0, and a scale of 1, where a plain average would give
        // 1.25.
        const float logW = std::log2(sw / rw);
        const float logH = std::log2(sh / rh);
        return std::exp2(logW + (logH - logW) * m_matchWidthOrHeight);
    }
    }
}

} // namespace eng
