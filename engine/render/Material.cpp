/*
 * Holds surface settings behind setters that clean their input where needed and then raise the
 * version, even when the value is unchanged. Id and version together tell a reader whether what it
 * derived from a material is still current.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
uint32_t g_nextId = 1;
float Unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
} // namespace

Material::Material(std::string name) : m_name(std::move(name)), m_id(g_nextId++) {}

// Copies field by field, so a new member must be added here too. The id is fresh and the version
// starts again at 1.
std::shared_ptr<Material> Material::Clone(std::string name) const
{
    auto m = std::make_shared<Material>(std::move(name));
    m->m_colour = m_colour;
    m->m_texture = m_texture;
    m->m_transparency = m_transparency;
    m->m_emission = m_emission;
    m->m_shading = m_shading;
    m->m_gloss = m_gloss;
    m->m_doubleSided = m_doubleSided;
    m->m_renderQueue = m_renderQueue;
    return m;
}

void Material::SetColour(const glm::vec4& c)
{
    m_colour = glm::vec4(Unit(c.r), Unit(c.g), Unit(c.b), Unit(c.a));
    Changed();
}

void Material::SetMainTexture(std::string path)
{
    m_texture = std::move(path);
    Changed();
}

void Material::SetTransparency(Transparency t)
{
    m_transparency = t;
    Changed();
}

void Material::SetEmission(const glm::vec3& e)
{
    m_emission = glm::vec3(Unit(e.r), Unit(e.g), Unit(e.b));
    Changed();
}

void Material::SetShading(Shading s)
{
    m_shading = s;
    Changed();
}

void Material::SetGloss(float g)
{
    m_gloss = Unit(g);
    Changed();
}

void Material::SetDoubleSided(bool on)
{
    m_doubleSided = on;
    Changed();
}

int Material::renderQueue() const
{
    // Zero is a valid explicit queue; only negatives mean derived. isTransparent() reads this
    // result, so an opaque material with queue 2600 counts as transparent.
    if (m_renderQueue >= 0)
        return m_renderQueue;
    return m_transparency == Transparency::Transparent ? QUEUE_TRANSPARENT : QUEUE_OPAQUE;
}

void Material::SetRenderQueue(int queue)
{
    // Folds every negative to -1 and caps the rest at 5000, the limit Parse also enforces.
    m_renderQueue = queue < 0 ? -1 : std::min(queue, 5000);
    Changed();
}

const char* ToString(Transparency t) { return t == Transparency::Transparent ? "transparent" : "opaque"; }

const char* ToString(Shading s)
{
    switch (s) {
    case Shading::Lit: return "lit";
    case Shading::Unlit: return "unlit";
    default: return "flat";
    }
}

} // namespace eng
