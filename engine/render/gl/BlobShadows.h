#pragma once
// BlobShadows: the cheap shadow under every caster: a soft dark ellipse below its world
// bounds, shaped like the box's footprint (a plank gets a long blob, a bottle a round
// one, a fallen bottle a long one again), weaker and wider the higher the caster floats
// above what it lands on, and none above the settings' maximum height.
//
// A blob lands on the highest opaque receiver whose top lies just under the caster and
// under its centre (a bottle's blob on the plank it stands on, clipped to the plank's
// top), else on the ground plane. The parts of one object (a label on a bottle, a cap
// on its neck) would darken each other, so a caster that overlaps a larger one in height
// and lies inside its footprint is merged into it. Pure geometry: the GL back end draws
// the result in one instanced call.
#include "engine/render/RenderBackend.h"
#include "engine/render/gl/RenderSettings.h"

#include <vector>

namespace eng {

struct BlobShadow {
    glm::vec3 centre{0.0f}; // on the surface it lands on
    // Lower-triangular map of the unit disc onto the ellipse in x and z:
    // offset = (l11 * u, l21 * u + l22 * v).
    float l11 = 0.0f;
    float l21 = 0.0f;
    float l22 = 0.0f;
    float strength = 0.0f; // 0..1 darkening at the centre
    float majorRadius = 0.0f;
    float minorRadius = 0.0f;
    // Drawn only inside this x-z rectangle (the receiver's top; unbounded on the ground).
    glm::vec2 clipMin{-1e30f};
    glm::vec2 clipMax{1e30f};
    bool onGround = true;
};

class BlobShadows {
public:
    static constexpr size_t MAX_SHADOWS = 256;

    // The blobs of the casters among items (castShadows set), merged, largest first.
    void Collect(const std::vector<DrawItem>& items, const RenderSettings& settings, std::vector<BlobShadow>& out);

private:
    struct Caster {
        Bounds bounds;
        Bounds group; // with the parts merged into it: the object's height
        float c11 = 0.0f, c12 = 0.0f, c22 = 0.0f; // footprint covariance
        float area = 0.0f;
        float strength = 0.0f;
        bool merged = false;
    };
    std::vector<Caster> m_casters;
    std::vector<Bounds> m_receivers;
};

} // namespace eng
