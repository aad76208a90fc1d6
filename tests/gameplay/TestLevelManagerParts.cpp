// The level manager's small companions and pure rules: difficulty by level, the screen
// to world projection, the life display, a flying diamond and the game manager's
// character queries.
#include "data/UserData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "gameplay/level/LifeHandler.h"
#include "gameplay/level/TqDiamond.h"
#include "gameplay/level/TqGameManager.h"
#include "gameplay/level/TqLevelManager.h"
#include "gameplay/level/TqResourcesManager.h"

#include <gtest/gtest.h>

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// Engine, preferences and UserData are static and outlive a test, so they are cleared both before
// and after each one. Clearing the preferences alone is not enough, because UserData also keeps
// values in its caches. The screen size is fixed at 540 x 960, which puts the centre at (270, 480)
// for the projection test.
class LevelPartsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::Engine::ResetAll();
        eng::Prefs::DeleteAll();
        UserData::ResetCaches();
        eng::Screen::SetSize(540, 960);
    }
    void TearDown() override
    {
        eng::Engine::ResetAll();
        eng::Prefs::DeleteAll();
        UserData::ResetCaches();
    }
};

TEST_F(LevelPartsTest, DifficultyGrowsWithTheLevel)
{
    struct Case {
        int level;
        float speed;
        float size;
    };
    // Up to level 5 the size falls from 1.1 to 1.0: level 3 gives t = (3 - 1) x 0.25 = 0.5 and so
    // 1.05. From level 10 a second ramp runs over 125 levels: level 72 gives t = (72 - 10) / 125 =
    // 0.496, so the speed is about 0.762 and the size about 1.05.
    const Case cases[] = {
        {0, 0.635f, 1.1f},    // (lvl - 1) x 0.25 clamps at 0
        {1, 0.635f, 1.1f},
        {3, 0.635f, 1.05f},
        {4, 0.635f, 1.025f},
        {5, 0.675f, 1.0f},
        {9, 0.675f, 1.0f},
        {10, 0.675f, 1.0f},
        {72, 0.675f + 0.175f * 0.496f, 1.0f + 0.1f * 0.496f},
        {135, 0.85f, 1.1f},
        {1000, 0.85f, 1.1f},  // t clamps at 1
    };
    for (const Case& c : cases) {
        float speed = 0.0f;
        float size = 0.0f;
        TqLevelManager::GetAnimSpeed(c.level, speed, size);
        EXPECT_NEAR(speed, c.speed, 1e-5f) << c.level;
        EXPECT_NEAR(size, c.size, 1e-5f) << c.level;
    }
}

TEST_F(LevelPartsTest, ScreenPointsMeetTheDepthPlaneOnTheCameraRay)
{
    eng::GameObject* go = eng::GameObject::Create("Camera");
    // Camera::main() finds the camera by this tag.
    go->SetTag(eng::Camera::MAIN_CAMERA_TAG);
    go->transform().SetPosition(glm::vec3(0.0f, 1.0f, -4.0f));
    go->AddComponent<eng::Camera>()->SetFieldOfView(60.0f);
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    // A round trip: each point is projected to the screen and then brought back at its own z. Two
    // of the points lie off the axis, so the ray's direction matters as well as its depth.
    for (const glm::vec3 world : {glm::vec3(0.0f, 1.0f, 2.0f), glm::vec3(0.7f, 0.3f, 1.0f), glm::vec3(-1.2f, 2.0f, 5.0f)}) {
        const glm::vec3 screen = cam->WorldToScreenPoint(world);
        const glm::vec3 back = TqLevelManager::GetWorldPositionOnPlane(screen, world.z);
        EXPECT_NEAR(glm::distance(back, world), 0.0f, 1e-3f);
    }
    // The screen centre lands on the camera's axis at the plane's depth.
    const glm::vec3 centre = TqLevelManager::GetWorldPositionOnPlane(glm::vec3(270.0f, 480.0f, 0.0f), 3.0f);
    EXPECT_NEAR(glm::distance(centre, glm::vec3(0.0f, 1.0f, 3.0f)), 0.0f, 1e-3f);
    // GetWorldPos takes half the offset as the distance from the camera.
    const glm::vec3 half = TqLevelManager::GetWorldPos(glm::vec3(270.0f, 480.0f, 0.0f), 4.0f);
    // An offset of 4 means a distance of 2, so from z = -4 the point lands at z = -2.
    EXPECT_NEAR(glm::distance(half, glm::vec3(0.0f, 1.0f, -2.0f)), 0.0f, 1e-3f);
}

TEST_F(LevelPartsTest, LifeDisplayMarksEachLostLife)
{
    eng::GameObject* go = eng::GameObject::Create("Lives");
    // The object stays inactive until its three images are assigned, because switching it on is
    // what hides them.
    go->SetActive(false);
    auto* life = go->AddComponent<LifeHandler>();
    life->m_life01 = eng::GameObject::Create("L1", &go->transform())->AddComponent<eng::Image>();
    life->m_life02 = eng::GameObject::Create("L2", &go->transform())->AddComponent<eng::Image>();
    life->m_life03 = eng::GameObject::Create("L3", &go->transform())->AddComponent<eng::Image>();
    go->SetActive(true); // hides the three marks
    EXPECT_FALSE(life->m_life01->gameObject().activeSelf());
    EXPECT_FALSE(life->IsFinished());
    life->OnLoseLife(3);
    EXPECT_TRUE(life->m_life03->gameObject().activeSelf());
    life->OnLoseLife(0); // nothing for lives below 1
    EXPECT_FALSE(life->m_life01->gameObject().activeSelf());
    life->OnLoseLife(2);
    // Marks 3 and 2 are showing, but the display is not finished until the first one shows too.
    EXPECT_FALSE(life->IsFinished());
    life->OnLoseLife(7); // any other value marks the first
    EXPECT_TRUE(life->IsFinished());
}

TEST_F(LevelPartsTest, ADiamondSlidesToItsParentInAQuarterSecondAndShrinks)
{
    eng::GameObject* marker = eng::GameObject::Create("CoinMarker");
    marker->transform().SetPosition(glm::vec3(1.0f, 2.0f, 3.0f));
    eng::GameObject* go = eng::GameObject::Create("Diamond", &marker->transform());
    auto* d = go->AddComponent<TqDiamond>();
    go->transform().SetLocalPosition(glm::vec3(0.0f, -1.0f, 0.0f));
    go->transform().SetLocalScale(glm::vec3(2.0f));
    // The second argument scales the flight time of 0.25 s: 1.0 gives about 15 frames and 0.6
    // further down gives 0.15 s, about 9 frames.
    d->SetTarget(&marker->transform(), 1.0f);
    int frames = 0;
    // No engine frames run here, so the time step is set by hand for OnUpdate to read.
    eng::Time::deltaTime = FRAME;
    // OnUpdate returns true on arrival. The limit of 100 ends the loop if that never happens, and
    // the time check below then fails.
    while (!d->OnUpdate() && frames < 100)
        ++frames;
    EXPECT_NEAR(frames * FRAME, 0.25f, 2.0f * FRAME);
    EXPECT_NEAR(glm::length(go->transform().localPosition()), 0.0f, 0.01f);
    EXPECT_NEAR(go->transform().localScale().x, 0.8f, 1e-4f); // shrunk to 0.4 of its size
    // The end-of-level speed factor flies faster; without a target it has arrived.
    d->SetTarget(&marker->transform(), 0.6f);
    go->transform().SetLocalPosition(glm::vec3(0.0f, -1.0f, 0.0f));
    frames = 0;
    while (!d->OnUpdate() && frames < 100)
        ++frames;
    EXPECT_NEAR(frames * FRAME, 0.15f, 2.0f * FRAME);
    d->m_target = nullptr;
    EXPECT_TRUE(d->OnUpdate());
}

class GameManagerTest : public LevelPartsTest {
protected:
    // Builds a table of characters with ids 0 to characters - 1 and a manager linked to it by
    // hand. Queries go through the static TqGameManager::I, which adding the component sets.
    TqGameManager* MakeManager(int characters)
    {
        eng::GameObject* go = eng::GameObject::Create("GameManager");
        auto* table = go->AddComponent<TqResourcesManager>();
        for (int i = 0; i < characters; ++i) {
            CharacterSkin c;
            c.id = i;
            c.icon = "icon_char_" + std::to_string(i);
            table->m_characters.push_back(c);
        }
        auto* gm = go->AddComponent<TqGameManager>();
        gm->m_rsManager = table;
        return gm;
    }
};

// With no manager alive, the pointer queries return null and the other two an empty optional, so
// callers must check before dereferencing.
TEST_F(GameManagerTest, QueriesAnswerNoneWithoutAManager)
{
    EXPECT_EQ(TqGameManager::NextCharacter(), nullptr);
    EXPECT_EQ(TqGameManager::GetCurrCharacter(), nullptr);
    EXPECT_FALSE(TqGameManager::GetCurrCharacterIcon());
    EXPECT_FALSE(TqGameManager::GetNumberCharacterUnlockedString());
}

TEST_F(GameManagerTest, NextCharacterStepsThroughTheOwnedOnesAndWraps)
{
    TqGameManager* gm = MakeManager(5);
    EXPECT_EQ(TqGameManager::I.Get(), gm);
    EXPECT_EQ(Pz::PzGameManager::I.Get(), gm);
    // The call makes character 3 owned, and its false argument does not prevent that, as the walk
    // below stops at 3. Characters 0 and 1 are owned from the start with cleared preferences.
    UserData::SetCharacterOwned(3, false); // owned: 0, 1, 3
    UserData::SetCurrCharacter(0);
    // Starting from 0, the walk skips 2, which is not owned, and after 3 wraps to 0 without
    // reaching 4. Each step is also stored as the current character.
    const int expected[] = {1, 3, 0, 1};
    for (int id : expected) {
        const CharacterSkin* c = TqGameManager::NextCharacter();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->id, id);
        EXPECT_EQ(UserData::GetCurrCharacter(), id);
    }
    // The walk ended on character 1, so its icon is the current one.
    EXPECT_EQ(*TqGameManager::GetCurrCharacterIcon(), "icon_char_1");
    EXPECT_EQ(*TqGameManager::GetNumberCharacterUnlockedString(), "3/5");
    // A current character that is not owned: the second owned one comes next.
    UserData::SetCurrCharacter(4);
    EXPECT_EQ(TqGameManager::NextCharacter()->id, 1);
    eng::Destroy(&gm->gameObject());
    // Destroy takes effect only when a frame runs. After that, both static references, which
    // pointed at the same object, must be empty.
    eng::Engine::RunFrames(1, FRAME);
    EXPECT_FALSE(TqGameManager::I);
    EXPECT_FALSE(Pz::PzGameManager::I);
}

} // namespace
