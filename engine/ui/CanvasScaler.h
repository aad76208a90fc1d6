#pragma once
// CanvasScaler: sets the scale factor of the root canvas on its object from the screen.
// ScaleWithScreenSize interpolates, in log space, between the width ratio (match 0) and
// the height ratio (match 1) of the screen to the reference resolution; the defaults
// (1080x1920, match 0) map the design resolution to the screen by width, so sizes
// authored in reference pixels keep their proportion to the screen's width.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace eng {

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class CanvasScaler final : public Behaviour {
public:
    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    ScaleMode uiScaleMode() const { return m_uiScaleMode; }
    void SetUiScaleMode(ScaleMode mode);
    glm::vec2 referenceResolution() const { return m_referenceResolution; }
    void SetReferenceResolution(const glm::vec2& r);
    ScreenMatchMode screenMatchMode() const { return m_screenMatchMode; }
    void SetScreenMatchMode(ScreenMatchMode mode);
    float matchWidthOrHeight() const { return m_matchWidthOrHeight; }
    void SetMatchWidthOrHeight(float match); // clamped to [0, 1]
    // The factor of ConstantPixelSize.
    float scaleFactor() const { return m_scaleFactor; }
    void SetScaleFactor(float s);
    float referencePixelsPerUnit() const { return m_referencePixelsPerUnit; }

    // The canvas scale factor for a screen of w x h pixels.
    float ScaleFactorFor(int w, int h) const;

private:
    void Changed();

    ScaleMode m_uiScaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 m_referenceResolution{1080.0f, 1920.0f};
    ScreenMatchMode m_screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_matchWidthOrHeight = 0.0f;
    float m_scaleFactor = 1.0f;
    float m_referencePixelsPerUnit = 100.0f;
};

} // namespace eng
