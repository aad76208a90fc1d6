// How a level attempt ends: a bad kick or a clean miss runs the losing and loss
// sequences; clearing every object runs the win sequence; both end in a reload of the
// game scene, with the running score, the best score and the diamonds settled.
#include "tests/play/PlayTestSupport.h"

#include "engine/anim/Animator.h"
#include "engine/ui/TextGraphic.h"
#include "gameplay/objects/TqSpecialObj.h"
#include "motion/CombineEffect.h"
#include "ui/screens/UIEndGame.h"

namespace {

using playtest::LevelPlayTest;

class LevelOutcomeTest : public LevelPlayTest {
protected:
    // Plays a level to its end with the given aim for each object; true when it ended.
    // Stops on the frame the level finishes, before the end sequence reloads the scene.
    bool PlayTo(const std::function<bool()>& aimEach)
    {
        TqLevelManager* lm = Manager();
        for (int i = 0; i < 20 && lm && !lm->IsFinished(); ++i) {
            if (!RunUntil([&] { return lm->IsFinished() || (lm->IsReadyToKick() && !lm->m_needSPawnBottle); }, 600))
                return false;
            if (lm->IsFinished())
                break;
            const int count = lm->m_bottleCount;
            if (!aimEach())
                return false;
            if (!RunUntil([&] { return lm->m_bottleCount > count || lm->IsFinished(); }, 240))
                return false;
        }
        return lm && lm->IsFinished();
    }

    static std::string Text(const eng::Ref<eng::TextGraphic>& t) { return t ? t->text() : std::string(); }
};

TEST_F(LevelOutcomeTest, ABadKickLosesTheLevel)
{
    UserData::SetCurrLevel(4);
    MakeBottleRow(2);
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(TapToPlay());
    ASSERT_TRUE(AimBadKick());
    ASSERT_TRUE(RunUntil([&] { return lm->IsFinished(); }, 600));
    EXPECT_EQ(lm->m_bottleCount, 0);
    EXPECT_EQ(lm->m_currLife, 2);
    EXPECT_FALSE(lm->m_hurtAnim); // a bottle is light
    EXPECT_FALSE(lm->m_hitBottleBodies.empty()); // the foot met the body
    EXPECT_TRUE(lm->m_losePanel->activeSelf() || !lm->m_uiShown);
    EXPECT_FALSE(lm->m_hudPanel->activeSelf());
    EXPECT_EQ(Text(lm->m_failedText), "0% COMPLETED");
    EXPECT_TRUE(lm->m_player->m_animator->GetCurrentAnimatorStateInfo(0).IsName("LOSE") ||
                lm->m_player->m_animator->GetNextAnimatorStateInfo(0).IsName("LOSE"));
    EXPECT_TRUE(Errors().empty()) << Errors();
    ASSERT_TRUE(WaitForReload());
    EXPECT_EQ(TqLevelManager::m_score, 0);
    EXPECT_EQ(UserData::GetCurrLevel(), 4); // a loss does not advance
}

TEST_F(LevelOutcomeTest, ACleanMissShowsNothingHitAndLosesTheLevel)
{
    UserData::SetCurrLevel(4);
    MakeBottleRow(2);
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(TapToPlay());
    ASSERT_TRUE(AimMiss());
    ASSERT_TRUE(RunUntil([&] { return lm->IsFinished(); }, 600));
    EXPECT_EQ(lm->m_bottleCount, 0);
    EXPECT_EQ(lm->m_currLife, 2);
    EXPECT_TRUE(lm->m_hitBottleBodies.empty()); // the character never kicked
    ASSERT_TRUE(Aim()->m_missedText);
    EXPECT_EQ(Aim()->m_missedText->text(), "MISSED");
    EXPECT_EQ(Text(lm->m_failedText), "0% COMPLETED");
    EXPECT_TRUE(Errors().empty()) << Errors();
    ASSERT_TRUE(WaitForReload());
    EXPECT_EQ(TqLevelManager::m_score, 0);
}

// A bad kick into a heavy object (mass 1000) ends with the character hurt.
TEST_F(LevelOutcomeTest, AHeavyBodyStrikePlaysHurt)
{
    UserData::SetCurrLevel(4);
    MakeLevel({{"Templates/Objects/HeavyBarrelLvl2", glm::vec3(0.0f, 0.0f, 1.0f)},
               {"Templates/Objects/BottleClassic", glm::vec3(1.2f, 0.0f, 0.9f)}});
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(TapToPlay());
    ASSERT_TRUE(AimBadKick());
    ASSERT_TRUE(RunUntil([&] { return lm->IsFinished(); }, 600));
    EXPECT_TRUE(lm->m_hurtAnim);
    const eng::Animator& animator = *lm->m_player->m_animator; // fading into it
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("HURT") || animator.GetNextAnimatorStateInfo(0).IsName("HURT"));
    EXPECT_TRUE(Errors().empty()) << Errors();
}

// Winning keeps the running score and pays 10 diamonds per coin unit on top of the
// diamonds that flew during play; the next loss offers the score as best and resets it.
TEST_F(LevelOutcomeTest, TheRunningScoreSurvivesAWinAndIsResetByALoss)
{
    UserData::SetCurrLevel(1);
    MakeBottleRow(2);
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(TapToPlay());
    std::vector<int> diamondSteps;
    int lastDiamonds = UserData::GetDiamonds();
    m_onFrame = [&] {
        const int now = UserData::GetDiamonds();
        if (now != lastDiamonds)
            diamondSteps.push_back(now - lastDiamonds);
        lastDiamonds = now;
    };
    ASSERT_TRUE(PlayTo([&] { return AimNormal(); }));
    ASSERT_TRUE(lm->IsFinished());
    EXPECT_EQ(lm->m_bottleCount, 2);
    // Level 2, two normal hits: 2 points and 1 coin unit each.
    EXPECT_EQ(TqLevelManager::m_score, 4);
    EXPECT_EQ(lm->m_scoreCointCount, 2);
    EXPECT_EQ(Text(lm->m_completeText), "LEVEL 2 COMPLETED!");
    EXPECT_EQ(Text(lm->m_winPlusDiamondText), "+20<sprite=0>");
    EXPECT_TRUE(lm->m_player->m_animator->GetCurrentAnimatorStateInfo(0).IsName("WIN") ||
                lm->m_player->m_animator->GetNextAnimatorStateInfo(0).IsName("WIN"));
    EXPECT_TRUE(Errors().empty()) << Errors();

    MakeBottleRow(2, glm::vec3(40.0f, 0.0f, 0.0f)); // the next attempt's level, for the reloaded scene
    ASSERT_TRUE(WaitForReload());
    m_onFrame = nullptr;
    EXPECT_EQ(UserData::GetCurrLevel(), 2);
    EXPECT_EQ(UserData::GetBestScore(), 4);
    EXPECT_EQ(TqLevelManager::m_score, 4);
    // In play every landed diamond adds one; the end-of-level reward comes as one step
    // of 10 per coin unit once the burst has flown.
    ASSERT_GT(diamondSteps.size(), 1u) << "no diamond flew in play";
    EXPECT_EQ(diamondSteps.back(), 20);
    int inPlay = 0;
    for (size_t i = 0; i + 1 < diamondSteps.size(); ++i)
        inPlay += diamondSteps[i];
    EXPECT_GT(inPlay, 0);
    EXPECT_LE(inPlay, 2 * TqLevelManager::BOTTLE_BURST); // one burst of at most 5 per bottle

    lm = Manager();
    ASSERT_NE(lm, nullptr);
    ASSERT_TRUE(TapToPlay());
    ASSERT_TRUE(AimNormal());
    ASSERT_TRUE(WaitForHit(0));
    EXPECT_EQ(TqLevelManager::m_score, 7); // level 3 adds 3
    ASSERT_TRUE(RunUntil([&] { return lm->IsReadyToKick() && !lm->m_needSPawnBottle; }));
    ASSERT_TRUE(AimMiss());
    ASSERT_TRUE(RunUntil([&] { return lm->IsFinished(); }, 600));
    EXPECT_EQ(TqLevelManager::m_score, 0);
    EXPECT_EQ(UserData::GetBestScore(), 7);
    EXPECT_TRUE(TqLevelManager::m_newRecord);
    EXPECT_EQ(Text(lm->m_failedText), "50% COMPLETED");
    EXPECT_EQ(Text(lm->m_losePlusDiamondText), "+10<sprite=0>");
    MakeBottleRow(1, glm::vec3(-40.0f, 0.0f, 0.0f));
    ASSERT_TRUE(WaitForReload());
    // The next home screen shows the new record once.
    lm = Manager();
    ASSERT_NE(lm, nullptr);
    EXPECT_TRUE(lm->m_newRecordText->gameObject().activeSelf());
    EXPECT_FALSE(TqLevelManager::m_newRecord);
    EXPECT_EQ(UserData::GetCurrLevel(), 2);
}

// The last kick slows time down; the hit ends the slow motion.
TEST_F(LevelOutcomeTest, TheLastKickSlowsTimeDown)
{
    UserData::SetCurrLevel(2);
    MakeBottleRow(2);
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(TapToPlay());
    float slowest = 1.0f;
    m_onFrame = [&] { slowest = std::min(slowest, eng::Time::timeScale); };
    ASSERT_TRUE(AimNormal());
    ASSERT_TRUE(WaitForHit(0));
    EXPECT_FLOAT_EQ(slowest, 1.0f) << "the first kick is not the last";
    ASSERT_TRUE(RunUntil([&] { return lm->IsReadyToKick() && !lm->m_needSPawnBottle; }));
    ASSERT_TRUE(lm->IsLastKick());
    ASSERT_TRUE(AimNormal());
    EXPECT_TRUE(TimeManager::Instance()->m_isSlowMotion);
    ASSERT_TRUE(WaitForHit(1));
    EXPECT_LT(slowest, 0.9f);
    EXPECT_FALSE(TimeManager::Instance()->m_isSlowMotion);
    EXPECT_FLOAT_EQ(eng::Time::timeScale, 1.0f); // a hit that is not perfect ends it at once
    ASSERT_TRUE(RunUntil([&] { return lm->IsFinished(); }, 300));
    EXPECT_TRUE(Errors().empty()) << Errors();
}

// After a hit, no next object comes in while its diamonds fly to the counter.
TEST_F(LevelOutcomeTest, DiamondsInFlightHoldBackTheNextObject)
{
    UserData::SetCurrLevel(2);
    TqLevelEntity* level = MakeBottleRow(2);
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(TapToPlay());
    ASSERT_TRUE(AimNormal());
    ASSERT_TRUE(WaitForHit(0));
    TqBottle* first = level->GetFirstBottle();
    ASSERT_EQ(lm->m_currentBottle.Get(), first);
    bool flew = false;
    int framesAfterLanding = -1;
    ASSERT_TRUE(RunUntil(
        [&] {
            const bool busy = !lm->m_diamondList.empty() ||
                              std::any_of(lm->m_diamondEffects.begin(), lm->m_diamondEffects.end(),
                                          [](const auto& e) { return e && e->IsPlaying(); });
            flew = flew || !lm->m_diamondList.empty();
            if (busy)
                EXPECT_EQ(lm->m_currentBottle.Get(), first) << "frame " << eng::Time::frameCount;
            else if (framesAfterLanding < 0 && flew)
                framesAfterLanding = 0;
            else if (framesAfterLanding >= 0)
                ++framesAfterLanding;
            return lm->m_currentBottle.Get() != first;
        },
        300));
    EXPECT_TRUE(flew);
    EXPECT_GE(framesAfterLanding, 0);
    EXPECT_LE(framesAfterLanding, 2); // it comes as soon as the last diamond has landed
    EXPECT_TRUE(Errors().empty()) << Errors();
}

// A loss with points offers the claim and waits for it: nothing is paid and the scene
// is not reloaded until the player presses "ClaimButton"; then the reward is paid.
TEST_F(LevelOutcomeTest, TheLossWaitsForTheEndOfLevelClaim)
{
    UIHandler* pages = MakePages({"UIs/UIEndGame"});
    ASSERT_NE(pages, nullptr);
    UserData::SetCurrLevel(4);
    MakeBottleRow(2);
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(TapToPlay());
    ASSERT_TRUE(AimPerfect());
    ASSERT_TRUE(WaitForHit(0));
    ASSERT_TRUE(RunUntil([&] { return lm->IsReadyToKick() && !lm->m_needSPawnBottle; }, 600));
    ASSERT_TRUE(AimMiss());
    ASSERT_TRUE(RunUntil([&] { return lm->IsFinished(); }, 600));
    const int reward = lm->m_scoreCointCount * TqLevelManager::DIAMONDS_PER_COIN_UNIT;
    ASSERT_GT(reward, 0);

    UIEndGame* endGame = pages->GetMenu<UIEndGame>();
    ASSERT_NE(endGame, nullptr);
    ASSERT_TRUE(RunUntil([&] { return endGame->IsEnabled(); }, 300));
    EXPECT_TRUE(endGame->m_claimHolder->activeSelf());
    const int diamonds = UserData::GetDiamonds();
    EXPECT_FALSE(WaitForReload(1, 600)); // ten seconds: the page stays, nothing is paid
    EXPECT_EQ(UserData::GetDiamonds(), diamonds);
    ASSERT_TRUE(PressButton(*endGame, "ClaimButton"));
    ASSERT_TRUE(WaitForReload());
    EXPECT_EQ(UserData::GetDiamonds(), diamonds + reward);
    EXPECT_TRUE(Errors().empty()) << Errors();
}

// The first level, built into its own scene, played from the home view to the win:
// the level advances and is stored, the end-of-level diamonds are paid and the game
// scene is loaded for the next level.
TEST_F(LevelOutcomeTest, TheFirstLevelIsPlayedFromTheHomeViewToTheWin)
{
    UserData::SetCurrLevel(0);
    TqLevelManager* lm = StartGameScene("IngameFirstLevelScene");
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(TapToPlay());
    const int diamonds = UserData::GetDiamonds();
    ASSERT_TRUE(PlayTo([&] { return AimPerfect(); })) << Errors();
    EXPECT_EQ(lm->m_bottleCount, lm->m_lvlBottleLenght);
    const int reward = lm->m_scoreCointCount * TqLevelManager::DIAMONDS_PER_COIN_UNIT;
    EXPECT_GT(reward, 0);
    EXPECT_TRUE(Errors().empty()) << Errors();
    ASSERT_TRUE(WaitForReload());
    EXPECT_EQ(UserData::GetCurrLevel(), 1);
    EXPECT_EQ(eng::Prefs::GetInt(UserData::CURR_LEVEL), 1);
    EXPECT_TRUE(UserData::IsFirstTimePlay());
    EXPECT_GE(UserData::GetDiamonds() - diamonds, reward);
    EXPECT_EQ(UserData::GetLastRandomLevel(0), 0); // the played level joins the recent list
}

} // namespace
