/*
 * Runs the blob shadow collector on hand-made draw items, without a window or a rendered frame.
 * Each test places meshes through Add, adjusts the settings and then calls Collect, which hands
 * everything gathered so far to the collector and returns the resulting blobs. Items point at
 * meshes and materials that the fixture owns, so both outlive every collection. The tests cover
 * merging, receivers, fading with height and the slide away from the light.
 */
#include "engine/render/Material.h"
#include "engine/render/MeshBuilders.h"
#include "engine/render/gl/BlobShadows.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace eng;

namespace {

class BlobShadowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_settings.lightDirection = {0, -1, 0}; // straight down: blobs sit right below
        m_opaque = std::make_shared<Material>("opaque");
        m_glass = std::make_shared<Material>("glass");
        m_glass->SetTransparency(Transparency::Transparent);
        m_glass->SetColour({1, 1, 1, 0.4f});
    }
    // The item holds only a raw mesh pointer, so m_meshes keeps the mesh alive for it. The
    // returned reference points into m_items and is valid only until the next Add, which may
    // reallocate the vector.
    DrawItem& Add(const MeshPtr& mesh, const glm::mat4& world, bool transparent = false, bool casts = true)
    {
        m_meshes.push_back(mesh);
        DrawItem item;
        item.mesh = mesh.get();
        item.material = transparent ? m_glass.get() : m_opaque.get();
        item.world = world;
        item.castShadows = casts;
        m_items.push_back(item);
        return m_items.back();
    }
    static glm::mat4 At(const glm::vec3& p) { return glm::translate(glm::mat4(1.0f), p); }
    // A bottle as the templates build it: glass body, a label around it, a cap on top.
    void AddBottle(const glm::mat4& base)
    {
        // The body is centred half its height up, so it stands on the base from 0 to 1. The
        // label's radius of 0.163 puts it just outside the glass at 0.16, and the cap reaches 0.99
        // + 0.0175 = 1.0075, slightly above the body.
        Add(BuildCylinder(0.16f, 1.0f, 16), base * At({0, 0.5f, 0}), true);
        Add(BuildCylinder(0.163f, 0.2f, 16), base * At({0, 0.3f, 0}));
        Add(BuildCylinder(0.07f, 0.035f, 16), base * At({0, 0.99f, 0}));
    }
    std::vector<BlobShadow> Collect()
    {
        std::vector<BlobShadow> out;
        m_blobs.Collect(m_items, m_settings, out);
        return out;
    }

    RenderSettings m_settings;
    MaterialPtr m_opaque, m_glass;
    std::vector<MeshPtr> m_meshes;
    std::vector<DrawItem> m_items;
    BlobShadows m_blobs;
};

TEST_F(BlobShadowsTest, ABottleOnAPlankShadowsThePlankAndThePlankTheGround)
{
    // The plank is 0.12 thick around y = 0.86, so its top lies at 0.92, exactly where the bottle's
    // base is placed.
    Add(BuildPlank({3.2f, 0.12f, 0.6f}, 0.03f), At({0, 0.86f, 1.2f}));
    AddBottle(At({0.6f, 0.92f, 1.2f}));
    const auto blobs = Collect();
    ASSERT_EQ(blobs.size(), 2u) << "label and cap merge into their bottle's blob";
    const BlobShadow& plank = blobs[0];
    EXPECT_TRUE(plank.onGround);
    EXPECT_FLOAT_EQ(plank.centre.y, 0.0f);
    // The plank's sides have a ratio of 3.2 / 0.6, about 5.3; asking for 4 leaves room for the
    // blob's soft spread.
    EXPECT_GT(plank.majorRadius, 4.0f * plank.minorRadius) << "a long blob under a long plank";
    const BlobShadow& bottle = blobs[1];
    EXPECT_FALSE(bottle.onGround);
    EXPECT_NEAR(bottle.centre.y, 0.92f, 1e-4f);
    EXPECT_NEAR(bottle.centre.x, 0.6f, 1e-4f);
    // The clip rectangle's second component is world z: the plank is 0.6 deep around 1.2, which
    // gives 0.9 to 1.5.
    EXPECT_NEAR(bottle.clipMin.y, 0.9f, 1e-4f); // clipped to the plank's top
    EXPECT_NEAR(bottle.clipMax.y, 1.5f, 1e-4f);
    EXPECT_NEAR(bottle.majorRadius, bottle.minorRadius, 1e-3f);
    EXPECT_GT(bottle.majorRadius, 0.163f);
    EXPECT_LT(bottle.majorRadius, 0.35f);
    EXPECT_NEAR(bottle.strength, m_settings.shadowStrength, 1e-4f) << "the opaque label's strength wins";
}

TEST_F(BlobShadowsTest, AFallenBottleCastsALongBlobAlongItsAxis)
{
    // Lying along x: its height axis now runs along the ground.
    const glm::mat4 lying = At({0, 0.16f, 0}) * glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
    // Lifted by its own radius of 0.16, the turned cylinder just touches the ground.
    Add(BuildCylinder(0.16f, 1.0f, 16), lying);
    const auto blobs = Collect();
    ASSERT_EQ(blobs.size(), 1u);
    EXPECT_GT(blobs[0].majorRadius, 2.0f * blobs[0].minorRadius);
    EXPECT_NEAR(blobs[0].l21, 0.0f, 1e-4f); // axis-aligned ellipse, long along x
    EXPECT_GT(blobs[0].l11, blobs[0].l22 * 2.0f);
}

TEST_F(BlobShadowsTest, HeightFadesAndEndsTheBlob)
{
    m_settings.shadowMaxHeight = 4.0f;
    Add(BuildBox({1, 1, 1}), At({0, 0.5f, 0}));   // resting
    Add(BuildBox({1, 1, 1}), At({5, 2.5f, 0}));   // 2 up
    Add(BuildBox({1, 1, 1}), At({10, 6.0f, 0}));  // 5.5 up: above the limit
    Add(BuildBox({1, 1, 1}), At({15, -3.0f, 0})); // under the ground
    Add(BuildBox({1, 1, 1}), At({20, 0.5f, 0}), false, false); // casts none
    auto blobs = Collect();
    ASSERT_EQ(blobs.size(), 2u);
    std::sort(blobs.begin(), blobs.end(), [](const BlobShadow& a, const BlobShadow& b) { return a.centre.x < b.centre.x; });
    EXPECT_NEAR(blobs[0].strength, m_settings.shadowStrength, 1e-4f);
    // This box hangs at 2 of the 4 units allowed. A linear fade would leave exactly half the
    // strength, so the strict bound asks for a steeper one.
    EXPECT_LT(blobs[1].strength, blobs[0].strength * 0.5f);
    EXPECT_GT(blobs[1].majorRadius, blobs[0].majorRadius) << "higher casters spread wider";

    m_settings.shadows = false;
    EXPECT_TRUE(Collect().empty());
}

TEST_F(BlobShadowsTest, BlobsSlideAwayFromTheLightButStayUnderTheirCaster)
{
    m_settings.lightDirection = {1, -1, 0};
    m_settings.shadowOffset = 0.5f;
    Add(BuildBox({0.5f, 0.5f, 0.5f}), At({0, 0.25f, 0}));
    Add(BuildBox({0.5f, 4.0f, 0.5f}), At({5, 2.0f, 0})); // a tall post would throw it far
    auto blobs = Collect();
    ASSERT_EQ(blobs.size(), 2u);
    std::sort(blobs.begin(), blobs.end(), [](const BlobShadow& a, const BlobShadow& b) { return a.centre.x < b.centre.x; });
    EXPECT_NEAR(blobs[0].centre.x, 0.125f, 1e-4f); // half of the centre's 0.25 slide
    EXPECT_NEAR(blobs[0].centre.z, 0.0f, 1e-5f);
    // The post's centre is 2 up, so the same rule would slide its blob by 2 * 0.5 = 1. The slide
    // stops at the blob's minor radius instead.
    EXPECT_NEAR(blobs[1].centre.x, 5.0f + blobs[1].minorRadius, 1e-4f);
}

} // namespace
