// A steady-state render frame must not touch the heap: counted through the global allocator.
#include "RenderTestSupport.h"

#include "tests/support/AllocationCounter.h"

#include "engine/render/RenderSystem.h"

using testsupport::g_allocations;
using testsupport::g_counting;

using namespace eng;
using namespace rendertest;

namespace {

// Counts draws that have indices and does nothing else, so the back end itself adds no allocations
// to the measurement.
class CountingBackend final : public RenderBackend {
public:
    const char* Name() const override { return "counting"; }
    void BeginFrame(int, int) override {}
    void BeginPass(const CameraPass&) override {}
    void Draw(const DrawItem& item) override { m_draws += item.indexCount > 0 ? 1 : 0; }
    void EndPass() override {}
    void EndFrame() override {}
    long m_draws = 0;
};

TEST_F(RenderTest, SteadyRenderFramesDoNotAllocate)
{
    auto backend = std::make_unique<CountingBackend>();
    // Ownership moves into the system on the next line, so this raw pointer is the only way back
    // to the counter and is valid while the system lives.
    CountingBackend* counting = backend.get();
    RenderSystem system(std::move(backend));
    MakeCamera({0, 2, -6}, {15, 0, 0});
    Camera* second = MakeCamera({}, {}, "Untagged");
    second->SetDepth(3);
    auto glass = std::make_shared<Material>("glass");
    glass->SetTransparency(Transparency::Transparent);
    auto wood = std::make_shared<Material>("wood");
    for (int i = 0; i < 40; ++i) {
        // Objects stand in rows of eight: i = 10 gives column 2 and, by integer division, row 1,
        // so x = -0.4 and z = 0.5.
        MeshRenderer* r = MakeShape("Thing", i % 3 ? "cylinder" : "plank", {0.3f * static_cast<float>(i % 8) - 1, 0, 0.5f * static_cast<float>(i / 8)},
                                    {i % 2 ? glass : wood});
        if (i % 5 == 0)
            r->material().SetColour({1, 0, 0, 0.5f}); // per-object copies take part too
    }
    for (int i = 0; i < 3; ++i)
        system.Render(); // warm-up: lists reach their size, meshes are built
    const long drawsBefore = counting->m_draws;
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 10; ++i)
        system.Render();
    // Counting stops before the expectations, which may allocate themselves.
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    // Without any draws the zero above would prove nothing.
    EXPECT_GT(counting->m_draws, drawsBefore);
}

} // namespace
