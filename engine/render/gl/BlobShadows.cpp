#include "engine/render/gl/BlobShadows.h"

#include "engine/core/InsertionSort.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
// The blob reaches past the footprint, by a share and by a fixed margin, so that the
// soft edge shows around small objects too.
constexpr float PADDING_SCALE = 1.15f;
constexpr float PADDING = 0.12f;
constexpr float MERGE_SLACK = 1.25f;   // how far a part may poke out and still be merged
constexpr float MERGE_MARGIN = 0.02f;
constexpr float RESTING = 0.05f;       // a caster this far into what is below still rests on it
constexpr float MIN_OVERLAP = 0.25f;
constexpr float SIZE_REACH = 4.0f;     // heights, in (radius + 0.25), over which a blob fades out   // share of the smaller height two parts of one object overlap

// Radii of the ellipse whose covariance is c.
void Radii(float c11, float c12, float c22, float& major, float& minor)
{
    const float half = (c11 + c22) * 0.5f;
    const float d = std::sqrt(std::max(half * half - (c11 * c22 - c12 * c12), 0.0f));
    major = std::sqrt(half + d);
    minor = std::sqrt(std::max(half - d, 0.0f));
}

bool InsideXZ(const Bounds& b, float x, float z, float slack)
{
    return x >= b.min().x - slack && x <= b.max().x + slack && z >= b.min().z - slack && z <= b.max().z + slack;
}
} // namespace

void BlobShadows::Collect(const std::vector<DrawItem>& items, const RenderSettings& settings, std::vector<BlobShadow>& out)
{
    out.clear();
    m_casters.clear();
    m_receivers.clear();
    if (!settings.shadows || settings.shadowStrength <= 0.0f)
        return;
    for (const DrawItem& item : items) {
        if (!item.mesh)
            continue;
        const Bounds local = item.mesh->bounds();
        const Bounds world = local.Transformed(item.world);
        const bool transparent = item.material && item.material->isTransparent();
        if (item.receiveShadows && !transparent)
            m_receivers.push_back(world);
        if (!item.castShadows)
            continue;
        // The footprint: the box's three half-axes projected onto the ground, summed as a
        // covariance so that the ellipse follows the object's turn and tilt.
        Caster c;
        c.bounds = c.group = world;
        for (int axis = 0; axis < 3; ++axis) {
            const glm::vec3 v = glm::vec3(item.world[axis]) * local.extents()[axis];
            c.c11 += v.x * v.x;
            c.c12 += v.x * v.z;
            c.c22 += v.z * v.z;
        }
        c.area = std::sqrt(std::max(c.c11 * c.c22 - c.c12 * c.c12, 0.0f));
        c.strength = settings.shadowStrength;
        if (transparent) // glass lets light through
            c.strength *= 0.55f + 0.45f * std::clamp(item.material->colour().a, 0.0f, 1.0f);
        m_casters.push_back(c);
    }
    InsertionSort(m_casters.begin(), m_casters.end(), [](const Caster& a, const Caster& b) { return a.area > b.area; });

    // Parts of one object: a smaller caster overlapping a larger one in height and
    // inside its footprint adds nothing but darkness.
    for (size_t i = 0; i < m_casters.size(); ++i) {
        Caster& s = m_casters[i];
        float sMajor = 0.0f, sMinor = 0.0f;
        Radii(s.c11, s.c12, s.c22, sMajor, sMinor);
        for (size_t j = 0; j < i; ++j) {
            Caster& big = m_casters[j];
            if (big.merged)
                continue;
            const float overlap = std::min(s.bounds.max().y, big.group.max().y) - std::max(s.bounds.min().y, big.group.min().y);
            if (overlap < MIN_OVERLAP * std::min(s.bounds.size().y, big.group.size().y) || overlap <= 0.0f)
                continue;
            float bMajor = 0.0f, bMinor = 0.0f;
            Radii(big.c11, big.c12, big.c22, bMajor, bMinor);
            const float d = glm::length(glm::vec2(s.bounds.center().x - big.bounds.center().x,
                                                  s.bounds.center().z - big.bounds.center().z));
            if (d + sMajor <= bMinor * MERGE_SLACK + MERGE_MARGIN) {
                big.strength = std::max(big.strength, s.strength);
                big.group.Encapsulate(s.bounds);
                s.merged = true;
                break;
            }
        }
    }

    const float maxHeight = std::max(settings.shadowMaxHeight, 1e-3f);
    // Where the key light pushes a point one unit up, along the surface.
    glm::vec2 slide(0.0f);
    if (const float len = glm::length(settings.lightDirection); len > 1e-6f) {
        const glm::vec3 l = settings.lightDirection / len;
        if (l.y < -0.2f)
            slide = glm::vec2(l.x, l.z) / -l.y * std::clamp(settings.shadowOffset, 0.0f, 1.0f);
    }
    for (const Caster& c : m_casters) {
        if (c.merged || out.size() >= MAX_SHADOWS)
            continue;
        const float bottom = c.group.min().y;
        const glm::vec3 centre(c.bounds.center().x, c.group.center().y, c.bounds.center().z);
        BlobShadow s;
        float surface = settings.groundHeight;
        if (c.group.max().y < surface - RESTING)
            continue; // under the ground
        for (const Bounds& r : m_receivers) {
            const float top = r.max().y;
            if (top <= surface || top > bottom + RESTING || r.min().y >= bottom)
                continue;
            if (!InsideXZ(r, centre.x, centre.z, 0.0f) || r == c.bounds || c.group.Contains(r.center()))
                continue;
            surface = top;
            s.clipMin = {r.min().x, r.min().z};
            s.clipMax = {r.max().x, r.max().z};
            s.onGround = false;
        }
        const float lift = std::max(bottom - surface, 0.0f);
        if (lift > maxHeight)
            continue;
        const float grow = PADDING_SCALE * (1.0f + 0.2f * lift);
        const float g2 = grow * grow;
        // Growing both radii by the margin keeps the ellipse's axes: scale the covariance
        // along them by ((r + margin) / r)^2.
        float major = 0.0f, minor = 0.0f;
        Radii(c.c11 * g2, c.c12 * g2, c.c22 * g2, major, minor);
        const float kMajor = (major + PADDING) * (major + PADDING);
        const float kMinor = (minor + PADDING) * (minor + PADDING);
        const float half = (c.c11 + c.c22) * 0.5f * g2;
        float c11 = 0.0f, c12 = 0.0f, c22 = 0.0f;
        {
            // Eigen decomposition of the 2x2 covariance: axis of the major radius.
            const float a = c.c11 * g2 - half;
            const float b = c.c12 * g2;
            const float angle = 0.5f * std::atan2(2.0f * b, 2.0f * a);
            const float cs = std::cos(angle), sn = std::sin(angle);
            c11 = kMajor * cs * cs + kMinor * sn * sn;
            c22 = kMajor * sn * sn + kMinor * cs * cs;
            c12 = (kMajor - kMinor) * cs * sn;
        }
        s.l11 = std::sqrt(c11);
        s.l21 = c12 / s.l11;
        s.l22 = std::sqrt(std::max(c22 - s.l21 * s.l21, 1e-8f));
        Radii(c11, c12, c22, s.majorRadius, s.minorRadius);
        glm::vec2 offset = slide * std::max(centre.y - surface, 0.0f);
        if (const float o = glm::length(offset); o > s.minorRadius) // stays under its caster
            offset *= s.minorRadius / o;
        s.centre = {centre.x + offset.x, surface, centre.z + offset.y};
        // A small caster high up throws a blur, not a blob: the fade also scales with size.
        const float reach = std::min(maxHeight, SIZE_REACH * (major + 0.25f));
        const float fade = std::max(1.0f - lift / reach, 0.0f);
        s.strength = std::clamp(c.strength * fade * fade, 0.0f, 1.0f);
        if (s.strength > 0.003f)
            out.push_back(s);
    }
}

} // namespace eng
