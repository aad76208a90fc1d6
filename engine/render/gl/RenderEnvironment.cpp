/*
 * Tracks which enabled environments are in force and copies the settings of the topmost live one
 * into RenderSettings::Current(). Enabling moves an environment to the top of a process-wide stack
 * and disabling takes it out; both then apply the top again, so the one below returns by itself.
 * SetSettings and SetTheme publish at once, but only from the environment in use. Reflect and
 * OnValidate work on m_settings, which reaches the current set when it is next applied.
 */
#include "engine/render/gl/RenderEnvironment.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

#include <algorithm>
#include <vector>

namespace eng {
namespace {
// Enabled environments, oldest first; weak handles so a destroyed one never dangles.
std::vector<Handle>& Stack()
{
    static std::vector<Handle> stack;
    return stack;
}

// Handles that no longer resolve are popped on the way down, so a destroyed environment gives way
// to the next live one.
void ApplyTop()
{
    auto& stack = Stack();
    while (!stack.empty()) {
        if (auto* env = dynamic_cast<RenderEnvironment*>(Object::Resolve(stack.back()))) {
            RenderSettings::Current() = env->settings();
            return;
        }
        stack.pop_back();
    }
    RenderSettings::Reset();
}
} // namespace

void RenderEnvironment::Reflect(Fields& f)
{
    // Read into a local so that a change goes through SetEnabled instead of bypassing it.
    bool on = enabled();
    f.Field("enabled", on);
    if (on != enabled())
        SetEnabled(on);
    // The theme comes first so that the fields read after it override its values; on a
    // copy every field follows anyway, so copies equal their original.
    f.Field("theme", m_theme);
    // Expanded once per name: when m_appliedTheme already matches, a second read keeps single
    // overrides instead of overwriting them. An unknown name leaves both m_settings and
    // m_appliedTheme alone, and OnValidate reports that mismatch.
    if (!m_theme.empty() && m_theme != m_appliedTheme) {
        if (RenderSettings::Theme(m_theme, m_settings))
            m_appliedTheme = m_theme;
    }
    RenderSettings& s = m_settings;
    f.Field("useCameraBackground", s.useCameraBackground);
    f.Field("skyTop", s.skyTop);
    f.Field("skyHorizon", s.skyHorizon);
    f.Field("fog", s.fog);
    f.Field("fogColour", s.fogColour);
    f.Field("fogStart", s.fogStart);
    f.Field("fogEnd", s.fogEnd);
    f.Field("fogDensity", s.fogDensity);
    f.Field("ground", s.ground);
    f.Field("groundColour", s.groundColour);
    f.Field("groundHeight", s.groundHeight);
    f.Field("lightDirection", s.lightDirection);
    f.Field("lightColour", s.lightColour);
    f.Field("lightIntensity", s.lightIntensity);
    f.Field("ambientSky", s.ambientSky);
    f.Field("ambientGround", s.ambientGround);
    f.Field("shadows", s.shadows);
    f.Field("shadowStrength", s.shadowStrength);
    f.Field("shadowTint", s.shadowTint);
    f.Field("shadowMaxHeight", s.shadowMaxHeight);
    f.Field("shadowOffset", s.shadowOffset);
}

void RenderEnvironment::OnValidate()
{
    const std::string where = "RenderEnvironment on \"" + gameObject().Path() + "\": ";
    if (!m_theme.empty() && m_appliedTheme != m_theme)
        Log::Error(where + "theme: unknown theme \"" + m_theme + "\" (meadow, desert or snow)");
    RenderSettings& s = m_settings;
    // Written as a negation so that NaN in either value also fails; equal distances fail too.
    if (!(s.fogEnd > s.fogStart)) {
        Log::Warning(where + "fogEnd must lie beyond fogStart; fog switched off");
        s.fog = false;
    }
    s.fogDensity = std::clamp(s.fogDensity, 0.0f, 1.0f);
    s.shadowStrength = std::clamp(s.shadowStrength, 0.0f, 1.0f);
    s.shadowOffset = std::clamp(s.shadowOffset, 0.0f, 1.0f);
    // Tested by length, not for exact zero: (0, 0.00005, 0) is shorter than 0.0001 and becomes the
    // default direction.
    if (glm::length(s.lightDirection) < 1e-4f) {
        Log::Warning(where + "lightDirection is zero; the default is used");
        s.lightDirection = RenderSettings().lightDirection;
    }
}

void RenderEnvironment::OnEnable()
{
    auto& stack = Stack();
    // Any older entry is removed first, so no handle is listed twice.
    stack.erase(std::remove(stack.begin(), stack.end(), GetHandle()), stack.end());
    stack.push_back(GetHandle());
    ApplyTop();
}

void RenderEnvironment::OnDisable()
{
    auto& stack = Stack();
    stack.erase(std::remove(stack.begin(), stack.end(), GetHandle()), stack.end());
    ApplyTop();
}

void RenderEnvironment::SetSettings(const RenderSettings& settings)
{
    m_settings = settings;
    ApplyIfActive();
}

bool RenderEnvironment::SetTheme(const std::string& name)
{
    if (!RenderSettings::Theme(name, m_settings))
        return false;
    // Both names are set together, so a later Reflect with the same theme does not expand it again
    // over newer values.
    m_theme = m_appliedTheme = name;
    ApplyIfActive();
    return true;
}

RenderEnvironment* RenderEnvironment::active()
{
    auto& stack = Stack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (auto* env = dynamic_cast<RenderEnvironment*>(Object::Resolve(*it)))
            return env;
    return nullptr;
}

void RenderEnvironment::ApplyIfActive()
{
    if (active() == this)
        RenderSettings::Current() = m_settings;
}

ENG_REGISTER_COMPONENT(RenderEnvironment)

} // namespace eng
