#include "game/FrameProfile.h"

#include "game/ProcessStats.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GLHeaders.h"
#include "engine/render/gl/GLInterfaceRenderer.h"
#include "engine/render/gl/GLRenderBackend.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

double Milliseconds(FrameProfile::Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string Fixed(double v, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

} // namespace

FrameProfile::FrameProfile() : m_constructed(Clock::now()) { m_frameMs.reserve(4096); }

FrameProfile::~FrameProfile()
{
    if (m_attached)
        eng::Engine::RemoveSystem(this);
}

void FrameProfile::Attach(eng::RenderSystem& render)
{
    m_gl = dynamic_cast<eng::GLRenderBackend*>(&render.backend());
    // The render system goes after this system (wherever it stood), so that the frame's
    // drawing starts inside the measured span; the GL back end's present phase was
    // registered with the back end, before both.
    eng::Engine::RemoveSystem(&render);
    eng::Engine::AddSystem(this);
    eng::Engine::AddSystem(&render);
    m_attached = true;
}

void FrameProfile::BeginFrame()
{
    if (!m_gl) {
        m_frameStart = Clock::now();
        m_inFrame = true;
    }
}

void FrameProfile::Render()
{
    if (m_gl) {
        m_frameStart = Clock::now();
        m_inFrame = true;
    }
}

void FrameProfile::Present()
{
    if (!m_gl || !m_inFrame)
        return;
    glFinish();
    m_frameMs.push_back(static_cast<float>(Milliseconds(Clock::now() - m_frameStart)));
    m_inFrame = false;
    const int ui = m_ui ? m_ui->stats().drawCalls : 0;
    m_maxDrawCalls = std::max(m_maxDrawCalls, m_gl->frameStats().drawCalls + ui);
}

void FrameProfile::EndFrame()
{
    if (!m_gl && m_inFrame) {
        m_frameMs.push_back(static_cast<float>(Milliseconds(Clock::now() - m_frameStart)));
        m_inFrame = false;
    }
    // The platform has shown the frame by now (it ends its frame first).
    if (m_startupMs < 0.0)
        m_startupMs = MillisecondsSinceStart();
}

double FrameProfile::MillisecondsSinceStart() const
{
    const double sinceConstruction = Milliseconds(Clock::now() - m_constructed);
    const double age = processstats::AgeSeconds() * 1000.0;
    // The kernel counts in clock ticks: its figure may read up to a tick long, never
    // much shorter than the time since construction.
    if (age >= sinceConstruction - 20.0 && age <= sinceConstruction + 60000.0)
        return std::max(age, sinceConstruction);
    return sinceConstruction;
}

double FrameProfile::AverageMs() const
{
    if (m_frameMs.empty())
        return 0.0;
    return std::accumulate(m_frameMs.begin(), m_frameMs.end(), 0.0) / static_cast<double>(m_frameMs.size());
}

double FrameProfile::PercentileMs(double p) const
{
    if (m_frameMs.empty())
        return 0.0;
    std::vector<float> sorted = m_frameMs;
    std::sort(sorted.begin(), sorted.end());
    const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(sorted.size()));
    const size_t index = static_cast<size_t>(std::max(rank, 1.0)) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

double FrameProfile::PeakRssMb() { return processstats::PeakRssMb(); }

std::string FrameProfile::Line() const
{
    return "profile frames " + std::to_string(frames()) + " frame_ms_avg " + Fixed(AverageMs(), 3) +
           " frame_ms_p95 " + Fixed(PercentileMs(95.0), 3) + " draw_calls_max " + std::to_string(m_maxDrawCalls) +
           " startup_ms " + Fixed(std::max(m_startupMs, 0.0), 1) + " peak_rss_mb " + Fixed(PeakRssMb(), 1);
}

void FrameProfile::Print(std::FILE* out) const
{
    std::fprintf(out, "%s\n", Line().c_str());
    std::fflush(out);
}
