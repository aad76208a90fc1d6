#pragma once
// RenderSystem: the engine system that draws the world. Each frame (Render, after
// LateUpdate) every enabled camera, in depth order, gathers the enabled renderers of the
// layers it draws, culls them by their world bounds against its frustum and submits
// one draw item per material slot: opaque queues front to back, then transparent
// queues back to front (sorting order first). A back end that consumes no draw items
// (the headless game's) gets only its frame calls; renderers then never read as
// visible. The app creates it with a back end and
// registers it with Engine::AddSystem; it unregisters itself when destroyed.
#include "engine/core/Engine.h"
#include "engine/render/RenderBackend.h"

#include <memory>
#include <vector>

namespace eng {

struct RenderStats {
    int cameras = 0;
    int considered = 0; // renderers with a mesh on a layer a camera draws
    int culled = 0;     // of those, outside the frustum
    int visible = 0;
    int draws = 0;
};

class RenderSystem final : public EngineSystem {
public:
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    void Render() override;
    // What one camera would draw, culled and sorted (tools and tests); marks the
    // renderers it keeps as visible.
    void BuildDrawList(const Camera& camera, std::vector<DrawItem>& out);
    static CameraPass MakePass(const Camera& camera);

    RenderBackend& backend() { return *m_backend; }
    // Totals of the last Render over all cameras.
    const RenderStats& stats() const { return m_stats; }

    // Ascending order of submission. Opaque: queue, then near to far, then material
    // (fewer state changes). Transparent: queue, sorting order, then far to near.
    // depth01 is the distance between the clip planes, 0 at near and 1 at far.
    static uint64_t MakeSortKey(int queue, bool transparent, int sortingOrder, float depth01, uint32_t materialId);

private:
    std::unique_ptr<RenderBackend> m_backend;
    std::vector<DrawItem> m_items;
    std::vector<uint32_t> m_released;
    RenderStats m_stats;
};

} // namespace eng
