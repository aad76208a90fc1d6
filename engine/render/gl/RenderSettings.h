#pragma once
// RenderSettings: the look of the world around the play area that is not a mesh: the
// sky gradient behind everything, distance fog, an endless ground plane, the key light,
// the hemispheric ambient and the blob shadows. One current set for the process; the
// scenery of a map changes it through a RenderEnvironment component, code and tests
// through Current(). Nothing here needs a graphics device.
#include <glm/glm.hpp>

#include <string_view>

namespace eng {

struct RenderSettings {
    // Sky. With useCameraBackground the horizon is the camera's background colour, the
    // zenith a deeper shade of it and the fog the horizon colour, so a scene without
    // scenery still gets a gradient in its own colours.
    bool useCameraBackground = true;
    glm::vec3 skyTop{0.33f, 0.60f, 0.89f};
    glm::vec3 skyHorizon{0.70f, 0.88f, 0.97f};

    // Linear fog by distance from the camera, fogDensity at fogEnd and beyond.
    bool fog = true;
    glm::vec3 fogColour{0.70f, 0.88f, 0.97f};
    float fogStart = 40.0f;
    float fogEnd = 160.0f;
    float fogDensity = 1.0f; // 0..1

    // An endless plane at groundHeight (drawn out to the far plane, melting into the fog).
    // Blob shadows land at groundHeight whether or not the plane is drawn, so scenery that
    // brings its own floor sets the height and leaves the plane off.
    bool ground = false;
    glm::vec3 groundColour{0.49f, 0.77f, 0.34f};
    float groundHeight = 0.0f;

    // Key light: the direction the light travels (towards the scene), its colour.
    glm::vec3 lightDirection{0.55f, -0.80f, 0.25f};
    glm::vec3 lightColour{1.00f, 0.96f, 0.88f};
    float lightIntensity = 0.75f;
    // Ambient from above (sky) and below (bounce), mixed by the normal's height. With the
    // light this sums to about 1 on a face turned to the sun, so colours read as authored.
    glm::vec3 ambientSky{0.44f, 0.48f, 0.58f};
    glm::vec3 ambientGround{0.28f, 0.25f, 0.22f};

    // A soft disc below every shadow caster; strength is the darkening at its centre.
    bool shadows = true;
    float shadowStrength = 0.5f;
    glm::vec3 shadowTint{0.20f, 0.24f, 0.38f}; // the colour shadowed ground tends to
    float shadowMaxHeight = 8.0f;             // casters higher above the ground cast none
    // How far a blob slides away from the light, as a share of where the light would put
    // the caster's centre on the surface (0: straight below).
    float shadowOffset = 0.2f;

    // The set every draw reads.
    static RenderSettings& Current();
    // Back to the defaults above.
    static void Reset();

    // The three map settings: green meadow, warm desert, cold snow.
    static RenderSettings Meadow();
    static RenderSettings Desert();
    static RenderSettings Snow();
    // "meadow", "desert" or "snow"; false leaves out untouched.
    static bool Theme(std::string_view name, RenderSettings& out);

    // The sky and fog colours a pass with this background uses.
    glm::vec3 HorizonFor(const glm::vec3& background) const;
    glm::vec3 TopFor(const glm::vec3& background) const;
    glm::vec3 FogFor(const glm::vec3& background) const;
};

} // namespace eng
