/*
 * Spawns the shipped object templates by name and checks how they are wired and how they behave
 * once physics frames run. A bottle goes through SetUp, OnGameStart and ActiveCap, in that order,
 * before a test lets it stand or kicks it. Heavy objects, obstacles and the bridge are driven
 * through their own calls, and Frames then steps the simulation between the action and the
 * measurement. Tests that loop over several bottles in one scene space them along x or destroy
 * them between rounds, so that one does not disturb the next.
 */
#include "ObjectsTestSupport.h"

#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "gameplay/objects/TqBottleBridge.h"
#include "gameplay/objects/TqBottleSkin.h"
#include "gameplay/objects/TqHeavyObj.h"
#include "gameplay/objects/TqObstacle.h"
#include "gameplay/objects/TqSpecialObj.h"

#include <filesystem>
#include <set>

namespace {

using eng::RigidbodyConstraints;
using objtest::ObjectsTest;

// Each entry is both the template name given to Spawn and the label in failure messages.
// BottlesStandWithTheirCapsOn fills its lists in this order, so one index serves all of them.
const char* const BOTTLES[] = {"BottleClassic", "BottleSlim", "BottleSquat", "BottleFlask"};

class TemplateTest : public ObjectsTest {
protected:
    // A failed spawn comes back as null, so a test can assert on the result and name the template.
    TqBottle* SpawnBottle(const std::string& name, float x = 0.0f)
    {
        eng::GameObject* go = Spawn(name, glm::vec3(x, 0.0f, 0.0f));
        return go ? go->GetComponent<TqBottle>() : nullptr;
    }
    // Angle in degrees between the body's up axis and world up: the dot product of two unit
    // vectors is the cosine, so 1 gives 0 degrees and 0 gives 90. Rounding can push the dot
    // product just past 1, where acos returns NaN and comparisons fail, hence the clamp. The
    // direction of the lean is lost.
    static float Tilt(const TqBottle* b)
    {
        return glm::degrees(std::acos(glm::clamp(glm::dot(b->m_bodyRgBody->transform().up(), glm::vec3(0, 1, 0)), -1.0f, 1.0f)));
    }
    // Collects names, not pointers, so repeats collapse and sets from separate renderers can be
    // merged. Inactive children have to be included, because only one skin is shown at a time and
    // a hidden one would otherwise give an empty set.
    static std::set<std::string> MaterialsBelow(const eng::GameObject& go)
    {
        std::set<std::string> out;
        for (eng::MeshRenderer* r : go.GetComponentsInChildren<eng::MeshRenderer>(true))
            for (const auto& m : r->sharedMaterials())
                out.insert(m ? m->name() : "none");
        return out;
    }
};

TEST_F(TemplateTest, EveryObjectTemplateLoadsAndInstantiates)
{
    const std::filesystem::path dir = std::filesystem::path(VANTREL_SOURCE_DIR) / "assets/Templates/Objects";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json")
            continue;
        const std::string name = entry.path().stem().string();
        // Clearing the log here ties the messages read below to this one template.
        m_log.clear();
        eng::GameObject* go = Spawn(name);
        ASSERT_NE(go, nullptr) << name << ": " << (m_log.empty() ? "" : m_log.front());
        for (const std::string& line : m_log)
            ADD_FAILURE() << name << ": " << line;
        Frames(1);
        ++count;
    }
    // Without a minimum count, a folder with no templates in it would pass the loop untested.
    EXPECT_GE(count, 15);
    EXPECT_FALSE(Logged("missing")) << "every mesh and material is found";
}

TEST_F(TemplateTest, BottlesCarryTwelveDistinctSkinsAndKickableCaps)
{
    const int bottleLayer = eng::Layers::NameToLayer("Bottle");
    for (const char* name : BOTTLES) {
        TqBottle* b = SpawnBottle(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_TRUE(b->IsBottle());
        ASSERT_TRUE(b->m_capRgBody && b->m_bodyRgBody && b->m_aimTarget && b->m_renderer && b->m_playerPosMarker) << name;
        EXPECT_EQ(b->m_bodyRgBody->gameObject().tag(), "BottleBody") << name;
        EXPECT_EQ(b->m_capRgBody->gameObject().tag(), "BottleCap") << name;
        // Hanging below the cap, the aim point moves along with it.
        EXPECT_TRUE(b->m_aimTarget->IsChildOf(&b->m_capRgBody->transform())) << name;
        EXPECT_FALSE(b->m_impactSound.empty());
        EXPECT_FALSE(b->m_correctSound.empty());
        EXPECT_GE(b->m_fakeForceRange.y, 1.0f);

        // A trigger tagged for the striking limb sits on the cap.
        bool target = false;
        // One matching collider is enough; the others on the cap may be solid or carry another
        // tag.
        for (eng::Collider* c : b->m_capRgBody->gameObject().GetComponentsInChildren<eng::Collider>(true))
            target |= c->isTrigger() && c->gameObject().tag() == "PlayerTarget";
        EXPECT_TRUE(target) << name;
        for (eng::Collider* c : b->gameObject().GetComponentsInChildren<eng::Collider>(true))
            EXPECT_EQ(c->gameObject().layer(), bottleLayer) << name << " " << c->gameObject().name();

        ASSERT_EQ(b->m_skins.size(), 2u) << name << ": the glass and the cap";
        // looks[i] merges the material names of the glass and the cap for skin i. Two skins may
        // therefore share the material of one part, as long as the merged sets differ.
        std::vector<std::set<std::string>> looks(12);
        for (const auto& skin : b->m_skins) {
            ASSERT_EQ(skin->m_skins.size(), 12u) << name;
            for (size_t i = 0; i < 12; ++i) {
                ASSERT_TRUE(skin->m_skins[i]) << name << " " << i;
                // A freshly loaded bottle shows skin 0 and hides the other eleven.
                EXPECT_EQ(skin->m_skins[i]->activeSelf(), i == 0) << name << " " << i;
                for (const std::string& m : MaterialsBelow(*skin->m_skins[i]))
                    looks[i].insert(m);
            }
        }
        // Starting j at i + 1 compares each pair once: 12 * 11 / 2 = 66 pairs per bottle.
        for (size_t i = 0; i < 12; ++i)
            for (size_t j = i + 1; j < 12; ++j)
                EXPECT_NE(looks[i], looks[j]) << name << ": skins " << i << " and " << j << " look alike";
        eng::DestroyImmediate(&b->gameObject());
    }
}

TEST_F(TemplateTest, BottlesTakeTheSelectedSkin)
{
    // The choice is stored before the bottle exists, so SetUp has to read it and switch both the
    // glass and the cap to index 5.
    UserData::SetCurrentBottle(5);
    TqBottle* b = SpawnBottle("BottleClassic");
    ASSERT_NE(b, nullptr);
    b->SetUp();
    for (const auto& skin : b->m_skins)
        for (size_t i = 0; i < 12; ++i)
            EXPECT_EQ(skin->m_skins[i]->activeSelf(), i == 5) << i;
    // SetUp is not called again: a bottle already standing has to pick up a new choice within one
    // frame.
    UserData::SetCurrentBottle(11);
    Frames(1);
    for (const auto& skin : b->m_skins)
        EXPECT_TRUE(skin->m_skins[11]->activeSelf());
}

TEST_F(TemplateTest, BottlesStandWithTheirCapsOn)
{
    MakeGround();
    std::vector<TqBottle*> bottles;
    // Four bottles one unit apart, at -1.5, -0.5, 0.5 and 1.5, centred on the origin.
    float x = -1.5f;
    for (const char* name : BOTTLES) {
        bottles.push_back(SpawnBottle(name, x));
        ASSERT_NE(bottles.back(), nullptr) << name;
        x += 1.0f;
    }
    // The bottle shapes differ in height, so each cap is compared with its own starting height,
    // taken before any frame runs.
    std::vector<float> capY;
    for (TqBottle* b : bottles) {
        b->SetUp();
        b->OnGameStart();
        b->ActiveCap();
        capY.push_back(b->m_capRgBody->position().y);
    }
    // Three seconds at 60 frames a second, long enough for a slow lean or a sliding cap to show.
    Frames(180);
    for (size_t i = 0; i < bottles.size(); ++i) {
        TqBottle* b = bottles[i];
        EXPECT_LT(Tilt(b), 1.0f) << BOTTLES[i];
        EXPECT_NEAR(b->m_bodyRgBody->position().y, 0.0f, 0.02f) << BOTTLES[i];
        EXPECT_NEAR(b->m_capRgBody->position().y, capY[i], 0.02f) << BOTTLES[i] << ": the cap stays on";
        // Only x and z count here, since the cap sits above the body by design. Its height is
        // checked just before.
        EXPECT_LT(glm::length(glm::vec2(b->m_capRgBody->position().x - b->m_bodyRgBody->position().x,
                                        b->m_capRgBody->position().z - b->m_bodyRgBody->position().z)), 0.01f)
            << BOTTLES[i];
    }
}

TEST_F(TemplateTest, KickKnocksTheCapOffAndARimHitTopplesTheBottle)
{
    MakeGround();
    for (const char* name : BOTTLES) {
        // Both bottles get the same kick in the same frames; only the second argument of PushCap
        // differs, 0 for the perfect hit and 1 for the rim hit.
        TqBottle* clean = SpawnBottle(name, -0.6f);
        TqBottle* rim = SpawnBottle(name, 0.6f);
        for (TqBottle* b : {clean, rim}) {
            b->SetUp();
            b->OnGameStart();
            b->ActiveCap();
        }
        Frames(30);
        // Read after 30 frames of settling, so the rise is measured from the resting height.
        const float capStart = clean->m_capRgBody->position().y;
        for (TqBottle* b : {clean, rim}) {
            b->HitCap();
            b->PushCap(glm::vec3(0.0f, 0.0f, 1.0f), b == clean ? 0.0f : 1.0f);
            b->SetRemoved();
        }
        // The cap flies in an arc and may already be falling after 20 frames, so the peak is
        // tracked frame by frame.
        float highest = capStart;
        for (int i = 0; i < 20; ++i) {
            Frames(1);
            highest = std::max(highest, clean->m_capRgBody->position().y);
        }
        EXPECT_GT(highest - capStart, 0.3f) << name << ": the cap pops up";
        Frames(60);
        EXPECT_LT(Tilt(clean), 1.0f) << name << ": a perfect hit leaves the body standing";
        // Measured from the spawn point at x = 0.6. A struck body may slide away and still end
        // upright, so either a tilt above 20 degrees or a shift above 0.1 counts.
        const float moved = glm::distance(rim->m_bodyRgBody->position(), glm::vec3(0.6f, 0.0f, 0.0f));
        EXPECT_TRUE(Tilt(rim) > 20.0f || moved > 0.1f) << name << ": tilt " << Tilt(rim) << " moved " << moved;
        eng::DestroyImmediate(&clean->gameObject());
        eng::DestroyImmediate(&rim->gameObject());
        eng::DestroyImmediate(&clean->m_capRgBody->gameObject());
    }
}

TEST_F(TemplateTest, ScreenPointsOnTheBodyAreContained)
{
    eng::Camera* cam = MakeCamera();
    for (const char* name : BOTTLES) {
        TqBottle* b = SpawnBottle(name);
        ASSERT_NE(b, nullptr);
        b->SetUp();
        // The points are built in world units and then projected. A point 0.05 past the half width
        // still counts as on the bottle and one 0.1 past does not, so the accepted margin lies
        // between the two.
        const eng::Bounds bounds = b->m_renderer->bounds();
        EXPECT_GT(bounds.size().y, 0.5f) << name;
        EXPECT_TRUE(b->ContainsPoint(cam->WorldToScreenPoint(bounds.center()))) << name;
        EXPECT_TRUE(b->ContainsPoint(cam->WorldToScreenPoint(bounds.center() + glm::vec3(bounds.extents().x + 0.05f, 0, 0))))
            << name;
        EXPECT_FALSE(b->ContainsPoint(cam->WorldToScreenPoint(bounds.center() + glm::vec3(bounds.extents().x + 0.1f, 0, 0))))
            << name;
        eng::DestroyImmediate(&b->gameObject());
    }
}

TEST_F(TemplateTest, HeavyObjectsWeighByTheirClass)
{
    struct Case {
        const char* name;
        float mass;
        bool isStatic;
    };
    const Case cases[] = {
        {"HeavyCrateLvl1", 100.0f, false},       {"HeavyBarrelLvl2", 1000.0f, false},
        {"HeavyStoneLvl3", 10000.0f, false},     {"HeavySafeLvl4", 1000000.0f, false},
        {"HeavyAnvilLvl5", 100000000.0f, false}, {"HeavyPillarINFI", eng::INFINITY_F, true},
    };
    MakeGround();
    float x = -2.5f;
    for (const Case& c : cases) {
        eng::GameObject* go = Spawn(c.name, glm::vec3(x, 0.0f, 0.0f));
        x += 1.0f;
        ASSERT_NE(go, nullptr) << c.name;
        auto* s = go->GetComponent<TqSpecialObj>();
        ASSERT_NE(s, nullptr) << c.name;
        ASSERT_NE(s->m_bodyRgBody->GetComponent<TqHeavyObj>(), nullptr) << c.name;
        // Exact comparison also covers the pillar: infinity equals infinity, while a tolerance
        // check would subtract the two and get NaN.
        EXPECT_EQ(s->m_bodyRgBody->mass(), c.mass) << c.name;
        EXPECT_EQ(s->IsStaticObj(), c.isStatic) << c.name;
        EXPECT_EQ(s->m_bodyRgBody->isKinematic(), c.isStatic) << c.name;
        EXPECT_TRUE(s->IsPunch()) << c.name;
        s->SetUp();
        s->ActiveCap();
        s->Active(false);
        // Comparing two booleans tests both directions: the static pillar must be fully frozen,
        // and the other five must not be.
        EXPECT_EQ(s->m_bodyRgBody->constraints() == RigidbodyConstraints::FreezeAll, c.isStatic) << c.name;
    }
    Frames(60);
    for (const Case& c : cases) {
        // Spawned instances carry the template name with "(Clone)" added.
        auto* s = eng::FindGameObject(std::string(c.name) + "(Clone)")->GetComponent<TqSpecialObj>();
        // The small allowance covers contact overlap, while a body that dropped through the ground
        // would be far below it.
        EXPECT_GT(s->m_bodyRgBody->position().y, -0.05f) << c.name << " rests on the ground";
        EXPECT_TRUE(s->m_capRgBody->isKinematic()) << c.name;
    }
}

TEST_F(TemplateTest, ObstaclesSlideInAndSinkOut)
{
    for (const char* name : {"ObstacleStone", "ObstacleIron"}) {
        eng::GameObject* slot = eng::GameObject::Create("Slot");
        eng::GameObject* go = Spawn(name);
        ASSERT_NE(go, nullptr) << name;
        // The obstacle slides in its parent's space, so a finished slide reads as local position
        // zero wherever the slot stands.
        go->transform().SetParent(&slot->transform(), false);
        auto* o = go->GetComponent<TqObstacle>();
        ASSERT_TRUE(o->m_bottleBodyRig && o->m_bottleCapRig && o->m_bottleCapKingRig && o->m_aimTarget) << name;
        EXPECT_FALSE(o->m_bottleCapKingRig->gameObject().activeSelf());
        o->SetKing(true);
        EXPECT_TRUE(o->m_aimTarget->IsChildOf(&o->m_bottleCapKingRig->transform()));
        o->MovIn();
        Frames(15);
        EXPECT_EQ(go->transform().localPosition(), glm::vec3(0.0f)) << name;
        // The Ref turns empty when the object is destroyed, whereas the raw pointer could not be
        // tested after that.
        eng::Ref<eng::GameObject> ref(go);
        o->MoveOut();
        Frames(80);
        EXPECT_FALSE(ref) << name << " sank and was removed";
    }
}

TEST_F(TemplateTest, PlankBridgeHoldsUntilPushed)
{
    eng::GameObject* go = Spawn("PlankBridge", glm::vec3(0.0f, 1.0f, 0.0f));
    ASSERT_NE(go, nullptr);
    auto* bridge = go->GetComponent<TqBottleBridge>();
    ASSERT_TRUE(bridge->m_rgBody && bridge->m_collider && bridge->m_beginMarker && bridge->m_endMarker);
    Frames(30);
    // The plank's body lies 0.06 above the template's origin, so a spawn at y = 1 puts it at 1.06.
    // The tight tolerance shows that it hangs still for half a second.
    EXPECT_NEAR(bridge->m_rgBody->position().y, 1.06f, 1e-4f);
    bridge->Push();
    Frames(30);
    // Passing takes a drop of more than 0.56 in half a second. The test makes no ground, so the
    // plank can fall that far.
    EXPECT_LT(bridge->m_rgBody->position().y, 0.5f) << "falls once released";
}

} // namespace
