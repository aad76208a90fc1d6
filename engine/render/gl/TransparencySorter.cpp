/*
 * Orders one pass's blended items from far to near within each group. Sort builds one key per
 * item, sorts the keys and then copies the items out in that order, so world bounds are computed
 * once per item and not in every comparison.
 */
#include "engine/render/gl/TransparencySorter.h"

#include "engine/render/Mesh.h"

#include <algorithm>

namespace eng {
namespace {
Bounds WorldBounds(const DrawItem& item)
{
    // Without a mesh the item counts as a point at its world translation.
    return item.mesh ? item.mesh->bounds().Transformed(item.world) : Bounds(glm::vec3(item.world[3]), glm::vec3(0.0f));
}
} // namespace

float TransparencySorter::NearestDepth(const DrawItem& item, const CameraPass& pass)
{
    const Bounds b = WorldBounds(item);
    // The second term is the box's reach along forward: a centre 10 ahead, extents (1, 2, 3) and
    // forward (0, 0, -1) give 10 - 3 = 7.
    return glm::dot(b.center() - pass.position, pass.forward) - glm::dot(b.extents(), glm::abs(pass.forward));
}

void TransparencySorter::Sort(std::vector<DrawItem>& items, const CameraPass& pass)
{
    if (items.size() < 2)
        return;
    m_keys.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const Bounds b = WorldBounds(items[i]);
        const glm::vec3 e = b.extents();
        Key& k = m_keys[i];
        k.group = items[i].sortKey >> 32; // queue and sorting order
        k.nearest = glm::dot(b.center() - pass.position, pass.forward) - glm::dot(e, glm::abs(pass.forward));
        k.volume = e.x * e.y * e.z;
        k.index = static_cast<uint32_t>(i);
    }
    std::sort(m_keys.begin(), m_keys.end(), [](const Key& a, const Key& b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.nearest != b.nearest)
            return a.nearest > b.nearest; // farther first
        if (a.volume != b.volume)
            return a.volume < b.volume;
        // std::sort is not stable; the index keeps full ties in their incoming order.
        return a.index < b.index;
    });
    m_sorted.clear();
    m_sorted.reserve(items.size());
    for (const Key& k : m_keys)
        m_sorted.push_back(items[k.index]);
    items.swap(m_sorted);
}

} // namespace eng
