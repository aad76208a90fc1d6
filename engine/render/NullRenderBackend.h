#pragma once
// NullRenderBackend: draws nothing and counts what it was asked to draw, for tests. The
// items of the last pass are kept as plain records. A headless game makes it with
// recordDraws false: then it asks for no draw items at all (only frames are counted).
#include "engine/render/RenderBackend.h"

#include <string>
#include <vector>

namespace eng {

class NullRenderBackend final : public RenderBackend {
public:
    struct Record {
        uint32_t meshId = 0;
        std::string meshName;
        std::string materialName;
        uint64_t sortKey = 0;
        float depth = 0.0f;
        bool transparent = false;
        glm::mat4 world{1.0f};
    };

    explicit NullRenderBackend(bool recordDraws = true) : m_recordDraws(recordDraws) {}
    const char* Name() const override { return "null"; }
    bool ConsumesDrawItems() const override { return m_recordDraws; }
    void BeginFrame(int width, int height) override;
    void BeginPass(const CameraPass& pass) override;
    void Draw(const DrawItem& item) override;
    void EndPass() override {}
    void EndFrame() override {}
    void ReleaseMesh(uint32_t meshId) override { m_released.push_back(meshId); }

    int frames() const { return m_frames; }
    int passes() const { return m_passes; }
    // Draw calls since the back end was made.
    long long draws() const { return m_draws; }
    // Draw calls of the last frame.
    int frameDraws() const { return m_frameDraws; }
    const std::vector<CameraPass>& framePasses() const { return m_framePasses; }
    // The draws of the last pass, in submission order.
    const std::vector<Record>& lastPass() const { return m_lastPass; }
    const std::vector<uint32_t>& releasedMeshes() const { return m_released; }
    glm::ivec2 surface() const { return m_surface; }
    void Reset();

private:
    bool m_recordDraws = true;
    int m_frames = 0;
    int m_passes = 0;
    long long m_draws = 0;
    int m_frameDraws = 0;
    glm::ivec2 m_surface{0};
    std::vector<CameraPass> m_framePasses;
    std::vector<Record> m_lastPass;
    std::vector<uint32_t> m_released;
};

} // namespace eng
