#include "engine/render/gl/RenderSettings.h"

namespace eng {
namespace {
constexpr glm::vec3 Hex(unsigned rgb)
{
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f};
}

RenderSettings& Instance()
{
    static RenderSettings settings;
    return settings;
}
} // namespace

RenderSettings& RenderSettings::Current() { return Instance(); }
void RenderSettings::Reset() { Instance() = RenderSettings(); }

// The palettes follow the map materials (meadow_*, desert_*, snow_*): the horizon is the
// map's sky material, the ground its floor, and ambient and shadow tints are chosen so
// that shaded sides read as the same hue, only cooler.
RenderSettings RenderSettings::Meadow()
{
    RenderSettings s;
    s.useCameraBackground = false;
    s.skyTop = Hex(0x4F97E0);
    s.skyHorizon = Hex(0x9ED8F5);
    s.fogColour = Hex(0xB4E0F4);
    s.fogStart = 30.0f;
    s.fogEnd = 120.0f;
    s.ground = true;
    s.groundColour = Hex(0x7CC457);
    s.lightColour = Hex(0xFFF4E0);
    s.ambientSky = Hex(0x6F82A0);
    s.ambientGround = Hex(0x4A5E36);
    s.shadowTint = Hex(0x2E4A5C);
    return s;
}

RenderSettings RenderSettings::Desert()
{
    RenderSettings s;
    s.useCameraBackground = false;
    s.skyTop = Hex(0x5C8FD6);
    s.skyHorizon = Hex(0xF7B98A);
    s.fogColour = Hex(0xF4C8A0);
    s.fogStart = 35.0f;
    s.fogEnd = 140.0f;
    s.ground = true;
    s.groundColour = Hex(0xEBC58C);
    s.lightDirection = {0.60f, -0.75f, 0.20f};
    s.lightColour = Hex(0xFFEAD0);
    s.ambientSky = Hex(0x7C7290);
    s.ambientGround = Hex(0x6E5038);
    s.shadowTint = Hex(0x6A4A5A);
    return s;
}

RenderSettings RenderSettings::Snow()
{
    RenderSettings s;
    s.useCameraBackground = false;
    s.skyTop = Hex(0x7FA7D6);
    s.skyHorizon = Hex(0xC8DFF5);
    s.fogColour = Hex(0xDCE8F5);
    s.fogStart = 20.0f;
    s.fogEnd = 95.0f;
    s.ground = true;
    s.groundColour = Hex(0xF2F6FA);
    s.lightDirection = {0.45f, -0.80f, 0.30f};
    s.lightColour = Hex(0xF4F6FF);
    s.ambientSky = Hex(0x7D8FAA);
    s.ambientGround = Hex(0x6E7A8A);
    s.lightIntensity = 0.68f;
    s.shadowTint = Hex(0x5A6E96);
    s.shadowStrength = 0.42f;
    return s;
}

bool RenderSettings::Theme(std::string_view name, RenderSettings& out)
{
    if (name == "meadow")
        out = Meadow();
    else if (name == "desert")
        out = Desert();
    else if (name == "snow")
        out = Snow();
    else
        return false;
    return true;
}

glm::vec3 RenderSettings::HorizonFor(const glm::vec3& background) const
{
    return useCameraBackground ? background : skyHorizon;
}

glm::vec3 RenderSettings::TopFor(const glm::vec3& background) const
{
    if (!useCameraBackground)
        return skyTop;
    // A deeper, slightly bluer shade of the background reads as the zenith of its sky.
    return glm::clamp(background * glm::vec3(0.62f, 0.72f, 0.88f) + glm::vec3(0.0f, 0.02f, 0.06f), 0.0f, 1.0f);
}

glm::vec3 RenderSettings::FogFor(const glm::vec3& background) const
{
    return useCameraBackground ? background : fogColour;
}

} // namespace eng
