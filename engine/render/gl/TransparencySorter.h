#pragma once
// TransparencySorter: the final order of one pass's blended items. Within a queue and
// sorting order (as the render system grouped them) items go back to front by the
// nearest point of their world bounds, not by their centres: a box inside another is
// never nearer than it, so the liquid inside a bottle, and the tint inside its glass,
// are drawn before the glass around them and show through it. Equal nearest points
// draw the smaller box first. Reuses its buffers, so sorting does not allocate once
// warm.
#include "engine/render/RenderBackend.h"

#include <vector>

namespace eng {

class TransparencySorter {
public:
    void Sort(std::vector<DrawItem>& items, const CameraPass& pass);

    // The distance along the camera's forward to the nearest corner of the item's world
    // bounds (negative behind the camera).
    static float NearestDepth(const DrawItem& item, const CameraPass& pass);

private:
    struct Key {
        uint64_t group = 0;
        float nearest = 0.0f;
        float volume = 0.0f;
        uint32_t index = 0;
    };
    std::vector<Key> m_keys;
    std::vector<DrawItem> m_sorted;
};

} // namespace eng
