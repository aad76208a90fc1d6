/*
 * Runs the render system against a back end that records passes and draws, then checks what was
 * drawn, in which order and with which statistics. The fixture gives the back end to the system
 * and keeps a raw pointer for reading the records. Most tests build a small scene and call Render
 * directly; the last one registers the system with the engine and lets the frame loop drive it.
 */
#include "RenderTestSupport.h"

#include "engine/render/MeshBuilders.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"

using namespace eng;
using namespace rendertest;
using ::testing::ElementsAre;

namespace {

class RenderSystemTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        auto backend = std::make_unique<NullRenderBackend>();
        // m_null is read before the move that gives the back end to m_system, and is only valid
        // until m_system is reset.
        m_null = backend.get();
        m_system = std::make_unique<RenderSystem>(std::move(backend));
        m_opaque = std::make_shared<Material>("opaque");
        m_glass = std::make_shared<Material>("glass");
        m_glass->SetTransparency(Transparency::Transparent);
    }
    void TearDown() override
    {
        // The system goes first, in reverse order of SetUp, because it unregisters itself when
        // destroyed and should do so before the base fixture is torn down.
        m_system.reset();
        RenderTest::TearDown();
    }
    // Returns the material names of the last pass in draw order, not the objects' names. Tests
    // that need to tell objects apart therefore give each one its own named material.
    std::vector<std::string> DrawnObjects()
    {
        std::vector<std::string> names;
        for (const auto& r : m_null->lastPass())
            names.push_back(r.materialName);
        return names;
    }
    MaterialPtr Named(const std::string& name, bool transparent)
    {
        auto m = std::make_shared<Material>(name);
        m->SetTransparency(transparent ? Transparency::Transparent : Transparency::Opaque);
        m_keep.push_back(m);
        return m;
    }

    NullRenderBackend* m_null = nullptr;
    std::unique_ptr<RenderSystem> m_system;
    MaterialPtr m_opaque, m_glass;
    std::vector<MaterialPtr> m_keep;
};

TEST_F(RenderSystemTest, CullsByFrustumLayerAndEnabledState)
{
    // The camera looks along +z from z = -10, and a far plane of 50 lets it see as far as z = 40.
    // The box at z = 60 is therefore too far away and the one at z = -20 is behind.
    Camera* cam = MakeCamera({0, 0, -10});
    cam->SetFarClipPlane(50);
    MeshRenderer* front = MakeShape("Front", "box", {0, 0, 0}, {m_opaque});
    MeshRenderer* behind = MakeShape("Behind", "box", {0, 0, -20}, {m_opaque});
    MakeShape("Aside", "box", {40, 0, 0}, {m_opaque});
    MakeShape("Beyond", "box", {0, 0, 60}, {m_opaque});
    // The centre at 3.4 is already out of view, so this box is drawn only if its bounds are tested
    // and not its centre.
    MeshRenderer* edge = MakeShape("Edge", "box", {3.4f, 0, 0}, {m_opaque}); // half width at z 0 is 3.25
    MeshRenderer* hidden = MakeShape("Hidden", "box", {0, 1, 0}, {m_opaque});
    MeshRenderer* off = MakeShape("Off", "box", {0, -1, 0}, {m_opaque});
    MeshRenderer* ui = MakeShape("OtherLayer", "box", {1, 0, 0}, {m_opaque});
    hidden->gameObject().SetActive(false);
    off->SetEnabled(false);
    ui->gameObject().SetLayer(5);
    // Clears bit 5 alone, so the camera sees all layers but that one.
    cam->SetCullingMask(~(1 << 5));

    m_system->Render();
    EXPECT_EQ(m_null->frames(), 1);
    EXPECT_EQ(m_null->passes(), 1);
    EXPECT_EQ(m_null->frameDraws(), 2);
    // The inactive, disabled and masked objects drop out before counting, which leaves five of
    // eight. The frustum test then rejects Behind, Aside and Beyond, leaving Front and Edge.
    EXPECT_EQ(m_system->stats().considered, 5);
    EXPECT_EQ(m_system->stats().culled, 3);
    EXPECT_EQ(m_system->stats().visible, 2);
    EXPECT_TRUE(front->isVisible());
    EXPECT_TRUE(edge->isVisible());
    EXPECT_FALSE(behind->isVisible());

    // Bounds follow the object: moved into view, it is drawn.
    behind->transform().SetPosition({0, 0, 5});
    off->SetEnabled(true);
    m_system->Render();
    // The four are Front and Edge as before, Behind at its new place, and Off now that it is
    // enabled.
    EXPECT_EQ(m_null->frameDraws(), 4);
    EXPECT_TRUE(behind->isVisible());
    // A scaled-up object whose centre is out of view still reaches into it.
    MeshRenderer* big = MakeShape("Big", "box", {12, 0, 0}, {m_opaque});
    big->transform().SetLocalScale({20, 1, 1});
    m_system->Render();
    EXPECT_TRUE(big->isVisible());
    // Without a camera nothing is drawn.
    DestroyImmediate(&cam->gameObject());
    m_system->Render();
    EXPECT_EQ(m_null->frameDraws(), 0);
    // The flag must be cleared even on a frame with no camera, not left at its last value.
    EXPECT_FALSE(front->isVisible());
}

TEST_F(RenderSystemTest, OpaqueFrontToBackThenTransparentBackToFront)
{
    MakeCamera({0, 0, -10});
    MakeShape("o-far", "box", {0, 0, 20}, {Named("opaque far", false)});
    MakeShape("t-near", "box", {0, 0, 0}, {Named("glass near", true)});
    MakeShape("o-near", "box", {0, 0, 0}, {Named("opaque near", false)});
    MakeShape("t-far", "box", {0, 0, 20}, {Named("glass far", true)});
    MakeShape("o-mid", "box", {0, 0, 10}, {Named("opaque mid", false)});
    MakeShape("t-mid", "box", {0, 0, 10}, {Named("glass mid", true)});
    m_system->Render();
    // Depths from the camera are 10, 20 and 30. The shapes are created in mixed order, so creation
    // order cannot produce this list by accident.
    EXPECT_THAT(DrawnObjects(), ElementsAre("opaque near", "opaque mid", "opaque far", "glass far", "glass mid", "glass near"));
    for (const auto& r : m_null->lastPass())
        EXPECT_EQ(r.transparent, r.materialName.rfind("glass", 0) == 0);
}

TEST_F(RenderSystemTest, SortingOrderAndQueueComeBeforeDistance)
{
    MakeCamera({0, 0, -10});
    MeshRenderer* top = MakeShape("top", "box", {0, 0, 20}, {Named("far but on top", true)});
    top->SetSortingOrder(1);
    MakeShape("near", "box", {0, 0, 0}, {Named("near", true)});
    MaterialPtr overlay = Named("overlay queue", false);
    overlay->SetRenderQueue(4000);
    MakeShape("overlay", "box", {0, 0, 30}, {overlay});
    MaterialPtr early = Named("early transparent", true);
    early->SetRenderQueue(1000); // a low queue counts as opaque: drawn first, front to back
    MakeShape("early", "box", {0, 0, 25}, {early});
    m_system->Render();
    // Queue 1000 comes first and 4000 last, whatever their distance. The two in between share the
    // transparent queue, where the farther would normally go first, but its sorting order of 1
    // puts it after the nearer one.
    EXPECT_THAT(DrawnObjects(), ElementsAre("early transparent", "near", "far but on top", "overlay queue"));

    // Keys: opaque nearer sorts first, transparent farther sorts first, queue dominates.
    EXPECT_LT(RenderSystem::MakeSortKey(2000, false, 0, 0.1f, 7), RenderSystem::MakeSortKey(2000, false, 0, 0.2f, 1));
    EXPECT_LT(RenderSystem::MakeSortKey(3000, true, 0, 0.9f, 1), RenderSystem::MakeSortKey(3000, true, 0, 0.1f, 1));
    EXPECT_LT(RenderSystem::MakeSortKey(3000, true, 5, 0.1f, 1), RenderSystem::MakeSortKey(3000, true, 6, 0.9f, 1));
    // Even the lowest 16-bit sorting order must not lift a transparent item above the opaque
    // queue, so the queue has to weigh more than the order in the key.
    EXPECT_LT(RenderSystem::MakeSortKey(2000, false, 0, 1.0f, 1), RenderSystem::MakeSortKey(3000, true, -32768, 1.0f, 1));
    EXPECT_EQ(RenderSystem::MakeSortKey(2000, false, 0, -5.0f, 3), RenderSystem::MakeSortKey(2000, false, 0, 0.0f, 3))
        << "depth clamped between the clip planes";
}

TEST_F(RenderSystemTest, OneDrawPerMaterialSlotAndMagentaForNone)
{
    MakeCamera({0, 0, -10});
    // Two sub-meshes: the glass body and its liquid.
    auto mesh = std::make_shared<Mesh>("two parts");
    MeshData d = BuildBox({1, 1, 1})->data();
    // A box has 12 triangles, so 36 indices. The two sub-meshes, given as start and count, take 18
    // each, and material slot 0 goes with the first, slot 1 with the second.
    d.subMeshes = {{0, 18}, {18, 18}};
    ASSERT_EQ(mesh->SetData(d), "");
    GameObject* go = GameObject::Create("Bottle");
    go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    go->AddComponent<MeshRenderer>()->SetSharedMaterials({m_opaque, m_glass});
    MakeShape("Bare", "box", {0, 0, 5});
    m_system->Render();
    ASSERT_EQ(m_null->frameDraws(), 3);
    EXPECT_THAT(DrawnObjects(), ElementsAre("opaque", "missing", "glass"));
}

TEST_F(RenderSystemTest, CamerasDrawInDepthOrderIntoTheirRects)
{
    // Created first but given the higher depth, so the pass order below can only come from depth.
    Camera* ui = MakeCamera({}, {}, "Untagged");
    ui->SetDepth(10);
    ui->SetClearFlags(CameraClear::DEPTH);
    Camera* world = MakeCamera({0, 0, -5});
    world->SetDepth(0);
    world->SetRect({0, 0.5f, 1, 0.5f});
    MakeShape("Box", "box", {0, 0, 3}, {m_opaque});
    m_system->Render();
    ASSERT_EQ(m_null->framePasses().size(), 2u);
    // The rect is in fractions of the 540 by 960 surface: half of 960 gives an offset and a height
    // of 480.
    EXPECT_EQ(m_null->framePasses()[0].pixelRect, glm::vec4(0, 480, 540, 480));
    EXPECT_EQ(m_null->framePasses()[1].clear, CameraClear::DEPTH);
    EXPECT_EQ(m_system->stats().cameras, 2);
    EXPECT_EQ(m_system->stats().draws, 2);
    EXPECT_EQ(m_null->surface(), glm::ivec2(540, 960));
    // The pass carries matrices that put the box where the camera projects it.
    const CameraPass& pass = m_null->framePasses()[0];
    // The point lies straight ahead of the world camera, so it lands at x = 0 after the divide by
    // w, and a positive w means it is in front.
    const glm::vec4 clip = pass.viewProjection * glm::vec4(0, 0, 3, 1);
    EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-5f);
    EXPECT_GT(clip.w, 0.0f);
}

TEST_F(RenderSystemTest, RunsInTheFrameLoopAndFreesMeshesOfTheBackEnd)
{
    // The engine gets a plain pointer; the fixture still owns the system.
    Engine::AddSystem(m_system.get());
    MakeCamera({0, 0, -5});
    MeshRenderer* r = MakeShape("Box", "box", {0, 0, 0}, {m_opaque});
    GameObject* temp = GameObject::Create("Temp");
    MeshPtr mesh = BuildSphere(0.5f, 1);
    // The id has to be read now, because the pointer is moved into the filter next and is empty
    // afterwards.
    const uint32_t id = mesh->id();
    temp->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    temp->AddComponent<MeshRenderer>()->SetSharedMaterial(m_opaque);
    Engine::RunFrames(3);
    EXPECT_EQ(m_null->frames(), 3);
    // Two objects drawn in each of three frames.
    EXPECT_EQ(m_null->draws(), 6);
    EXPECT_TRUE(r->isVisible());

    Destroy(temp);
    // The object held the last reference to the sphere mesh, so once it is gone the system must
    // tell the back end to release that id. Only the box is still drawn.
    Engine::RunFrames(2);
    EXPECT_THAT(m_null->releasedMeshes(), ::testing::Contains(id));
    EXPECT_EQ(m_null->frameDraws(), 1);
    m_system.reset(); // unregisters itself
    // One more frame shows that the engine no longer calls the destroyed system.
    Engine::RunFrames(1);
}

} // namespace
