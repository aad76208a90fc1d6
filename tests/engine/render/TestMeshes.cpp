#include "RenderTestSupport.h"

#include "engine/core/ObjectFile.h"
#include "engine/render/MeshBuilders.h"

#include <cmath>
#include <functional>

using namespace eng;
using namespace rendertest;
using ::testing::HasSubstr;

namespace {

// Divergence theorem over the triangles, wound so that cross(b - a, c - a) points out.
double SignedVolume(const Mesh& m, const glm::vec3& origin = {})
{
    // Each triangle forms a tetrahedron with the origin, whose signed volume is dot(a, cross(b,
    // c)) / 6. Summed over a closed surface, the parts outside the solid cancel. The sum is kept
    // in double because many small terms of both signs are added.
    double v = 0;
    const auto& p = m.positions();
    const auto& idx = m.indices();
    // Writing t + 2 < size, not t < size - 2, keeps the unsigned arithmetic from wrapping round
    // when the mesh has no indices.
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const glm::dvec3 a(p[idx[t]] - origin), b(p[idx[t + 1]] - origin), c(p[idx[t + 2]] - origin);
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

// Every triangle faces the way its corners' normals say.
int FacesAgainstNormals(const Mesh& m)
{
    int wrong = 0;
    const auto& p = m.positions();
    const auto& n = m.normals();
    const auto& idx = m.indices();
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        // The cross product is left unnormalised because only the sign of the dot product matters.
        // A degenerate triangle gives a zero vector and so counts as wrong too, since the test
        // below is <= 0.
        const glm::vec3 face = glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
        if (glm::dot(face, n[idx[t]] + n[idx[t + 1]] + n[idx[t + 2]]) <= 0.0f)
            ++wrong;
    }
    return wrong;
}

const float POLY16 = 8.0f * std::sin(2.0f * 3.14159265f / 16.0f); // area of a unit-radius 16-gon

// One row of the solids table. The volume range is narrow where the faceted shape has an exact
// formula and wide where only the smooth shape's volume is known.
struct Solid {
    const char* name;
    std::function<MeshPtr()> build;
    double minVolume, maxVolume;
    glm::vec3 boundsSize; // zero: not checked
};

TEST(Meshes, ClosedSolidsAreWoundOutwardWithTheirVolume)
{
    const float pi = 3.14159265f;
    // The 16-sided cylinder must hold 0.25 * 3.061 * 2, about 1.531, and the cone a third of base
    // times height, about 0.255. The plank's limits lie just under the full 2 * 0.2 * 0.5 = 0.2,
    // as its bevel removes a little. Spheres and torus have their corners on the smooth surface,
    // so that surface's volume is the upper limit. The lathe works out at about 0.198: a straight
    // body, a narrowing shoulder and a thin neck.
    const Solid solids[] = {
        {"box", [] { return BuildBox({1, 2, 3}); }, 5.9999, 6.0001, {1, 2, 3}},
        {"plank", [] { return BuildPlank({2, 0.2f, 0.5f}, 0.03f); }, 0.19, 0.2, {2, 0.2f, 0.5f}},
        {"cylinder", [] { return BuildCylinder(0.5f, 2, 16); }, 0.25 * POLY16 * 2 - 1e-4, 0.25 * POLY16 * 2 + 1e-4, {1, 2, 1}},
        {"flat cylinder", [] { return BuildCylinder(0.5f, 2, 16, true); }, 0.25 * POLY16 * 2 - 1e-4, 0.25 * POLY16 * 2 + 1e-4, {1, 2, 1}},
        {"cone", [] { return BuildCone(0.5f, 1, 16); }, 0.25 * POLY16 / 3 - 1e-4, 0.25 * POLY16 / 3 + 1e-4, {1, 1, 1}},
        {"sphere", [] { return BuildSphere(1, 2); }, 0.95 * 4 / 3 * pi, 4.0 / 3 * pi, {}},
        {"flat sphere", [] { return BuildSphere(1, 0, true); }, 0.55 * 4 / 3 * pi, 4.0 / 3 * pi, {}},
        {"torus", [] { return BuildTorus(1, 0.25f, 24, 8); }, 0.85 * 2 * pi * pi * 0.0625, 2 * pi * pi * 0.0625, {}},
        {"crown cap", [] { return BuildCrownCap(); }, 0.8 * pi * 0.0049 * 0.035, 1.4 * pi * 0.0049 * 0.035, {}},
        {"screw cap", [] { return BuildScrewCap(); }, 0.8 * pi * 0.0049 * 0.07, 1.2 * pi * 0.0049 * 0.07, {}},
        {"lathe", [] { return BuildLathe({{0.3f, 0}, {0.3f, 0.6f}, {0.1f, 0.8f}, {0.1f, 1}}, 16, true); }, 0.15, 0.35, {0.6f, 1, 0.6f}},
    };
    for (const Solid& s : solids) {
        SCOPED_TRACE(s.name);
        const MeshPtr m = s.build();
        ASSERT_GT(m->triangleCount(), 0u);
        EXPECT_TRUE(Mesh::Check(m->data()).empty());
        EXPECT_EQ(FacesAgainstNormals(*m), 0);
        // The sign matters as much as the size: a solid wound inside out gives a negative volume
        // and fails the lower limit.
        const double v = SignedVolume(*m);
        EXPECT_GE(v, s.minVolume);
        EXPECT_LE(v, s.maxVolume);
        // A closed surface encloses the same volume from any origin; a hole would not.
        EXPECT_NEAR(SignedVolume(*m, {3, -2, 5}), v, 1e-6 + std::fabs(v) * 1e-4);
        if (s.boundsSize != glm::vec3(0.0f)) {
            EXPECT_TRUE(Near(m->bounds().size(), s.boundsSize, 1e-4f));
        }
    }
}

TEST(Meshes, OpenShapesFaceTheirDocumentedSide)
{
    const MeshPtr quad = BuildQuad({2, 1});
    EXPECT_EQ(quad->triangleCount(), 2u);
    EXPECT_EQ(FacesAgainstNormals(*quad), 0);
    EXPECT_TRUE(Near(quad->normals()[0], {0, 0, -1})) << "towards a camera looking along +z";
    EXPECT_TRUE(Near(quad->bounds().size(), {2, 1, 0}));
    // An inner radius of 0 must give a full disc that passes the same checks as the ring. With 24
    // segments, a multiple of four, the rim reaches both axes, so the bounds are exactly twice the
    // outer radius.
    for (const MeshPtr& ring : {BuildRing(0.4f, 0.5f, 24), BuildRing(0, 0.5f, 24)}) {
        EXPECT_EQ(FacesAgainstNormals(*ring), 0);
        for (const glm::vec3& n : ring->normals())
            EXPECT_TRUE(Near(n, {0, 1, 0}));
        EXPECT_TRUE(Near(ring->bounds().size(), {1, 0, 1}));
    }
    // An uncapped lathe is a tube: no discs.
    const MeshPtr tube = BuildLathe({{0.5f, 0}, {0.5f, 1}}, 12, false);
    // One profile step round 12 segments makes 12 rectangles of two triangles each, so 24. End
    // discs would add to that.
    EXPECT_EQ(tube->triangleCount(), 24u);
    EXPECT_EQ(FacesAgainstNormals(*tube), 0);
}

TEST(Meshes, LatheBoundsFollowTheProfile)
{
    // Each profile point is (radius, height), listed from the bottom up. The widest radius, 0.16,
    // sets the x and z bounds, and the last height, 1, sets the top.
    const std::vector<glm::vec2> profile = {{0.14f, 0}, {0.16f, 0.04f}, {0.16f, 0.5f}, {0.09f, 0.72f}, {0.058f, 0.84f}, {0.06f, 1}};
    // With a multiple of four segments the widest ring reaches the x and z axes.
    MeshPtr m = BuildLathe(profile, 16, true);
    EXPECT_TRUE(Near(m->bounds().min(), {-0.16f, 0, -0.16f}, 1e-5f));
    EXPECT_TRUE(Near(m->bounds().max(), {0.16f, 1, 0.16f}, 1e-5f));
    // Otherwise the polygon stays within the radius and near it.
    m = BuildLathe(profile, 14, true);
    // A quarter turn is 3.5 steps of a 14-sided ring, so the corner nearest an axis can be half a
    // step away from it. It then reaches 0.16 * cos(pi / 14), about 0.156, which is the lower
    // limit for z.
    EXPECT_LE(m->bounds().max().x, 0.16f + 1e-6f);
    EXPECT_GE(m->bounds().extents().z, 0.16f * std::cos(3.14159265f / 14) - 1e-6f);
    EXPECT_NEAR(m->bounds().size().y, 1.0f, 1e-6f);
    // Smooth side normals are horizontal on the straight body of the bottle.
    for (size_t i = 0; i < m->vertexCount(); ++i)
        if (m->positions()[i].y > 0.1f && m->positions()[i].y < 0.45f) {
            EXPECT_NEAR(m->normals()[i].y, 0.0f, 1e-5f);
        }
}

TEST(Meshes, FlatShadingUnsharesVerticesWithFaceNormals)
{
    MeshPtr m = BuildSphere(1, 1);
    // MakeFlat changes the mesh in place, so bounds, triangle count and version have to be read
    // before the call.
    const Bounds before = m->bounds();
    const size_t triangles = m->triangleCount();
    const uint32_t version = m->version();
    m->MakeFlat();
    EXPECT_EQ(m->vertexCount(), triangles * 3);
    EXPECT_EQ(m->triangleCount(), triangles);
    EXPECT_NE(m->version(), version);
    EXPECT_EQ(m->bounds(), before);
    const auto& p = m->positions();
    // The loop walks positions without the index array. That works because each flat triangle owns
    // three consecutive vertices, as the vertex count above requires.
    for (size_t t = 0; t < p.size(); t += 3) {
        const glm::vec3 face = glm::normalize(glm::cross(p[t + 1] - p[t], p[t + 2] - p[t]));
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(Near(m->normals()[t + k], face));
    }
}

TEST(Meshes, MalformedDataIsRefusedAndTheOldArraysKept)
{
    Mesh m("m");
    MeshData good;
    good.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    good.indices = {0, 2, 1};
    // SetData returns an empty string on success and the reason on refusal. The assert matters
    // because the later checks compare against this stored triangle.
    ASSERT_EQ(m.SetData(good), "");
    EXPECT_TRUE(Near(m.bounds().max(), {1, 1, 0}));
    struct Case { std::function<void(MeshData&)> spoil; const char* says; };
    // Each entry spoils one thing in a triangle of three positions and three indices: an index of
    // 3 where 2 is the highest, a count that leaves a partial triangle, one normal for three
    // positions, and a sub-mesh of six indices where three exist.
    const Case cases[] = {
        {[](MeshData& d) { d.indices = {0, 1, 3}; }, "past the 3 positions"},
        {[](MeshData& d) { d.indices = {0, 1}; }, "not a multiple of 3"},
        {[](MeshData& d) { d.normals = {{0, 0, 1}}; }, "normals"},
        {[](MeshData& d) { d.subMeshes = {{0, 6}}; }, "sub-mesh 0"},
    };
    for (const Case& c : cases) {
        MeshData bad = good;
        c.spoil(bad);
        EXPECT_THAT(m.SetData(bad), HasSubstr(c.says));
        // The mesh must still hold the good indices after a refusal, so the data has to be checked
        // before anything is stored.
        EXPECT_EQ(m.indices(), good.indices);
    }
}

TEST(Meshes, SpecChecksNameTheField)
{
    struct Case { std::function<void(MeshDef&)> set; const char* says; };
    // Each entry sets just enough fields to break one rule; the others keep MeshDef's defaults.
    // Some rules look at a field alone, such as segments below the 3 a polygon needs. The all-zero
    // lathe instead fails on the profile as a whole, since each of its points is acceptable but
    // together they enclose nothing.
    const Case cases[] = {
        {[](MeshDef& s) { s.shape = "teapot"; }, "\"shape\" \"teapot\" is unknown"},
        {[](MeshDef& s) { s.shape = ""; }, "\"shape\" is missing"},
        {[](MeshDef& s) { s.shape = "box"; s.size = {1, 0, 1}; }, "\"size\" must be a number above 0"},
        {[](MeshDef& s) { s.shape = "lathe"; s.profile = {{0.2f, 0}}; }, "at least 2"},
        {[](MeshDef& s) { s.shape = "lathe"; s.profile = {{0.2f, 0}, {-0.1f, 1}}; }, "\"profile\"[1]"},
        {[](MeshDef& s) { s.shape = "lathe"; s.profile = {{0, 0}, {0, 1}}; }, "every radius is 0"},
        {[](MeshDef& s) { s.shape = "cylinder"; s.segments = 2; }, "\"segments\" must be from 3 to 256"},
        {[](MeshDef& s) { s.shape = "ring"; s.innerRadius = 0.5f; }, "\"innerRadius\""},
        {[](MeshDef& s) { s.shape = "sphere"; s.subdivisions = 9; }, "\"subdivisions\""},
        {[](MeshDef& s) { s.shape = "crown_cap"; s.ridgeDepth = 0.4f; }, "\"ridgeDepth\""},
    };
    for (const Case& c : cases) {
        MeshDef def;
        c.set(def);
        std::string error;
        EXPECT_EQ(def.Build(error), nullptr);
        EXPECT_THAT(error, HasSubstr(c.says));
    }
    MeshDef a, b;
    a.shape = b.shape = "box";
    // Equal keys mean the same mesh can be shared, so a key covers only the fields its shape
    // reads. Radius must not split two identical boxes, while size, which does change a box, must
    // produce a different key.
    b.radius = 9; // not read by a box
    EXPECT_EQ(a.Key(), b.Key());
    b.size.x = 2;
    EXPECT_NE(a.Key(), b.Key());
}

TEST_F(RenderTest, MeshFiltersShareMeshesByAssetAndShape)
{
    WriteAsset("meshes/jar.json", "// a jar\n{\"shape\": \"lathe\", \"segments\": 12, \"profile\": [[0.2, 0], [0.2, 0.5], [0.1, 0.6]]}");
    WriteAsset("Templates/Jar.json", R"({"name": "Jar", "components": [{"type": "MeshFilter", "mesh": "jar"},
        {"type": "MeshRenderer"}], "children": [{"name": "Lid", "components": [
        {"type": "MeshFilter", "shape": "cylinder", "radius": 0.11, "height": 0.04, "segments": 12}]}]})");
    GameObject* tpl = LoadTemplate("Templates/Jar");
    ASSERT_NE(tpl, nullptr);
    GameObject* a = Instantiate(*tpl);
    GameObject* b = Instantiate(*tpl);
    // Both instances must hold the same pointer, not two equal meshes, as the asset is built once
    // and shared by name.
    const MeshPtr& jar = a->GetComponent<MeshFilter>()->sharedMesh();
    ASSERT_NE(jar, nullptr);
    EXPECT_EQ(jar->name(), "jar");
    EXPECT_EQ(jar, b->GetComponent<MeshFilter>()->sharedMesh());
    // The renderer takes its bounds from the mesh of the MeshFilter beside it. Twelve segments is
    // a multiple of four, so the widest radius, 0.2, is reached exactly on x and z.
    EXPECT_TRUE(Near(a->GetComponent<MeshRenderer>()->localBounds().max(), {0.2f, 0.6f, 0.2f}, 1e-5f));
    const MeshPtr& lid = a->transform().Find("Lid")->gameObject().GetComponent<MeshFilter>()->sharedMesh();
    // The lids have no asset name, so they can only be shared because their inline shapes are
    // equal.
    EXPECT_EQ(lid, b->transform().Find("Lid")->gameObject().GetComponent<MeshFilter>()->sharedMesh());
    EXPECT_TRUE(Near(lid->bounds().size(), {0.22f, 0.04f, 0.22f}, 1e-5f));
    EXPECT_TRUE(m_errors.empty());

    // A mesh made in code survives copying the object.
    MeshPtr custom = BuildTorus(0.3f, 0.05f, 12, 6);
    // The filter was loaded with the jar asset. A copy that went back to that name would get the
    // jar, so the assigned pointer itself has to travel with the object.
    a->GetComponent<MeshFilter>()->SetSharedMesh(custom);
    GameObject* c = Instantiate(*a);
    EXPECT_EQ(c->GetComponent<MeshFilter>()->sharedMesh(), custom);
}

TEST_F(RenderTest, BrokenMeshDataIsReportedOnceWithFileAndField)
{
    struct Case { const char* file; const char* text; const char* says; };
    const Case cases[] = {
        {"meshes/a.json", R"({"shape": "lathe", "profile": [[0.1, 0], [0.1]]})", "\"profile\"[1]: expected an array of 2 numbers"},
        {"meshes/b.json", R"({"shape": "box", "colour": "#fff"})", "unknown field \"colour\""},
        {"meshes/c.json", R"({"shape": "box", "segments": 2.5})", "\"segments\": expected a whole number"},
        {"meshes/d.json", R"({"shape": "box", )", "not valid JSON"},
        {"meshes/e.json", R"({"shape": "cone", "radius": -1})", "\"radius\" must be a number above 0"},
        // Damaged copies: numbers out of range, nesting, a cut.
        {"meshes/f.json", R"({"shape": "cone", "radius": 1e400})", "line 1, column 33: a number out of range"},
        {"meshes/g.json", R"({"shape": "cone", "radius": 1e39})", "a number out of range"},
        {"meshes/h.json", R"({"shape": "box", "segments": 4294967297})", "\"segments\": expected a whole number"},
        {"meshes/i.json", R"({"shape": "cylinder", "segments": 2000000000})", "\"segments\""},
        {"meshes/j.json", R"({"shape": "lathe", "profile": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}}})", "nested deeper than 128 levels"},
        {"meshes/k.json", R"({"shape": "lathe", "profile": [[0.1, 0], [0.2)", "unexpected end of input"},
    };
    for (const Case& c : cases)
        WriteAsset(c.file, c.text);
    for (const Case& c : cases) {
        const std::string name = std::filesystem::path(c.file).stem().string();
        m_errors.clear();
        EXPECT_EQ(MeshLibrary::Get(name), MeshLibrary::Missing());
        EXPECT_EQ(MeshLibrary::Get(name), MeshLibrary::Missing());
        ASSERT_EQ(m_errors.size(), 1u) << "reported once";
        EXPECT_THAT(m_errors[0], HasSubstr(c.file));
        EXPECT_THAT(m_errors[0], HasSubstr(c.says));
    }
    m_errors.clear();
    EXPECT_EQ(MeshLibrary::Get("nothing"), MeshLibrary::Missing());
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_THAT(m_errors[0], HasSubstr("meshes/nothing.json"));
    // The stand-in is a visible unit box.
    EXPECT_TRUE(Near(MeshLibrary::Missing()->bounds().size(), {1, 1, 1}));
}

TEST_F(RenderTest, MeshFilterWithAssetAndShapeIsAnAuthoringError)
{
    WriteAsset("meshes/jar.json", R"({"shape": "sphere", "radius": 0.3})");
    WriteAsset("Templates/Both.json", R"({"name": "Both", "components": [
        {"type": "MeshFilter", "mesh": "jar", "shape": "box"}]})");
    GameObject* tpl = LoadTemplate("Templates/Both");
    ASSERT_NE(tpl, nullptr);
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_THAT(m_errors[0], HasSubstr("Both, MeshFilter: both \"mesh\""));
    // The conflict is reported but does not stop the template from loading: the named asset wins
    // and the inline box is dropped.
    EXPECT_EQ(tpl->GetComponent<MeshFilter>()->sharedMesh()->name(), "jar");
    // Broken inline shapes name the object.
    m_errors.clear();
    WriteAsset("Templates/Bad.json", R"({"name": "Bad", "components": [{"type": "MeshFilter", "shape": "cone", "height": 0}]})");
    GameObject* bad = LoadTemplate("Templates/Bad");
    ASSERT_NE(bad, nullptr);
    // The object still gets a mesh, so the mistake shows up on screen. An inline shape has no file
    // of its own, so the message gives the object and component instead.
    EXPECT_EQ(bad->GetComponent<MeshFilter>()->sharedMesh(), MeshLibrary::Missing());
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_THAT(m_errors[0], HasSubstr("Bad, MeshFilter: mesh shape: \"height\""));
}

TEST_F(RenderTest, ShippedMeshesBuildAndBottlesMatchTheirProfiles)
{
    UseShippedAssets();
    const std::vector<std::string> names = MeshLibrary::ListNames();
    for (const char* bottle : {"bottle_classic", "bottle_squat", "bottle_slim", "bottle_flask"})
        EXPECT_THAT(names, ::testing::Contains(bottle));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string error;
        const MeshPtr m = MeshLibrary::Load(name, error);
        ASSERT_NE(m, nullptr) << error;
        EXPECT_EQ(FacesAgainstNormals(*m), 0);
        EXPECT_GT(m->triangleCount(), 20u);
        EXPECT_LT(m->triangleCount(), 3000u) << "low-poly";
        // The definition is parsed a second time because the built mesh is to be compared with the
        // profile it came from.
        const auto text = ReadFile(*Resources::Resolve("meshes/" + name, {".json"}));
        MeshDef def;
        ASSERT_TRUE(MeshLibrary::ParseDef(*text, name, def, error)) << error;
        // From here on the checks apply to lathes only, since they rely on a profile of radii and
        // heights.
        if (def.shape != "lathe")
            continue;
        EXPECT_EQ(def.segments % 4, 0) << "bottles keep their widest ring on the axes";
        EXPECT_TRUE(def.capped) << "bottles are closed solids";
        // hMin and hMax start far outside real heights so that the first profile point replaces
        // both; rMax can start at 0 because radii are not negative.
        float rMax = 0, hMin = 1e9f, hMax = -1e9f;
        for (const glm::vec2& p : def.profile) {
            rMax = std::max(rMax, p.x);
            hMin = std::min(hMin, p.y);
            hMax = std::max(hMax, p.y);
        }
        // The segment check above makes exact bounds possible. With a multiple of four, the widest
        // ring touches both horizontal axes on either side, so the box spans -rMax to rMax.
        EXPECT_TRUE(Near(m->bounds().min(), {-rMax, hMin, -rMax}, 1e-5f));
        EXPECT_TRUE(Near(m->bounds().max(), {rMax, hMax, rMax}, 1e-5f));
        EXPECT_EQ(hMin, 0.0f) << "bottles stand on y = 0";
        const double v = SignedVolume(*m);
        EXPECT_NEAR(SignedVolume(*m, {1, 1, 1}), v, 1e-6) << "closed";
        EXPECT_GT(v, 0.0);
    }
}

} // namespace

TEST(Meshes, LathesCarryCoarserStandInsUntilTheirArraysChange)
{
    MeshDef def;
    def.shape = "lathe";
    def.segments = 16;
    def.profile = {{0.2f, 0}, {0.2f, 0.5f}};
    std::string error;
    MeshPtr mesh = def.Build(error);
    ASSERT_TRUE(mesh) << error;
    const std::vector<Mesh::Detail>& coarser = mesh->coarser();
    ASSERT_EQ(coarser.size(), 2u);
    // Coarsest first: 8 and 12 steps, each shown only while its shortfall stays under half a pixel.
    EXPECT_LT(coarser[0].mesh->vertexCount(), coarser[1].mesh->vertexCount());
    EXPECT_LT(coarser[1].mesh->vertexCount(), mesh->vertexCount());
    EXPECT_NEAR(coarser[0].mostPixels, 0.5f / (1.0f - std::cos(3.14159265f / 8.0f)), 1e-3f);
    EXPECT_NEAR(coarser[1].mostPixels, 0.5f / (1.0f - std::cos(3.14159265f / 12.0f)), 1e-3f);
    def.segments = 6;
    EXPECT_TRUE(def.Build(error)->coarser().empty()) << "no stand-in under 6 steps";
    MeshData data = mesh->data();
    ASSERT_EQ(mesh->SetData(std::move(data)), "");
    EXPECT_TRUE(mesh->coarser().empty()) << "stand-ins of old arrays lapse";
}
