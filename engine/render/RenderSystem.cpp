#include "engine/render/RenderSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace eng {

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend) : m_backend(std::move(backend))
{
    m_items.reserve(256);
}

// The body runs before m_backend is destroyed, so the engine lets go of this system while it is
// still whole.
RenderSystem::~RenderSystem() { Engine::RemoveSystem(this); }

uint64_t RenderSystem::MakeSortKey(int queue, bool transparent, int sortingOrder, float depth01, uint32_t materialId)
{
    const uint64_t q = static_cast<uint64_t>(std::clamp(queue, 0, 0xFFFF));
    // std::clamp would let NaN through, and converting NaN to an integer is undefined, so a depth
    // that is not finite counts as the far plane.
    const double d = std::isfinite(depth01) ? std::clamp(static_cast<double>(depth01), 0.0, 1.0) : 1.0;
    if (!transparent) {
        const uint64_t nearBits = static_cast<uint64_t>(d * 16777215.0); // 24 bits
        return q << 48 | nearBits << 24 | (materialId & 0xFFFFFFu);
    }
    // Shifts the signed range to 0..65535 so that negative orders sort first: -1 becomes 32767, 0
    // becomes 32768.
    const uint64_t order = static_cast<uint64_t>(std::clamp(sortingOrder, -32768, 32767) + 32768);
    // Inverted so that ascending keys run far to near: depth 1 gives 0, depth 0 gives 0xFFFFFFFF.
    // The product needs double, as a float rounds 4294967295 up to 2^32, which no longer fits 32
    // bits.
    const uint64_t farBits = 0xFFFFFFFFull - static_cast<uint64_t>(d * 4294967295.0);
    return q << 48 | order << 32 | farBits;
}

CameraPass RenderSystem::MakePass(const Camera& camera)
{
    CameraPass p;
    p.view = camera.worldToCameraMatrix();
    p.projection = camera.projectionMatrix();
    p.viewProjection = p.projection * p.view;
    p.position = camera.transform().position();
    p.forward = camera.transform().forward();
    p.pixelRect = camera.pixelRect();
    p.clearColour = camera.backgroundColour();
    p.clear = camera.clearFlags();
    p.nearClip = camera.nearClipPlane();
    p.farClip = camera.farClipPlane();
    p.orthographic = camera.orthographic();
    return p;
}

void RenderSystem::BuildDrawList(const Camera& camera, std::vector<DrawItem>& out)
{
    out.clear();
    const glm::mat4 view = camera.worldToCameraMatrix();
    const Frustum frustum = Frustum::FromMatrix(camera.projectionMatrix() * view);
    const float nearClip = camera.nearClipPlane();
    const float range = std::max(camera.farClipPlane() - nearClip, 1e-6f);
    uint32_t order = 0;
    for (Renderer* r : Renderer::Enabled()) {
        const int layer = r->gameObject().layer();
        if (!camera.DrawsLayer(layer))
            continue;
        const Mesh* mesh = r->drawMesh();
        if (!mesh || mesh->indices().empty())
            continue;
        ++m_stats.considered;
        // Resolved before culling: a renderer's materials are looked up in the frame it
        // comes to be, not in the later frame it first comes into view.
        const auto& materials = r->sharedMaterials();
        const glm::mat4& world = r->transform().localToWorldMatrix();
        const Bounds box = mesh->bounds().Transformed(world);
        if (!frustum.Intersects(box)) {
            ++m_stats.culled;
            continue;
        }
        ++m_stats.visible;
        r->m_visibleFrame = Renderer::s_renderedFrame;
        const float depth = (view * glm::vec4(box.center(), 1.0f)).z;
        const float depth01 = (depth - nearClip) / range;
        // No material at all is an authoring slip: show it in magenta rather than hide it.
        const size_t slots = std::max<size_t>(materials.size(), 1);
        for (size_t i = 0; i < slots; ++i) {
            const Material* m = i < materials.size() && materials[i] ? materials[i].get() : MaterialLibrary::Missing().get();
            const SubMesh sub = mesh->GetSubMesh(static_cast<int>(i));
            if (sub.indexCount == 0)
                continue;
            DrawItem item;
            item.mesh = mesh;
            item.meshId = mesh->id();
            item.indexStart = sub.indexStart;
            item.indexCount = sub.indexCount;
            item.material = m;
            item.world = world;
            item.depth = depth;
            item.order = order++;
            item.layer = layer;
            item.castShadows = r->castShadows();
            item.receiveShadows = r->receiveShadows();
            item.sortKey = MakeSortKey(m->renderQueue(), m->isTransparent(), r->sortingOrder(), depth01, m->id());
            out.push_back(item);
        }
    }
    std::sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.sortKey != b.sortKey ? a.sortKey < b.sortKey : a.order < b.order;
    });
}

void RenderSystem::Render()
{
    ++Renderer::s_renderedFrame;
    m_stats = RenderStats();
    m_released.clear();
    Mesh::TakeReleased(m_released);
    for (uint32_t id : m_released)
        m_backend->ReleaseMesh(id);

    m_backend->BeginFrame(Screen::width, Screen::height);
    if (!m_backend->ConsumesDrawItems()) {
        m_backend->EndFrame(); // nobody looks: no culling, sorting or items
        return;
    }
    for (Camera* camera : Camera::allCameras()) {
        ++m_stats.cameras;
        BuildDrawList(*camera, m_items);
        m_backend->BeginPass(MakePass(*camera));
        for (const DrawItem& item : m_items)
            m_backend->Draw(item);
        m_backend->EndPass();
        m_stats.draws += static_cast<int>(m_items.size());
    }
    m_backend->EndFrame();
}

} // namespace eng
