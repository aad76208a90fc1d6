// Every kick is a real kick: a hit is scored only from the foot's contact with the cap.
// A kick that reaches nothing costs the player nothing and is reported as a content
// fault; a cap that physics knocks off, or an object that falls off the floor, clears
// that object without points, and the level stays winnable.
#include "tests/play/PlayTestSupport.h"

#include "app/PzHaptics.h"
#include "engine/physics/Rigidbody.h"
#include "game/AutoPlayer.h"
#include "gameplay/level/TqCameraView.h"
#include "gameplay/objects/TqObjView.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using playtest::LevelPlayTest;

class FairPlayTest : public LevelPlayTest {
protected:
    void TearDown() override
    {
        Pz::PzHaptics::Install(nullptr, nullptr);
        LevelPlayTest::TearDown();
    }
    // A fresh start for the next case of a table.
    void Restart()
    {
        TearDown();
        m_log.clear();
        m_errors.clear();
        m_loaded.clear();
        SetUp();
    }

    std::vector<std::string> Lines(const std::string& part) const
    {
        std::vector<std::string> found;
        for (const auto& l : m_log)
            if (l.find(part) != std::string::npos)
                found.push_back(l);
        return found;
    }

    // After a stop: until the object count grows, the level ends, or the aim starts
    // over with no kick under way.
    bool WaitForOutcome(int countBefore)
    {
        TqLevelManager* lm = Manager();
        return RunUntil(
            [&] {
                return lm->m_bottleCount > countBefore || lm->IsFinished() ||
                       (!lm->m_targetingBottle && Aim()->IsSweepingX() && Aim()->IsMarkerShown());
            },
            400);
    }

    // The game scene from the home view, a tap and one perfect hit at the first object:
    // the points it gave, 0 when a step failed.
    int PlayFirstHit()
    {
        TqLevelManager* lm = StartGameScene();
        EXPECT_NE(lm, nullptr) << Errors();
        if (!lm || !TapToPlay() || !AimPerfect() || !WaitForHit(0))
            return 0;
        return lm->m_scoreInLevel;
    }

    // Waits until the character stands at `b` with the aim sweeping.
    bool WaitAimingAt(TqBottle* b)
    {
        TqLevelManager* lm = Manager();
        return RunUntil(
            [&] {
                return lm->m_currentBottle.Get() == b && lm->IsReadyToKick() && !lm->m_needSPawnBottle &&
                       Aim()->IsSweepingX();
            },
            400);
    }
};

// The stand spot of the first bottle is 2.6 m in front of it, out of the feet's reach.
TEST_F(FairPlayTest, AKickThatReachesNoCapCostsNothingAndASecondOneClearsItWithoutPoints)
{
    UserData::SetCurrLevel(2);
    TqLevelEntity* level = MakeBottleRow(2);
    TqBottle* far = level->GetFirstBottle();
    TqBottle* near = level->GetLastBottle();
    far->m_playerPosMarker->SetLocalPosition(glm::vec3(0.0f, 0.0f, -2.6f));
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(TapToPlay());

    ASSERT_TRUE(AimPerfect());
    ASSERT_TRUE(WaitForOutcome(0));
    EXPECT_EQ(lm->m_bottleCount, 0);
    EXPECT_EQ(TqLevelManager::m_score, 0);
    EXPECT_EQ(lm->m_currLife, 3);
    EXPECT_FALSE(lm->IsFinished());
    EXPECT_FALSE(far->IsRemoved());
    EXPECT_FALSE(far->m_bodyRgBody->isKinematic()); // held for the foot, then let go
    ASSERT_EQ(m_errors.size(), 1u) << Errors();
    EXPECT_NE(m_errors[0].find("content fault: level 3 (Level99) object \"BottleClassic\": the accepted kick reached no "
                               "cap"),
              std::string::npos)
        << m_errors[0];
    EXPECT_NE(m_errors[0].find("the aim starts again"), std::string::npos) << m_errors[0];

    // Nothing can reach it: the second such kick clears it, for nothing.
    ASSERT_TRUE(AimPerfect());
    ASSERT_TRUE(WaitForOutcome(0));
    EXPECT_TRUE(far->IsRemoved());
    EXPECT_EQ(lm->m_bottleCount, 1);
    EXPECT_EQ(lm->m_scoreInLevel, 0);
    ASSERT_EQ(m_errors.size(), 2u) << Errors();
    EXPECT_NE(m_errors[1].find("a second time, so it counts as cleared, without points"), std::string::npos)
        << m_errors[1];

    // The reachable one scores as always and wins the level: one perfect hit at level 3.
    ASSERT_TRUE(WaitAimingAt(near));
    ASSERT_TRUE(AimPerfect());
    ASSERT_TRUE(WaitForHit(1));
    ASSERT_TRUE(RunUntil([&] { return lm->IsFinished(); }, 300));
    EXPECT_EQ(lm->m_scoreInLevel, 6);
    EXPECT_EQ(lm->m_currLife, 3);
    EXPECT_EQ(m_errors.size(), 2u) << Errors();
    EXPECT_TRUE(Lines("counting the hit").empty());
}

// What leaves play without a kick, after the first hit: the knocked cap or the fall of
// the bottle being aimed at, or of the one not yet in play.
TEST_F(FairPlayTest, ACapKnockedOffOrABottleOffTheFloorClearsItWithoutPointsAndTheLevelIsWon)
{
    struct Case {
        const char* name;
        int which;      // 1: the bottle aimed at, 2: the one after it, not in play yet
        bool knockCap;  // else the whole bottle is set beyond the floor's edge
        const char* line;
    };
    const Case cases[] = {
        {"cap of the bottle aimed at", 1, true, "lost its cap without a kick"},
        {"cap of a bottle not yet in play", 2, true, "lost its cap without a kick"},
        {"bottle aimed at falls off", 1, false, "fell below the floor"},
        {"bottle not yet in play falls off", 2, false, "fell below the floor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        UserData::SetCurrLevel(2);
        TqLevelEntity* level = MakeBottleRow(3);
        std::vector<TqBottle*> row;
        for (const auto& b : level->m_bottles)
            row.push_back(b.Get());
        ASSERT_EQ(row.size(), 3u);
        const int perHit = PlayFirstHit();
        ASSERT_GT(perHit, 0);
        TqLevelManager* lm = Manager();
        ASSERT_TRUE(WaitAimingAt(row[1]));

        TqBottle* gone = row[static_cast<size_t>(c.which)];
        if (c.knockCap) {
            gone->m_capRgBody->SetVelocity(glm::vec3(0.0f, 1.5f, 2.5f)); // away from the character
        } else {
            // Past the floor's edge, both parts as they stand.
            const glm::vec3 shift = glm::vec3(20.0f, -1.2f, 0.0f) - gone->m_bodyRgBody->transform().position() * glm::vec3(1, 0, 0);
            for (eng::Rigidbody* rb : {gone->m_bodyRgBody.Get(), gone->m_capRgBody.Get()})
                rb->transform().SetPosition(rb->transform().position() + shift);
        }
        ASSERT_TRUE(RunUntil([&] { return gone->IsRemoved(); }, 240));
        EXPECT_EQ(lm->m_bottleCount, 2);
        EXPECT_EQ(lm->m_scoreInLevel, perHit);
        const auto lines = Lines("it counts as cleared, without points");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("level 3 (Level99) object \"BottleClassic\" " + std::string(c.line)), std::string::npos)
            << lines[0];
        if (!c.knockCap) {
            // It falls no further: its bodies leave play once below the floor.
            EXPECT_TRUE(RunUntil(
                [&] {
                    return !gone->m_bodyRgBody->gameObject().activeSelf() &&
                           !gone->m_capRgBody->gameObject().activeSelf();
                },
                120));
        }

        // The one left standing is kicked and the level is won.
        TqBottle* left = row[c.which == 1 ? 2 : 1];
        ASSERT_TRUE(WaitAimingAt(left));
        ASSERT_TRUE(AimPerfect());
        ASSERT_TRUE(WaitForHit(2));
        ASSERT_TRUE(RunUntil([&] { return lm->IsFinished(); }, 300));
        EXPECT_EQ(lm->m_scoreInLevel, 2 * perHit);
        EXPECT_EQ(lm->m_currLife, 3);
        EXPECT_TRUE(Errors().empty()) << Errors(); // physics after a hit is play, not a fault
        ASSERT_TRUE(RunUntil([] { return UserData::GetCurrLevel() == 3; }, 900));
    }
}

// The object that shows in place of another when it goes out (a refill) must show when
// that other one is cleared without a kick too, whether it was in play (taken with the
// object just kicked) or not yet; else it is aimed at while hidden and can never be hit.
TEST_F(FairPlayTest, ACompanionShowsWhenTheObjectItReplacesIsClearedWithoutAKick)
{
    for (const int group : {0, -1}) {
        SCOPED_TRACE(group == 0 ? "taken together with the object kicked" : "not in play yet");
        Restart();
        UserData::SetCurrLevel(2);
        const std::string classic = "Templates/Objects/BottleClassic";
        const glm::vec3 spot(1.2f, 0.0f, 0.9f);
        TqLevelEntity* level = MakeLevel({{classic, glm::vec3(0.0f, 0.0f, 0.9f), group},
                                          {classic, spot, group},
                                          {"Templates/Objects/BottleSquat", spot, -1, 1}});
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(level->m_bottles.size(), 3u);
        TqBottle* owner = level->m_bottles[1].Get();
        TqBottle* refill = level->m_bottles[2].Get();
        ASSERT_FALSE(refill->gameObject().activeSelf());
        const int perHit = PlayFirstHit();
        ASSERT_GT(perHit, 0);
        TqLevelManager* lm = Manager();

        owner->m_capRgBody->SetVelocity(glm::vec3(0.0f, 1.5f, 2.5f)); // while the first kick's cycle runs
        ASSERT_TRUE(RunUntil([&] { return owner->IsRemoved(); }, 240));
        EXPECT_TRUE(refill->gameObject().activeInHierarchy());
        EXPECT_FALSE(owner->gameObject().activeSelf());

        ASSERT_TRUE(WaitAimingAt(refill));
        ASSERT_TRUE(AimPerfect());
        ASSERT_TRUE(WaitForHit(2));
        ASSERT_TRUE(RunUntil([&] { return lm->IsFinished(); }, 300));
        EXPECT_EQ(lm->m_scoreInLevel, 2 * perHit);
        EXPECT_TRUE(Errors().empty()) << Errors();
        ASSERT_TRUE(RunUntil([] { return UserData::GetCurrLevel() == 3; }, 900));
    }
}

// A group is framed by its first object's view and played from its spot. Knocked off
// before the group comes in, that object still frames it and the character still stands
// at its spot: from the next member's framing the rest of the group can lie outside the
// sweep, and from its spot out of the character's reach.
TEST_F(FairPlayTest, AGroupKeepsItsFramingWhenItsFirstObjectWasClearedWithoutAKick)
{
    UserData::SetCurrLevel(2);
    const std::string classic = "Templates/Objects/BottleClassic";
    TqLevelEntity* level = MakeLevel({{classic, glm::vec3(0.0f, 0.0f, 0.9f)},
                                      {classic, glm::vec3(0.6f, 0.0f, 2.4f), 1},
                                      {classic, glm::vec3(-0.6f, 0.0f, 2.4f), 1}});
    ASSERT_NE(level, nullptr);
    TqBottle* lead = level->m_bottles[1].Get();
    TqObjView* view = lead->gameObject().AddComponent<TqObjView>();
    view->m_view.Name = "group";
    view->m_view.LocalPos = glm::vec3(0.0f, 2.2f, -1.5f);
    lead->m_view = view;
    ASSERT_GT(PlayFirstHit(), 0);
    TqLevelManager* lm = Manager();

    lead->m_capRgBody->SetVelocity(glm::vec3(0.0f, 1.5f, 2.5f)); // during the first kick's cycle
    ASSERT_TRUE(RunUntil([&] { return lead->IsRemoved(); }, 240));
    TqBottle* member = level->m_bottles[2].Get();
    ASSERT_TRUE(WaitAimingAt(member));
    EXPECT_EQ(lm->m_cameraView->m_view.Name, "group");
    EXPECT_EQ(lm->m_cameraView->m_view.LocalPos, view->m_view.LocalPos);
    const glm::vec3 spot = lm->m_playerPosMarker->position();
    const glm::vec3 leadSpot = lead->m_playerPosMarker->position();
    EXPECT_NEAR(spot.x, leadSpot.x, 1e-4f) << "the character stands at the group's spot";
    EXPECT_NEAR(spot.z, leadSpot.z, 1e-4f);
    EXPECT_GT(std::fabs(member->m_playerPosMarker->position().x - leadSpot.x), 0.3f) << "the member's own spot differs";
}

// The only object still to come is knocked off before it comes in, while a group is in
// play: after the next hit the aim goes on to the rest of the group (it stopped there,
// and the level could never end).
TEST_F(FairPlayTest, TheRestOfAGroupIsAimedAtWhenTheObjectsStillToComeWereClearedFirst)
{
    UserData::SetCurrLevel(2);
    const std::string classic = "Templates/Objects/BottleClassic";
    TqLevelEntity* level = MakeLevel({{classic, glm::vec3(0.0f, 0.0f, 0.9f)},
                                      {classic, glm::vec3(0.6f, 0.0f, 2.4f), 1},
                                      {classic, glm::vec3(-0.6f, 0.0f, 2.4f), 1},
                                      {classic, glm::vec3(0.0f, 0.0f, 4.2f)}});
    ASSERT_NE(level, nullptr);
    ASSERT_GT(PlayFirstHit(), 0);
    TqLevelManager* lm = Manager();
    TqBottle* first = level->m_bottles[1].Get();
    TqBottle* second = level->m_bottles[2].Get();
    TqBottle* last = level->m_bottles[3].Get();
    ASSERT_TRUE(WaitAimingAt(first));

    last->m_capRgBody->SetVelocity(glm::vec3(0.0f, 1.5f, 2.5f));
    ASSERT_TRUE(RunUntil([&] { return last->IsRemoved(); }, 240));
    ASSERT_TRUE(level->IsEmpty()) << "nothing more comes in";
    for (int hit = 0; hit < 2 && !lm->IsFinished(); ++hit) {
        const int before = lm->m_bottleCount;
        ASSERT_TRUE(RunUntil([&] { return lm->IsReadyToKick() && !lm->m_needSPawnBottle && Aim()->IsSweepingX(); }, 400))
            << "the aim sweeps for the object left standing (" << (hit == 0 ? "first" : "second") << " hit)";
        ASSERT_TRUE(AimPerfect());
        ASSERT_TRUE(WaitForHit(before));
    }
    EXPECT_TRUE(first->IsRemoved());
    EXPECT_TRUE(second->IsRemoved());
    EXPECT_TRUE(RunUntil([&] { return lm->IsFinished(); }, 300));
}

// Nothing has been struck yet: a cap that leaves its bottle was moved by the layout.
TEST_F(FairPlayTest, ACapThatLeavesBeforeAnyStrikeIsAContentFault)
{
    UserData::SetCurrLevel(2);
    TqLevelEntity* level = MakeBottleRow(2);
    TqBottle* second = level->GetLastBottle();
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(TapToPlay());
    second->m_capRgBody->SetVelocity(glm::vec3(0.0f, 1.5f, 2.5f));
    ASSERT_TRUE(RunUntil([&] { return second->IsRemoved(); }, 240));
    ASSERT_EQ(m_errors.size(), 1u) << Errors();
    EXPECT_NE(m_errors[0].find("content fault: level 3 (Level99) object \"BottleClassic\" lost its cap without a "
                               "kick before anything was struck"),
              std::string::npos)
        << m_errors[0];
    ASSERT_TRUE(AimPerfect());
    ASSERT_TRUE(WaitForHit(1));
    EXPECT_TRUE(RunUntil([&] { return lm->IsFinished(); }, 300));
}

// A circle the sweep never reaches (the character stands 3 m beside its bottle, so it
// lies off screen): the bot stops waiting after three passes, says so and taps anyway,
// so the run goes on; here the stop misses and the level is lost.
TEST_F(FairPlayTest, TheBotGivesUpOnACircleOutsideTheSweepAndSaysSo)
{
    UserData::SetCurrLevel(2);
    TqLevelEntity* level = MakeBottleRow(1);
    level->GetFirstBottle()->m_playerPosMarker->SetLocalPosition(glm::vec3(-3.0f, 0.0f, -0.9f));
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();
    AutoPlayer* bot = AutoPlayer::Create(0.0f, 1);
    EXPECT_TRUE(RunUntil([&] { return lm->IsFinished(); }, 3000)) << "bot: " << bot->Status();
    EXPECT_EQ(bot->GiveUps(), 1);
    const auto lines = Lines("autoplay: level 3 (Level99): gave up waiting on the X sweep after 3 passes");
    EXPECT_EQ(lines.size(), 1u) << Errors();
    EXPECT_EQ(m_errors.size(), 1u) << Errors();
    EXPECT_EQ(lm->m_bottleCount, 0);
}

// The haptic patterns of the aim and the hit, and the win's vibration, reach the
// installed handler only while the vibration switch is on.
TEST_F(FairPlayTest, HapticPatternsOfTheAimAndTheHitReachThePlatformWhileVibrationIsOn)
{
    std::vector<std::string> felt;
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "vibration on" : "vibration off");
        Restart();
        Pz::PzHaptics::Install(
            [&](Pz::PzHaptics::Pattern p) {
                static const char* const NAMES[] = {"light", "medium", "heavy", "success", "failure"};
                felt.emplace_back(NAMES[static_cast<int>(p)]);
            },
            [&] { felt.emplace_back("vibrate"); });
        if (UserData::IsVibrateOn() != on)
            UserData::SwitchVibrate();
        felt.clear();
        UserData::SetCurrLevel(2);
        MakeBottleRow(1);
        TqLevelManager* lm = StartGameScene();
        ASSERT_NE(lm, nullptr) << Errors();
        ASSERT_TRUE(TapToPlay());
        ASSERT_TRUE(AimPerfect());
        ASSERT_TRUE(WaitForHit(0));
        ASSERT_TRUE(RunUntil([&] { return lm->IsFinished(); }, 300));
        if (on)
            EXPECT_EQ(felt, (std::vector<std::string>{"light", "medium", "success", "vibrate"}));
        else
            EXPECT_TRUE(felt.empty());
    }
}

} // namespace
