#include "GLTestSupport.h"

#include "engine/fx/ParticleSystem.h"
#include "engine/render/gl/TransparencySorter.h"

using namespace eng;
using namespace gltest;

namespace {

class GLRenderTest : public GLTest {};

TEST_F(GLRenderTest, DrawsObjectsWhereTheCameraProjectsThem)
{
    PlainSky();
    Camera* cam = MakeCamera();
    auto red = MakeMaterial("red", {1, 0, 0, 1});
    auto green = MakeMaterial("green", {0, 1, 0, 1});
    MakeObject("Centre", BuildBox({1, 1, 1}), {0, 0, 0}, {red});
    // Up and to the right: checks x right, y up and the bottom-left origin together.
    const glm::vec3 offsetPos{1.2f, 2.0f, 0.0f};
    MakeObject("UpRight", BuildBox({0.4f, 0.4f, 0.4f}), offsetPos, {green});
    Frame();

    const glm::vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, WIDTH / 2.0f, 1.0f);
    const Rgb c = PixelAt(centre);
    EXPECT_GT(c.r, 240) << c;
    EXPECT_LT(c.g + c.b, 15) << c;

    const glm::vec3 corner = cam->WorldToScreenPoint(offsetPos);
    ASSERT_GT(corner.x, WIDTH / 2.0f);
    ASSERT_GT(corner.y, HEIGHT / 2.0f);
    const Rgb g = PixelAt(corner);
    EXPECT_GT(g.g, 240) << g;
    EXPECT_LT(g.r + g.b, 15) << g;

    const Rgb sky = Pixel(10, 10);
    EXPECT_NEAR(sky.r, 51, 2) << sky;
    EXPECT_NEAR(sky.g, 77, 2) << sky;
    EXPECT_NEAR(sky.b, 128, 2) << sky;
    EXPECT_TRUE(m_errors.empty()) << m_errors.front();
}

TEST_F(GLRenderTest, FrontFacesWindClockwiseAndMirroringKeepsThem)
{
    PlainSky();
    Camera* cam = MakeCamera();
    auto white = MakeMaterial("white", {1, 1, 1, 1});
    auto twoSided = MakeMaterial("twoSided", {1, 1, 0, 1});
    twoSided->SetDoubleSided(true);
    // A quad faces -z: towards a camera looking along +z.
    MakeObject("Facing", BuildQuad({1, 1}), {-1.5f, 0, 0}, {white});
    MeshRenderer* away = MakeObject("Away", BuildQuad({1, 1}), {0, 0, 0}, {white});
    away->transform().SetEulerAngles({0, 180, 0});
    MeshRenderer* both = MakeObject("Both", BuildQuad({1, 1}), {1.5f, 0, 0}, {twoSided});
    both->transform().SetEulerAngles({0, 180, 0});
    MeshRenderer* mirrored = MakeObject("Mirrored", BuildBox({0.6f, 0.6f, 0.6f}), {0, 1.5f, 0}, {white});
    mirrored->transform().SetLocalScale({-1, 1, 1});
    Frame();

    EXPECT_GT(PixelAt(cam->WorldToScreenPoint({-1.5f, 0, 0})).Sum(), 750);
    EXPECT_LT(PixelAt(cam->WorldToScreenPoint({0, 0, 0})).Sum(), 300) << "a back face was drawn";
    const Rgb y = PixelAt(cam->WorldToScreenPoint({1.5f, 0, 0}));
    EXPECT_GT(y.r + y.g, 500) << y;
    // Mirrored, its outside still faces out: the near face (white) shows, not the far one.
    EXPECT_GT(PixelAt(cam->WorldToScreenPoint({0, 1.5f, 0})).Sum(), 750);
}

TEST_F(GLRenderTest, TransparentSurfacesBlendOverWhatIsBehind)
{
    PlainSky();
    Camera* cam = MakeCamera();
    auto red = MakeMaterial("red", {1, 0, 0, 1});
    auto blue = MakeMaterial("blue", {0, 0, 1, 0.5f}, Shading::Unlit, true);
    MakeObject("Back", BuildBox({2, 2, 0.2f}), {0, 0, 2}, {red});
    MakeObject("Front", BuildQuad({1, 1}), {0, 0, 0}, {blue});
    Frame();

    const Rgb mixed = PixelAt(cam->WorldToScreenPoint({0, 0, 0}));
    EXPECT_NEAR(mixed.r, 128, 4) << mixed;
    EXPECT_NEAR(mixed.b, 128, 4) << mixed;
    // Transparent surfaces leave depth alone: the red box is still whole beside the quad.
    const Rgb side = PixelAt(cam->WorldToScreenPoint({0.8f, 0.8f, 1.9f}));
    EXPECT_GT(side.r, 240) << side;
}

TEST_F(GLRenderTest, LiquidInsideAGlassIsDrawnBeforeTheGlass)
{
    PlainSky();
    Camera* cam = MakeCamera({0, 0.5f, -4});
    // Unlit, so that only the blending order decides the colour.
    auto glass = MakeMaterial("glass", {1, 1, 1, 0.3f}, Shading::Unlit, true);
    auto liquid = MakeMaterial("liquid", {1, 0, 0, 0.9f}, Shading::Unlit, true);
    MakeObject("Glass", BuildCylinder(0.5f, 1.4f, 24), {0, 0.7f, 0}, {glass});
    // The liquid sits low in the glass: its centre is farther than the glass's would
    // suggest for a centre sort from above, so only the nesting rule orders them right.
    MakeObject("Liquid", BuildCylinder(0.45f, 0.6f, 24), {0, 0.32f, 0}, {liquid});
    Frame();

    const Rgb c = PixelAt(cam->WorldToScreenPoint({0, 0.3f, -0.5f}));
    // Glass over liquid: 0.3 white + 0.7 (0.9 red + 0.1 background) -> g ~ 0.3*255 + 5.
    // Liquid over glass would leave g near 0.1 * (0.3*255 + ...) ~ 12.
    EXPECT_GT(c.g, 60) << c;
    EXPECT_GT(c.r, 200) << c;
}

TEST_F(GLRenderTest, TransparencySorterPutsNestedBoxesInsideOut)
{
    auto outer = BuildBox({1, 2, 1});
    auto inner = BuildBox({0.8f, 1, 0.8f});
    CameraPass pass;
    pass.position = {0, 3, -4};
    pass.forward = glm::normalize(glm::vec3(0, -0.6f, 1));
    std::vector<DrawItem> items(3);
    items[0].mesh = outer.get(); // a glass around the origin
    items[1].mesh = inner.get(); // its liquid, low inside it
    items[1].world = glm::translate(glm::mat4(1.0f), {0, -0.45f, 0});
    items[2].mesh = outer.get(); // another bottle farther away
    items[2].world = glm::translate(glm::mat4(1.0f), {0, 0, 6});
    for (size_t i = 0; i < items.size(); ++i)
        items[i].order = static_cast<uint32_t>(i);
    TransparencySorter sorter;
    sorter.Sort(items, pass);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].order, 2u); // far bottle first
    EXPECT_EQ(items[1].order, 1u); // then the liquid
    EXPECT_EQ(items[2].order, 0u); // then the glass around it

    // A higher sorting order still draws later, whatever the distance.
    items[0].sortKey = items[1].sortKey = items[2].sortKey = 0;
    items[0].sortKey = RenderSystem::MakeSortKey(3000, true, 5, 0.9f, 0); // far bottle, order 5
    items[1].sortKey = items[2].sortKey = RenderSystem::MakeSortKey(3000, true, 0, 0.5f, 0);
    sorter.Sort(items, pass);
    EXPECT_EQ(items[2].order, 2u);
}

TEST_F(GLRenderTest, LitSurfacesFaceTheKeyLight)
{
    PlainSky();
    Camera* cam = MakeCamera({0, 3, -5}, {30, 0, 0});
    RenderSettings& s = RenderSettings::Current();
    s.lightDirection = {0, -1, 0}; // straight down: tops bright, sides in ambient only
    auto grey = MakeMaterial("grey", {0.8f, 0.8f, 0.8f, 1}, Shading::Flat);
    MakeObject("Box", BuildBox({2, 2, 2}), {0, 0, 0}, {grey});
    Frame();
    const Rgb top = PixelAt(cam->WorldToScreenPoint({0, 1, 0.3f}));
    const Rgb front = PixelAt(cam->WorldToScreenPoint({0, 0, -1}));
    EXPECT_GT(top.Sum(), front.Sum() + 120) << top << " vs " << front;
    EXPECT_GT(front.Sum(), 60) << "ambient keeps unlit sides readable";
}

TEST_F(GLRenderTest, SkyGradientRunsFromHorizonToZenithAndFogTintsDistance)
{
    Camera* cam = MakeCamera({0, 1, 0}, {-20, 0, 0}, {0.6f, 0.8f, 0.9f, 1}); // looking up a little
    RenderSettings& s = RenderSettings::Current();
    s.shadows = false;
    s.fogStart = 5.0f;
    s.fogEnd = 40.0f;
    auto black = MakeMaterial("black", {0, 0, 0, 1}, Shading::Flat);
    MakeObject("Near", BuildBox({0.5f, 0.5f, 0.5f}), {-0.6f, 1.2f, 3}, {black});
    MakeObject("Far", BuildBox({8, 8, 8}), {10, 8, 60}, {black});
    Frame();

    const Rgb top = Pixel(WIDTH / 2, HEIGHT - 2);
    const glm::vec3 h = cam->WorldToScreenPoint(cam->transform().position() + glm::vec3(0, 0, 100));
    const Rgb horizon = Pixel(WIDTH / 2, static_cast<int>(h.y) + 3);
    EXPECT_NEAR(horizon.r, 153, 8) << horizon; // the background is the horizon colour
    EXPECT_LT(top.r, horizon.r - 20) << top << " vs " << horizon; // deeper towards the zenith
    const Rgb nearBox = PixelAt(cam->WorldToScreenPoint({-0.6f, 1.2f, 2.75f}));
    const Rgb farBox = PixelAt(cam->WorldToScreenPoint({10, 8, 56}));
    EXPECT_LT(nearBox.Sum(), 60) << nearBox;
    EXPECT_GT(farBox.Sum(), 450) << "fog takes the far box towards the horizon colour " << farBox;
}

// Flat items wholly short of the fog's start are drawn without it: one that reaches past
// it still fades at its far end, however near its centre.
TEST_F(GLRenderTest, FogReachesTheFarEndOfAnItemThatStartsNearTheCamera)
{
    Camera* cam = MakeCamera({0, 2, 0}, {10, 0, 0}, {0.6f, 0.8f, 0.9f, 1});
    RenderSettings& s = RenderSettings::Current();
    s.shadows = false;
    s.ground = false;
    s.fogStart = 12.0f;
    s.fogEnd = 20.0f;
    auto black = MakeMaterial("black", {0, 0, 0, 1}, Shading::Flat);
    MakeObject("Road", BuildBox({2, 0.2f, 22}), {0, 0, 11}, {black}); // 0 to 22 ahead: its centre short of the fog
    MakeObject("Near", BuildBox({0.5f, 0.5f, 0.5f}), {1.5f, 1.5f, 4}, {black});
    Frame();
    EXPECT_LT(PixelAt(cam->WorldToScreenPoint({0, 0.1f, 4})).Sum(), 60);
    EXPECT_LT(PixelAt(cam->WorldToScreenPoint({1.5f, 1.5f, 3.75f})).Sum(), 60);
    EXPECT_GT(PixelAt(cam->WorldToScreenPoint({0, 0.1f, 21.5f})).Sum(), 450) << "the road's far end is in the fog";
}

TEST_F(GLRenderTest, CastersDarkenTheGroundBelowThem)
{
    Camera* cam = MakeCamera({0, 4, -6}, {35, 0, 0});
    RenderSettings& s = RenderSettings::Current();
    s.ground = true;
    s.fog = false;
    s.groundColour = {0.5f, 0.8f, 0.4f};
    auto wood = MakeMaterial("wood", {0.7f, 0.5f, 0.3f, 1}, Shading::Flat);
    MakeObject("Crate", BuildBox({1, 1, 1}), {0, 1.0f, 0}, {wood}, true); // floating half a unit up
    MakeObject("Ghost", BuildBox({1, 1, 1}), {1.7f, 1.0f, 0}, {wood}, false); // casts none
    Frame();

    // A ground point just in front of the crate, inside its blob but not covered by it.
    const glm::vec3 under = cam->WorldToScreenPoint({0, 0, -0.45f});
    const glm::vec3 ghost = cam->WorldToScreenPoint({1.7f, 0, -0.45f});
    const glm::vec3 open = cam->WorldToScreenPoint({-1.7f, 0, -0.45f});
    const Rgb a = PixelAt(under), b = PixelAt(ghost), c = PixelAt(open);
    EXPECT_LT(a.Sum(), c.Sum() - 40) << a << " vs " << c;
    EXPECT_NEAR(b.Sum(), c.Sum(), 6) << b << " vs " << c;
    EXPECT_EQ(m_gl->frameStats().shadows, 1);
}

TEST_F(GLRenderTest, ParticlesAreBillboardsWithOneDrawPerSystem)
{
    PlainSky();
    Camera* cam = MakeCamera();
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 2; ++i) {
        GameObject* go = GameObject::Create("Sparks" + std::to_string(i));
        go->transform().SetPosition({i == 0 ? -1.0f : 1.0f, 0, 0});
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->m_main.m_playOnAwake = false;
        ps->m_emission.m_rateOverTime = 0;
        std::vector<Particle> parts(3);
        for (int k = 0; k < 3; ++k) {
            parts[k].m_position = {0, static_cast<float>(k) * 0.8f - 0.8f, 0};
            parts[k].m_startSize = parts[k].m_size = 0.5f;
            parts[k].m_startColor = parts[k].m_color = {1, 1, 0, 1};
            parts[k].m_remainingLifetime = parts[k].m_startLifetime = 10;
        }
        ps->SetParticles(parts);
        systems.push_back(ps);
    }
    Frame();
    const GLFrameStats& st = m_gl->frameStats();
    EXPECT_EQ(st.particleSystems, 2);
    EXPECT_EQ(st.particles, 6);
    // Local simulation: the particles move with their object.
    const Rgb p = PixelAt(cam->WorldToScreenPoint({1, 0.8f, 0}));
    EXPECT_GT(p.r + p.g, 450) << p;
    const Rgb gap = PixelAt(cam->WorldToScreenPoint({0, 0, 0}));
    EXPECT_LT(gap.r + gap.g, 200) << gap;
}

TEST_F(GLRenderTest, MeshBuffersFollowTheMeshVersionAndAreFreed)
{
    PlainSky();
    Camera* cam = MakeCamera();
    auto white = MakeMaterial("white", {1, 1, 1, 1});
    auto mesh = BuildBox({0.5f, 0.5f, 0.5f});
    MeshRenderer* r = MakeObject("Box", mesh, {0, 0, 0}, {white});
    Frame();
    EXPECT_EQ(m_gl->frameStats().meshUploads, 1);
    const glm::vec3 aside = cam->WorldToScreenPoint({1.5f, 0, 0});
    EXPECT_LT(PixelAt(aside).Sum(), 300);
    Frame();
    EXPECT_EQ(m_gl->frameStats().meshUploads, 0) << "an unchanged mesh is not uploaded again";

    MeshData moved = mesh->data();
    for (glm::vec3& p : moved.positions)
        p.x += 1.5f;
    ASSERT_EQ(mesh->SetData(moved), "");
    Frame();
    EXPECT_EQ(m_gl->frameStats().meshUploads, 1);
    EXPECT_GT(PixelAt(aside).Sum(), 750) << "the changed mesh is drawn";

    const size_t cached = m_gl->cachedMeshCount();
    r->gameObject().GetComponent<MeshFilter>()->SetSharedMesh(nullptr);
    mesh.reset();
    Frame();
    EXPECT_EQ(m_gl->cachedMeshCount(), cached - 1);
}

// Small meshes of one program share a merged call, which follows an item that moves or
// changes colour.
TEST_F(GLRenderTest, MergedSmallMeshesFollowMovesAndColours)
{
    PlainSky();
    RenderSettings::Current().ground = false;
    Camera* cam = MakeCamera();
    auto red = MakeMaterial("red", {1, 0, 0, 1}, Shading::Unlit);
    auto blue = MakeMaterial("blue", {0, 0, 1, 1}, Shading::Unlit);
    MakeObject("Still", BuildBox({0.4f, 0.4f, 0.4f}), {-1, 0, 0}, {red});
    MeshRenderer* moving = MakeObject("Moving", BuildQuad({0.5f, 0.5f}), {1, 0, 0}, {blue});
    Frame();
    EXPECT_EQ(m_gl->frameStats().meshDraws, 2);
    EXPECT_EQ(m_gl->frameStats().drawCalls, 1 + 1) << "the two shapes, the sky";
    EXPECT_GT(PixelAt(cam->WorldToScreenPoint({1, 0, 0})).b, 240);

    moving->transform().SetPosition({0, 1, 0});
    Frame();
    EXPECT_LT(PixelAt(cam->WorldToScreenPoint({1, 0, 0})).b, 200) << "not left where it was";
    EXPECT_GT(PixelAt(cam->WorldToScreenPoint({0, 1, 0})).b, 240);
    blue->SetColour({0, 1, 0, 1});
    Frame();
    const Rgb now = PixelAt(cam->WorldToScreenPoint({0, 1, 0}));
    EXPECT_GT(now.g, 240) << now;
    EXPECT_LT(now.b, 15) << now;
    EXPECT_GT(PixelAt(cam->WorldToScreenPoint({-1, 0, -0.2f})).r, 240) << "the still one stays";
}

TEST_F(GLRenderTest, ASecondCameraDrawsIntoItsRectOverTheFirst)
{
    PlainSky();
    MakeCamera();
    Camera* inset = MakeCamera({0, 0, -5}, {}, {0, 0, 0, 1});
    inset->gameObject().SetTag("Untagged");
    inset->SetDepth(1);
    inset->SetRect({0.5f, 0.5f, 0.5f, 0.5f});
    inset->SetClearFlags(CameraClear::DEPTH);
    auto red = MakeMaterial("red", {1, 0, 0, 1});
    MakeObject("Box", BuildBox({1, 1, 1}), {0, 0, 0}, {red});
    Frame();
    EXPECT_EQ(m_gl->frameStats().passes, 2);
    // The inset's box, at the centre of its quarter, over the first camera's sky.
    EXPECT_GT(Pixel(WIDTH * 3 / 4, HEIGHT * 3 / 4).r, 240);
    // The big view's box is still there in the middle.
    EXPECT_GT(Pixel(WIDTH / 2 - 5, HEIGHT / 2 - 5).r, 240);
    // A depth-only camera draws no sky of its own.
    const Rgb sky = Pixel(WIDTH - 3, HEIGHT - 3);
    EXPECT_NEAR(sky.b, 128, 3) << sky;
}

TEST_F(GLRenderTest, ShadowsAndTheEnvironmentCostOneDrawCallEach)
{
    MakeCamera({0, 3, -6}, {25, 0, 0});
    RenderSettings::Current() = RenderSettings::Meadow();
    auto wood = MakeMaterial("wood", {0.7f, 0.5f, 0.3f, 1}, Shading::Flat);
    for (int i = 0; i < 5; ++i)
        MakeObject("Crate" + std::to_string(i), BuildBox({0.5f, 0.5f, 0.5f}), {-2.0f + static_cast<float>(i), 0.25f, 0}, {wood}, true);
    Frame();
    const GLFrameStats& st = m_gl->frameStats();
    EXPECT_EQ(st.meshDraws, 5);
    EXPECT_EQ(st.shadows, 5);
    EXPECT_EQ(st.drawCalls, 1 + 3) << "the five small meshes merged, then one each for the ground, the shadows and the sky";
    EXPECT_EQ(st.triangles, 5 * 12 + 2);
}

// Scenery that brings its own floor (a level box): the sky leaves out the cells of its
// grid the box's top wholly covers, and every other pixel is the sky's as without it
// (nothing is left of an earlier frame, though colour is not cleared).
TEST_F(GLRenderTest, TheSkyLeavesOutTheCellsALevelBoxCovers)
{
    MakeCamera({0, 2, -6}, {12, 0, 0}, {0.2f, 0.3f, 0.5f, 1});
    RenderSettings& s = RenderSettings::Current();
    s.useCameraBackground = false;
    s.skyTop = {0.9f, 0.6f, 0.3f};
    s.skyHorizon = {0.8f, 0.8f, 0.2f};
    s.fog = false;
    s.shadows = false;
    const Rgb floorColour{230, 25, 230};
    MeshRenderer* floor = MakeObject("Floor", BuildBox({40, 1, 60}), {0, -0.5f, 24},
                                     {MakeMaterial("floor", {230 / 255.0f, 25 / 255.0f, 230 / 255.0f, 1})});
    floor->gameObject().SetActive(false);
    Frame();
    const int allCells = m_gl->frameStats().skyCells;
    std::vector<uint8_t> sky(static_cast<size_t>(WIDTH * HEIGHT * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, sky.data());
    // A black frame in between: a pixel nothing paints would keep it (colour is not cleared).
    s.skyTop = s.skyHorizon = {0, 0, 0};
    Frame();
    s.skyTop = {0.9f, 0.6f, 0.3f};
    s.skyHorizon = {0.8f, 0.8f, 0.2f};
    floor->gameObject().SetActive(true);
    Frame();
    EXPECT_LT(m_gl->frameStats().skyCells, allCells / 2) << "the floor covers most of the screen";
    EXPECT_GT(m_gl->frameStats().skyCells, 0);
    std::vector<uint8_t> px(sky.size());
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    int wrong = 0, onFloor = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        const Rgb c{px[i], px[i + 1], px[i + 2]};
        const bool isFloor = c.r == floorColour.r && c.g == floorColour.g && c.b == floorColour.b;
        onFloor += isFloor ? 1 : 0;
        if (!isFloor && (c.r != sky[i] || c.g != sky[i + 1] || c.b != sky[i + 2]) && ++wrong <= 5)
            ADD_FAILURE() << "pixel " << i / 4 << ": " << c << " is neither the floor nor the sky";
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(onFloor, WIDTH * HEIGHT / 2);

    floor->transform().SetEulerAngles({0, 30, 0}); // turned about the vertical: still level
    Frame();
    EXPECT_LT(m_gl->frameStats().skyCells, allCells);
    floor->transform().SetEulerAngles({3, 0, 0}); // tilted: not a floor
    Frame();
    EXPECT_EQ(m_gl->frameStats().skyCells, allCells);
}

// Items of one mesh and program are one instanced call, their colours per instance.
// Blended ones join only when the items they overtake do not overlap them on screen, and
// blended calls of small meshes in a row merge in their order, so blending stays back to
// front.
TEST_F(GLRenderTest, ItemsOfOneMeshAndProgramShareACallWhateverTheirColourAndBlendingKeepsItsOrder)
{
    PlainSky();
    RenderSettings::Current().ground = false;
    Camera* cam = MakeCamera();
    auto white = MakeMaterial("white", {1, 1, 1, 1}, Shading::Unlit);
    auto yellow = MakeMaterial("yellow", {1, 1, 0, 1}, Shading::Unlit);
    auto red = MakeMaterial("red", {1, 0, 0, 0.5f}, Shading::Unlit, true);
    auto green = MakeMaterial("green", {0, 1, 0, 0.5f}, Shading::Unlit, true);
    const MeshPtr box = BuildBox({0.3f, 0.3f, 0.3f});
    for (int i = 0; i < 4; ++i)
        MakeObject("Box" + std::to_string(i), box, {-1.2f + 0.8f * static_cast<float>(i), -1.2f, 0}, {i % 2 ? yellow : white});
    const MeshPtr pane = BuildQuad({0.6f, 0.6f});
    MakeObject("FarRed", pane, {-0.8f, 0.5f, 1.0f}, {red});
    MakeObject("Green", BuildQuad({0.6f, 0.6f}), {-0.8f, 0.5f, 0.5f}, {green}); // a mesh of its own
    MakeObject("NearRed", pane, {-0.8f, 0.5f, 0.2f}, {red}); // over the green one
    MakeObject("AsideRed", pane, {1.0f, 0.5f, 0.0f}, {red}); // overlaps neither
    Frame();

    const GLFrameStats& st = m_gl->frameStats();
    EXPECT_EQ(st.meshDraws, 8);
    // The boxes of both colours; the far and the aside red panes, the green and the near
    // red merged in that order; the sky.
    EXPECT_EQ(st.drawCalls, 1 + 1 + 1);
    for (int i = 0; i < 4; ++i) {
        const Rgb p = PixelAt(cam->WorldToScreenPoint({-1.2f + 0.8f * static_cast<float>(i), -1.2f, -0.15f}));
        EXPECT_GT(p.g, 240) << i;
        if (i % 2)
            EXPECT_LT(p.b, 15) << i; // each box in its own colour
        else
            EXPECT_GT(p.b, 240) << i;
    }
    // Near red over green over far red: red leads; drawn before the green it would not.
    const Rgb stack = PixelAt(cam->WorldToScreenPoint({-0.8f, 0.5f, 0.2f}));
    EXPECT_GT(stack.r, stack.g + 60) << stack;
    const Rgb aside = PixelAt(cam->WorldToScreenPoint({1.0f, 0.5f, 0.0f}));
    EXPECT_GT(aside.r, 120) << aside;
    EXPECT_LT(aside.g, 100) << aside;
}

// Flat programs without a highlight light each vertex: the faceted copy gives every
// corner its triangle's normal, shares a vertex only between triangles facing the same
// way, and keeps each index on the corner it drew.
TEST(GLMeshCacheTest, FacetingSplitsVerticesOnlyWhereTrianglesFaceApart)
{
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth sphere" : "box");
        const MeshPtr mesh = smooth ? BuildSphere(1.0f, 1) : BuildBox({1, 2, 3});
        GLMeshCache::Facets f;
        GLMeshCache::Facet(*mesh, f);
        ASSERT_EQ(f.indices.size(), mesh->indices().size());
        // A box's sides are quads of two coplanar triangles: its 24 corners stay shared;
        // every triangle of a smooth sphere faces its own way.
        EXPECT_EQ(f.source.size(), smooth ? mesh->indices().size() : 24u);
        for (size_t t = 0; t < f.indices.size(); t += 3) {
            const auto& p = mesh->positions();
            const auto& i = mesh->indices();
            const glm::vec3 face = glm::normalize(glm::cross(p[i[t + 1]] - p[i[t]], p[i[t + 2]] - p[i[t]]));
            for (size_t k = t; k < t + 3; ++k) {
                EXPECT_EQ(p[f.source[f.indices[k]]], p[i[k]]);
                EXPECT_GT(glm::dot(f.normals[f.indices[k]], face), 0.9999f);
            }
        }
    }
}

// Programs that take the facing from screen derivatives draw a welded copy: the same
// triangles over the same spots, with each spot shaded once.
TEST(GLMeshCacheTest, WeldingSharesTheSpotsOfAFacetedMesh)
{
    const MeshPtr cap = BuildCrownCap(); // faceted: three vertices a triangle
    ASSERT_EQ(cap->vertexCount(), cap->indices().size());
    GLMeshCache::Facets w;
    GLMeshCache::Weld(*cap, w);
    ASSERT_EQ(w.indices.size(), cap->indices().size());
    EXPECT_LT(w.source.size() * 4, cap->vertexCount()) << "every spot of a crown cap is a corner of several triangles";
    for (size_t k = 0; k < w.indices.size(); ++k)
        EXPECT_EQ(cap->positions()[w.source[w.indices[k]]], cap->positions()[cap->indices()[k]]);
}

} // namespace

// A lathe small on screen is drawn with a stand-in turned through fewer steps, whose
// silhouette falls less than half a pixel inside; near, it keeps all its steps.
TEST_F(GLRenderTest, LathesSmallOnScreenDrawWithFewerSteps)
{
    MakeCamera({0, 0.3f, -5});
    MeshDef def;
    def.shape = "lathe";
    def.profile = {{0.2f, 0}, {0.2f, 0.4f}, {0.08f, 0.6f}};
    std::string error;
    MeshPtr bottle = def.Build(error);
    ASSERT_TRUE(bottle) << error;
    ASSERT_EQ(bottle->coarser().size(), 2u);
    const int full = static_cast<int>(bottle->triangleCount());
    const int half = static_cast<int>(bottle->coarser()[0].mesh->triangleCount());
    ASSERT_LT(half, full);
    auto glass = MakeMaterial("glass", {0.8f, 0.9f, 1.0f, 0.4f}, Shading::Lit, true);
    MeshRenderer* r = MakeObject("Bottle", bottle, {0, 0, 0}, {glass});
    const struct { float distance; int triangles; } cases[] = {{5.0f, full}, {150.0f, half}};
    for (const auto& c : cases) {
        r->transform().SetPosition({0, 0, c.distance - 5.0f});
        Frame();
        EXPECT_EQ(m_gl->frameStats().triangles, c.triangles) << "at " << c.distance << " m";
    }
}
