// The bot plays the real scenes from the start scene, through injected pointer events
// only, and the run report prints one line per level end.
#include "tests/play/AutoPlaySupport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextGraphic.h"
#include "gameplay/aim/TqPlayer.h"
#include "gameplay/aim/TqPlayerCollision.h"
#include "gameplay/aim/TqTUTHand.h"
#include "gameplay/aim/TqTargetMov.h"

namespace {

using autoplaytest::AutoPlayTest;
using autoplaytest::StartsWith;

TEST_F(AutoPlayTest, PerfectStopsWinTheFirstTwoLevels)
{
    Boot(true);
    AutoPlayer* bot = Play(0.0f, 2);
    const auto lines = LevelLines();
    ASSERT_EQ(lines.size(), 2u) << "bot: " << bot->Status();
    EXPECT_TRUE(StartsWith(lines[0], "level 1 won score ")) << lines[0];
    EXPECT_TRUE(StartsWith(lines[1], "level 2 won score ")) << lines[1];
    EXPECT_EQ(UserData::GetCurrLevel(), 2);
    EXPECT_GT(UserData::GetDiamonds(), 0);
    EXPECT_EQ(bot->AimsMissed(), 0);
    // The summary counts what the lines said.
    const std::string summary = m_report->Summary();
    EXPECT_TRUE(StartsWith(summary, "summary levels 2 won 2 lost 0 frames ")) << summary;
}

TEST_F(AutoPlayTest, MissRateOneLosesTheFirstLevelWithACleanMiss)
{
    Boot(true);
    bool missedShown = false;
    bool badKick = false;
    m_onFrame = [&] {
        const TqLevelManager* lm = TqLevelManager::I.Get();
        const TqTargetMov* aim = lm ? lm->m_targetMov.Get() : nullptr;
        if (aim && aim->m_missedText && aim->m_missedText->gameObject().activeSelf())
            missedShown = true;
        if (lm && lm->m_targetingBottle && !missedShown)
            badKick = true; // a kick was started: the stop was over a bottle
    };
    AutoPlayer* bot = Play(1.0f, 1);
    const auto lines = LevelLines();
    ASSERT_EQ(lines.size(), 1u) << "bot: " << bot->Status();
    EXPECT_TRUE(StartsWith(lines[0], "level 1 lost score 0 diamonds ")) << lines[0];
    EXPECT_TRUE(missedShown);
    EXPECT_FALSE(badKick);
    EXPECT_EQ(UserData::GetCurrLevel(), 0);
    EXPECT_EQ(bot->AimsStarted(), 1);
}

TEST_F(AutoPlayTest, SameSeedPrintsTheSameLines)
{
    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
        std::filesystem::remove_all(m_dataDir);
        std::filesystem::create_directories(m_dataDir);
        Boot(true, 5);
        Play(0.5f, 2, 5);
        if (run == 0)
            first = LevelLines();
        else
            EXPECT_EQ(LevelLines(), first);
        ASSERT_EQ(first.size(), 2u);
        Shutdown();
    }
}

// A first-time player: the tutorial canvas carries the control that ends it (the test
// puts one in, wired the same way, when the scene has none); the bot finds it on
// screen, presses it, then plays the level.
TEST_F(AutoPlayTest, FreshInstallEndsTheTutorialWithItsControl)
{
    Boot(false);
    m_onFrame = [&] {
        TqLevelManager* lm = TqLevelManager::I.Get();
        eng::GameObject* canvas = lm ? lm->m_tutCanvas.Get() : nullptr;
        if (!canvas || canvas->GetComponentInChildren<eng::Button>(true))
            return;
        eng::GameObject* o = eng::GameObject::Create("EndTutorial", &canvas->transform());
        o->AddComponent<eng::Image>();
        auto* rect = dynamic_cast<eng::RectTransform*>(&o->transform());
        ASSERT_NE(rect, nullptr);
        rect->SetAnchorMin(glm::vec2(0.5f, 0.0f));
        rect->SetAnchorMax(glm::vec2(0.5f, 0.0f));
        rect->SetAnchoredPosition(glm::vec2(0.0f, 300.0f));
        rect->SetSizeDelta(glm::vec2(400.0f, 160.0f));
        o->AddComponent<eng::Button>()->onClick().AddListener([] {
            if (TqLevelManager* m = TqLevelManager::I.Get())
                m->SetTUTShown();
        });
    };
    AutoPlayer* bot = Play(0.0f, 1);
    EXPECT_TRUE(UserData::IsTUTShown()) << "bot: " << bot->Status();
    const auto lines = LevelLines();
    ASSERT_EQ(lines.size(), 1u) << "bot: " << bot->Status();
    EXPECT_TRUE(StartsWith(lines[0], "level 1 won ")) << lines[0];
}

// A quick tap on the tutorial's end control (press and release in one frame) right
// after the hand's second stop, while the lesson's own reset of the aim is still due:
// the press belongs to the control, so the restarted aim keeps sweeping X, and the
// lesson's reset never undoes the player's stops afterwards.
TEST_F(AutoPlayTest, AQuickTapOnTheTutorialControlIsNoAimStop)
{
    Boot(false);
    m_report = std::make_unique<RunReport>(nullptr);
    int handShows = 0;
    bool handWasShown = false;
    int pressFrame = -1;
    bool stoppedX = false;
    bool sweptXAgain = false;
    for (int i = 0; i < 3000 && pressFrame < 0; ++i) {
        m_report->Frame(1.0f / 60.0f);
        ConfirmCharacterChoice();
        TqLevelManager* lm = TqLevelManager::I.Get();
        const TqTargetMov* aim = lm ? lm->m_targetMov.Get() : nullptr;
        if (!aim || !aim->m_tutHand)
            continue;
        const bool shown = aim->m_tutHand->gameObject().activeSelf();
        if (shown && !handWasShown)
            ++handShows;
        handWasShown = shown;
        if (handShows < 2 || shown || !lm->m_tutCanvas)
            continue;
        eng::Button* button = lm->m_tutCanvas->GetComponentInChildren<eng::Button>(true);
        ASSERT_NE(button, nullptr);
        auto* rect = dynamic_cast<eng::RectTransform*>(&button->transform());
        ASSERT_NE(rect, nullptr);
        const auto corners = rect->GetWorldCorners();
        eng::Input::QueueTap(0.5f * (glm::vec2(corners[0]) + glm::vec2(corners[2])));
        pressFrame = eng::Time::frameCount + 1;
    }
    ASSERT_GE(pressFrame, 0) << "the tutorial hand never showed both stops";

    m_report->Frame(1.0f / 60.0f);
    TqLevelManager* lm = TqLevelManager::I.Get();
    ASSERT_NE(lm, nullptr);
    EXPECT_TRUE(UserData::IsTUTShown());
    EXPECT_EQ(lm->m_targetMov->m_dir, glm::vec3(1.0f, 0.0f, 0.0f)) << "the control's press stopped the aim";

    // The bot takes over from here, in the same run.
    AutoPlayer* bot = AutoPlayer::Create(0.0f, 1);
    for (int i = 0; i < 9000 && m_report->LevelEnds() < 1; ++i) {
        m_report->Frame(1.0f / 60.0f);
        const TqTargetMov* aim = TqLevelManager::I.Get() == lm ? lm->m_targetMov.Get() : nullptr;
        if (!aim || lm->m_isFinished)
            continue;
        if (aim->m_dir.x == 0.0f)
            stoppedX = true;
        else if (stoppedX)
            sweptXAgain = true; // one bottle: after its X stop the aim never starts over
    }
    EXPECT_TRUE(stoppedX);
    EXPECT_FALSE(sweptXAgain);
    const auto lines = LevelLines();
    ASSERT_EQ(lines.size(), 1u) << "bot: " << bot->Status();
    EXPECT_TRUE(StartsWith(lines[0], "level 1 won ")) << lines[0];
    EXPECT_FLOAT_EQ(eng::Time::timeScale, 1.0f);
}

// Level 22 releases a struck bottle's body onto the path to the next one; the running
// character must not shove it into the bottles still standing. The striking limbs are
// off while the character runs and on again for the kick.
TEST_F(AutoPlayTest, RunningLimbsLeaveLooseBodiesAlone)
{
    Boot(true, 1, 21);
    const int playerLayer = eng::Layers::NameToLayer("Player");
    bool limbOnWhileRunning = false;
    bool limbOffAtKick = false;
    m_onFrame = [&] {
        const TqLevelManager* lm = TqLevelManager::I.Get();
        const TqPlayer* player = lm ? lm->m_player.Get() : nullptr;
        if (!player || !lm->m_isStarted || lm->m_isFinished)
            return;
        const bool running = lm->m_bottleCount > 0 && !lm->m_isReadyToKick && !lm->m_needSPawnBottle;
        for (const auto& c : player->m_collisions) {
            if (!c)
                continue;
            const bool off = c->gameObject().layer() == playerLayer;
            if (running && !off)
                limbOnWhileRunning = true;
            if (lm->m_targetingBottle && off)
                limbOffAtKick = true;
        }
    };
    AutoPlayer* bot = Play(0.0f, 1, 1, 9000);
    EXPECT_FALSE(limbOnWhileRunning);
    EXPECT_FALSE(limbOffAtKick);
    const auto lines = LevelLines();
    ASSERT_EQ(lines.size(), 1u) << "bot: " << bot->Status();
    EXPECT_TRUE(StartsWith(lines[0], "level 22 won ")) << lines[0];
}

} // namespace
