#pragma once
// RenderEnvironment: a map's sky, fog, ground, light and shadow settings as a scene
// component. While enabled it makes its settings the current RenderSettings; the most
// recently enabled one wins, and when the last one goes the defaults return.
//
//   { "type": "RenderEnvironment", "theme": "desert", "fogEnd": 110, "groundHeight": -0.02 }
// "theme" ("meadow", "desert", "snow") fills every field first; the fields given beside
// it then override single values. Colours are "#RRGGBB" or [r, g, b].
#include "engine/core/Component.h"
#include "engine/render/gl/RenderSettings.h"

#include <string>

namespace eng {

class RenderEnvironment final : public Behaviour {
public:
    RenderEnvironment() = default;
    void Reflect(Fields& f) override;
    void OnValidate() override;
    void OnEnable() override;
    void OnDisable() override;

    const RenderSettings& settings() const { return m_settings; }
    // Replaces the settings; shown at once when this is the environment in use.
    void SetSettings(const RenderSettings& settings);
    const std::string& theme() const { return m_theme; }
    // Fills every field from a theme; false (and nothing changed) for an unknown name.
    bool SetTheme(const std::string& name);

    // The environment in use, or nullptr when the defaults apply.
    static RenderEnvironment* active();

private:
    void ApplyIfActive();

    std::string m_theme;
    std::string m_appliedTheme;
    RenderSettings m_settings;
};

} // namespace eng
