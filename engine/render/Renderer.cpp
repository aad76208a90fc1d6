#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/MaterialLibrary.h"

#include <algorithm>

namespace eng {
namespace {
std::vector<Renderer*>& Registry()
{
    static std::vector<Renderer*> all;
    return all;
}
// sharedMaterial returns a reference, so the null it gives for an empty list has to be an object
// that outlives the call.
const MaterialPtr& NoMaterial()
{
    static const MaterialPtr none;
    return none;
}
} // namespace

Renderer::~Renderer()
{
    // Freed without OnDisable (never attached to a live object): leave nothing behind.
    if (m_registered) {
        auto& all = Registry();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
}

// This is the live list, not a copy: enabling or disabling a renderer while looping over it
// invalidates the loop.
const std::vector<Renderer*>& Renderer::Enabled() { return Registry(); }

void Renderer::OnEnable()
{
    if (!m_registered) {
        Registry().push_back(this);
        m_registered = true;
    }
}

void Renderer::OnDisable()
{
    if (m_registered) {
        auto& all = Registry();
        // The remaining renderers keep their order, which BuildDrawList uses to break ties between
        // equal sort keys.
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
        m_registered = false;
    }
}

void Renderer::Reflect(Fields& f)
{
    // Goes through a local so that a changed value reaches SetEnabled, and an unchanged one does
    // not call it.
    bool on = enabled();
    f.Field("enabled", on);
    if (on != enabled())
        SetEnabled(on);
    f.Field("materials", m_materialKeys);
    f.Field("castShadows", m_castShadows);
    f.Field("receiveShadows", m_receiveShadows);
    f.Field("sortingOrder", m_sortingOrder);
    m_dirty = true; // the keys may have been read: resolve again on next use
}

void Renderer::Resolve() const
{
    if (!m_dirty)
        return;
    // In place, slot by slot (a slot reads only its own old entry): resolving again after
    // a change allocates nothing unless the list grows.
    const size_t n = m_materialKeys.size();
    m_materials.resize(n);
    m_owned.resize(n, 0);
    for (size_t i = 0; i < n; ++i) {
        MaterialPtr m = m_materialKeys[i].empty() ? nullptr : MaterialLibrary::Find(m_materialKeys[i]);
        if (m_materials[i] != m)
            m_owned[i] = 0; // an own copy stays only while its slot keeps it
        m_materials[i] = std::move(m);
    }
    m_dirty = false;
}

const std::vector<MaterialPtr>& Renderer::sharedMaterials() const
{
    Resolve();
    return m_materials;
}

const MaterialPtr& Renderer::sharedMaterial() const
{
    Resolve();
    return m_materials.empty() ? NoMaterial() : m_materials.front();
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> materials)
{
    m_materialKeys.clear();
    for (const MaterialPtr& m : materials)
        m_materialKeys.push_back(MaterialLibrary::KeyOf(m));
    m_materials = std::move(materials);
    m_owned.assign(m_materials.size(), 0);
    // The given pointers stand as they are; a set flag would have Resolve look them up again by
    // key.
    m_dirty = false;
}

void Renderer::SetSharedMaterial(MaterialPtr material)
{
    // With keys still pending, m_materials could be empty although several slots are named, and
    // the branch below would replace them all with one.
    Resolve();
    if (m_materials.empty()) {
        SetSharedMaterials({std::move(material)});
        return;
    }
    // The key is taken before the move leaves material null.
    m_materialKeys[0] = MaterialLibrary::KeyOf(material);
    m_materials[0] = std::move(material);
    m_owned[0] = 0;
}

// Expects resolved vectors and a slot within range. The first call clones the slot's material, so
// "Glass" becomes "Glass (Instance)"; later calls return the same copy.
MaterialPtr& Renderer::OwnCopy(size_t slot)
{
    MaterialPtr& m = m_materials[slot];
    if (!m_owned[slot]) {
        const MaterialPtr& source = m ? m : MaterialLibrary::Missing();
        m = source->Clone(source->name() + " (Instance)");
        // The key follows the copy, so that a later Resolve looks for the copy and not for the
        // shared asset.
        m_materialKeys[slot] = MaterialLibrary::KeyOf(m);
        m_owned[slot] = 1;
    }
    return m;
}

Material& Renderer::material()
{
    Resolve();
    if (m_materials.empty()) {
        m_materials.push_back(nullptr);
        m_materialKeys.emplace_back();
        m_owned.push_back(0);
    }
    return *OwnCopy(0);
}

// Unlike material(), this adds no slot: an empty list stays empty.
const std::vector<MaterialPtr>& Renderer::materials()
{
    Resolve();
    for (size_t i = 0; i < m_materials.size(); ++i)
        OwnCopy(i);
    return m_materials;
}

void Renderer::SetSortingOrder(int order) { m_sortingOrder = std::clamp(order, -32768, 32767); }

Bounds Renderer::bounds() const { return localBounds().Transformed(transform().localToWorldMatrix()); }

// Both counters start at 0, so without the first test every renderer would count as visible before
// the first frame.
bool Renderer::isVisible() const { return s_renderedFrame != 0 && m_visibleFrame == s_renderedFrame; }

} // namespace eng
