#pragma once
// FrameProfile: the figures of a run (--profile), printed as one line at exit:
//
//   profile frames <n> frame_ms_avg <a> frame_ms_p95 <p> draw_calls_max <d> startup_ms <s> peak_rss_mb <r>
//
// With the GL back end a frame's time is its render and present phases (the world, the
// interface pass and the overlay), up to glFinish, so that the GPU's work is inside;
// draw calls are the back end's count plus the interface renderer's when one is given.
// With the null back end it is the whole simulated frame. Start-up runs from the start
// of the process to the end of the first frame shown; peak resident memory comes from
// the operating system.
#include "engine/core/Engine.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace eng {
class GLInterfaceRenderer;
class GLRenderBackend;
class RenderSystem;
} // namespace eng

class FrameProfile final : public eng::EngineSystem {
public:
    using Clock = std::chrono::steady_clock;

    // Construct as early as possible: the clock read here stands in for the process
    // start where the operating system does not tell it.
    FrameProfile();
    ~FrameProfile() override;
    FrameProfile(const FrameProfile&) = delete;
    FrameProfile& operator=(const FrameProfile&) = delete;

    // Starts measuring. Takes its place just before the render system, so that its
    // render phase opens the frame's drawing; call before the first frame.
    void Attach(eng::RenderSystem& render);
    void SetInterfaceRenderer(const eng::GLInterfaceRenderer* ui) { m_ui = ui; }

    void BeginFrame() override;
    void Render() override;
    void Present() override;
    void EndFrame() override;

    int frames() const { return static_cast<int>(m_frameMs.size()); }
    double AverageMs() const;
    // The p-th percentile (0..100) of the frame times, nearest rank.
    double PercentileMs(double p) const;
    int maxDrawCalls() const { return m_maxDrawCalls; }
    double startupMs() const { return m_startupMs; }
    static double PeakRssMb();
    bool measuresRendering() const { return m_gl != nullptr; }

    // The profile line (without a newline).
    std::string Line() const;
    void Print(std::FILE* out) const;

    // Milliseconds from the process start to now; from the clock read at construction
    // when the process start is not known.
    double MillisecondsSinceStart() const;

private:
    eng::GLRenderBackend* m_gl = nullptr;
    const eng::GLInterfaceRenderer* m_ui = nullptr;
    bool m_attached = false;
    Clock::time_point m_constructed;
    Clock::time_point m_frameStart;
    bool m_inFrame = false;
    std::vector<float> m_frameMs;
    int m_maxDrawCalls = 0;
    double m_startupMs = -1.0;
};
