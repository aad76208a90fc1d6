// Levels played through the real game scenes: objects come in, the character runs to
// them, the aim runs, taps stop it, the kick lands, and the level is won or lost.
#include "tests/play/PlayTestSupport.h"

#include "engine/physics/Rigidbody.h"
#include "engine/ui/TextGraphic.h"
#include "ui/FadeOutScreen.h"
#include "ui/PzTextPopup.h"
#include "ui/PzTextPopupHandler.h"
#include "ui/screens/UICharacterSelect.h"
#include "ui/screens/UIDailyRewardList.h"
#include "ui/screens/UIEndGame.h"
#include "ui/screens/UIHome.h"

namespace {

using playtest::LevelPlayTest;

TEST_F(LevelPlayTest, GameSceneTakesTheLevelOverAndWaitsOnTheHomeView)
{
    UserData::SetCurrLevel(3);
    TqLevelEntity* level = MakeBottleRow(2);
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();
    EXPECT_EQ(lm->m_currLevel.Get(), level);
    EXPECT_FALSE(TqLevelLoader::m_level);
    EXPECT_TRUE(Errors().empty()) << Errors();
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_FALSE(lm->IsStarted());
    ASSERT_TRUE(lm->m_currentBottle);
    EXPECT_EQ(lm->m_currentBottle.Get(), level->GetFirstBottle());
    ASSERT_TRUE(TapToPlay());
    EXPECT_TRUE(lm->m_hudPanel->activeSelf());
    EXPECT_EQ(lm->m_lvlBottleLenght, 2);
    EXPECT_TRUE(Errors().empty()) << Errors();
}

} // namespace

namespace {

TEST_F(LevelPlayTest, FirstLevelSceneCarriesItsOwnLevel)
{
    UserData::SetCurrLevel(0);
    TqLevelManager* lm = StartGameScene("IngameFirstLevelScene");
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(lm->m_currLevel);
    EXPECT_EQ(lm->m_currLevel.Get(), lm->m_level01.Get());
    EXPECT_FALSE(TqLevelLoader::m_level);
    EXPECT_TRUE(Errors().empty()) << Errors();
}

} // namespace

namespace {

// Level index 6 (level 7): two accepted kicks fill the strike bar and switch double
// points on; the third object comes in with them on, and a perfect hit on it is worth
// 7 x 2 (perfect) x 2 (double points) = 28 points and 4 coin units.
TEST_F(LevelPlayTest, PerfectHitAtLevelSevenWithDoublePointsScores28And4CoinUnits)
{
    UserData::SetCurrLevel(6);
    MakeBottleRow(3);
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(TapToPlay());
    // Double points come on only once the bar's fill has arrived at the top.
    bool doubleSeen = false;
    m_onFrame = [&] {
        TqBonusBar* bar = Manager() ? Manager()->m_bonusBar.Get() : nullptr;
        if (bar && bar->IsDoublePointActived()) {
            EXPECT_FLOAT_EQ(bar->Fill(), 1.0f);
            EXPECT_GE(bar->m_strikeCount, 2);
            doubleSeen = true;
        }
    };
    for (int hit = 0; hit < 2; ++hit) {
        ASSERT_TRUE(AimPerfect()) << "aim " << hit;
        ASSERT_TRUE(WaitForHit(hit)) << "hit " << hit << "\n" << Errors();
    }
    ASSERT_TRUE(RunUntil([&] { return lm->IsReadyToKick() && lm->m_bottleCount == 2 && !lm->m_needSPawnBottle; }));
    EXPECT_TRUE(doubleSeen);
    EXPECT_TRUE(lm->m_bonusBar->IsDoublePointActived());
    EXPECT_TRUE(lm->m_isDoublePoint);
    const int score = TqLevelManager::m_score;
    const int coins = lm->m_scoreCointCount;
    ASSERT_TRUE(AimPerfect());
    ASSERT_TRUE(WaitForHit(2));
    EXPECT_TRUE(lm->m_hitCapPerfect);
    EXPECT_EQ(TqLevelManager::m_score - score, 28);
    EXPECT_EQ(lm->m_scoreCointCount - coins, 4);
    // The floating text of the hit rises above the cap.
    Pz::PzTextPopupHandler* popups = Pz::PzTextPopupHandler::I.Get();
    ASSERT_NE(popups, nullptr);
    const Pz::PzTextPopup* shown = nullptr;
    for (const auto& t : popups->m_texts)
        if (t && t->gameObject().activeSelf() && t->m_text && t->m_text->text() == "<size=40%>Perfect\n</size>+28")
            shown = t.Get();
    ASSERT_NE(shown, nullptr);
    const glm::vec3 cap = eng::Camera::main()->WorldToScreenPoint(lm->m_currentBottle->m_aimTarget->position());
    EXPECT_NEAR(shown->transform().position().x, cap.x, 30.0f);
    EXPECT_GT(shown->transform().position().y, cap.y + 100.0f);
    EXPECT_TRUE(Errors().empty()) << Errors();
}

// The level scene starts black and clears; the home page opens; a tap while a modal
// page is up does not start play, and starts it once the page is closed.
TEST_F(LevelPlayTest, TheLevelFadesInAndAModalPageHoldsBackThePlayTap)
{
    UIHandler* pages = MakePages({"UIs/UIHome", "UIs/UIEndGame"});
    ASSERT_NE(pages, nullptr);
    MakeBottleRow(1);
    ASSERT_NE(StartGameScene(), nullptr) << Errors();
    FadeOutScreen* fade = FadeOutScreen::Instance();
    ASSERT_NE(fade, nullptr);
    float darkest = 0.0f;
    int clearAt = -1;
    for (int i = 0; i < 60 && clearAt < 0; ++i) {
        darkest = std::max(darkest, fade->m_fAlpha);
        if (darkest > 0.0f && fade->IsFinished(-1))
            clearAt = i;
        Frame();
    }
    EXPECT_GE(darkest, 0.95f);
    EXPECT_GE(clearAt, 20); // 0.4 s at 2.5 per second
    EXPECT_TRUE(pages->IsMenuEnabled(typeid(UIHome)));

    UIEndGame* modal = pages->GetMenu<UIEndGame>();
    ASSERT_NE(modal, nullptr);
    modal->ShowUI(false);
    for (int i = 0; i < 60; ++i) {
        if (i % 10 == 0)
            eng::Input::QueueTap(glm::vec2(270.0f, 300.0f));
        Frame();
    }
    EXPECT_TRUE(pages->HaveModalNode());
    EXPECT_FALSE(Manager()->IsStarted());
    ASSERT_TRUE(PressButton(*modal, "ClaimButton"));
    EXPECT_FALSE(pages->HaveModalNode());
    ASSERT_TRUE(TapToPlay());
    EXPECT_FALSE(pages->IsMenuEnabled(typeid(UIHome))); // play hides the pages
    EXPECT_TRUE(Errors().empty()) << Errors();
}

// The daily check: the first run opens the character choice and no gift page; a new
// day opens the gift page.
TEST_F(LevelPlayTest, TheDailyCheckOpensTheCharacterChoiceOrTheGiftPage)
{
    struct Case {
        const char* name;
        int character;
        bool newDay;
        bool choice;
        bool gift;
    };
    for (const Case& c : {Case{"first run", -1, true, true, false}, Case{"new day", 0, true, false, true},
                          Case{"same day", 0, false, false, false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        UIHandler* pages = MakePages({"UIs/UIHome", "UIs/UICharacterSelect", "UIs/UIDailyRewardList"});
        UserData::SetCurrCharacter(c.character);
        UserData::SetLastDay(c.newDay ? "" : DailyReward::TodayKey());
        MakeBottleRow(1);
        ASSERT_NE(StartGameScene(), nullptr) << Errors();
        for (int i = 0; i < 3; ++i)
            Frame();
        EXPECT_EQ(pages->IsMenuEnabled(typeid(UICharacterSelect)), c.choice);
        EXPECT_EQ(pages->IsMenuEnabled(typeid(UIDailyRewardList)), c.gift);
        EXPECT_EQ(pages->HaveModalNode(), c.choice || c.gift);
        EXPECT_FALSE(Manager()->IsStarted());
    }
}

} // namespace

namespace {

// From level 5 on the strike bar shows: one accepted kick fills it to one half, which
// drains slowly while the player aims, and an aim left running past phase 1.5 ends the
// strike run.
TEST_F(LevelPlayTest, OneAcceptedKickFillsTheStrikeBarHalfWayAndItDrains)
{
    UserData::SetCurrLevel(4);
    MakeBottleRow(3);
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(TapToPlay());
    TqBonusBar* bar = lm->m_bonusBar.Get();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->gameObject().activeSelf());
    ASSERT_TRUE(AimPerfect());
    ASSERT_TRUE(WaitForHit(0));
    EXPECT_EQ(bar->m_strikeCount, 1);
    ASSERT_TRUE(RunUntil([&] { return bar->Fill() >= 0.5f || !bar->m_isGoUp; }, 240));
    EXPECT_FLOAT_EQ(bar->Fill(), 0.5f);
    EXPECT_FALSE(bar->IsDoublePointActived());
    const float top = bar->Fill();
    for (int i = 0; i < 30; ++i)
        Frame();
    ASSERT_TRUE(bar->m_isGoUp);
    EXPECT_NEAR(top - bar->Fill(), 0.075f * 0.5f, 0.01f);
    // Nobody taps: the aim waits out its phase and the run ends; the bar falls away.
    ASSERT_TRUE(RunUntil([&] { return !bar->m_isGoUp; }, 600));
    EXPECT_EQ(bar->m_strikeCount, 0);
    EXPECT_TRUE(Aim()->m_isMissX);
    ASSERT_TRUE(RunUntil([&] { return bar->Fill() <= 0.0f; }, 120));
    EXPECT_TRUE(Errors().empty()) << Errors();
}

// Below level 5 the strike bar stays hidden, so it never reports double points.
TEST_F(LevelPlayTest, TheStrikeBarIsHiddenOnTheFirstFourLevels)
{
    UserData::SetCurrLevel(3);
    MakeBottleRow(2);
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(TapToPlay());
    EXPECT_FALSE(lm->m_bonusBar->gameObject().activeSelf());
}

// A first-time player starts without a tap; the tutorial canvas replaces the top bar.
TEST_F(LevelPlayTest, AFirstTimePlayerStartsWithoutATap)
{
    eng::Prefs::DeleteKey(UserData::TUT_HAND_SHOWN);
    UserData::ResetCaches();
    UserData::SetCurrLevel(0);
    TqLevelManager* lm = StartGameScene("IngameFirstLevelScene");
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(RunUntil([&] { return lm->IsStarted(); }, 5));
    EXPECT_TRUE(lm->m_tutCanvas->activeSelf());
    EXPECT_FALSE(lm->m_topUI->activeSelf());
    EXPECT_TRUE(Aim()->m_shouldShowTUT);
    // A tap on the tutorial canvas ends the tutorial; the aim then waits for real taps.
    ASSERT_TRUE(RunUntil(
        [&] {
            if (UserData::IsTUTShown())
                return true;
            eng::Input::QueueTap(glm::vec2(270.0f, 480.0f));
            return false;
        },
        10));
    EXPECT_FALSE(Aim()->m_shouldShowTUT);
    EXPECT_FALSE(lm->m_tutCanvas->activeSelf());
    EXPECT_TRUE(lm->m_topUI->activeSelf());
    EXPECT_TRUE(Errors().empty()) << Errors();
}

// Bottles of one group come in together; the next object waits until all are removed.
TEST_F(LevelPlayTest, AGroupComesInAsAWholeAndHoldsTheNextObjectBack)
{
    UserData::SetCurrLevel(2);
    TqLevelEntity* level = MakeLevel({{"Templates/Objects/BottleClassic", glm::vec3(-0.3f, 0.0f, 0.9f), 1},
                                      {"Templates/Objects/BottleClassic", glm::vec3(0.3f, 0.0f, 0.9f), 1},
                                      {"Templates/Objects/BottleClassic", glm::vec3(1.8f, 0.0f, 0.9f)}});
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(TapToPlay());
    ASSERT_TRUE(RunUntil([&] { return lm->IsReadyToKick() && Aim()->IsMarkerShown(); }, 120));
    int inUse = 0;
    for (const auto& t : Aim()->m_targetsHandler)
        inUse += t && t->IsInUse() ? 1 : 0;
    EXPECT_EQ(inUse, 2);
    TqBottle* third = level->GetLastBottle();
    ASSERT_TRUE(AimPerfect());
    ASSERT_TRUE(WaitForHit(0));
    for (int i = 0; i < 150; ++i) {
        Frame();
        ASSERT_FALSE(third->m_isActivate) << "frame " << i;
    }
    ASSERT_TRUE(AimPerfect());
    ASSERT_TRUE(WaitForHit(1));
    ASSERT_TRUE(RunUntil([&] { return third->m_isActivate; }, 200));
    EXPECT_EQ(lm->m_currentBottle.Get(), third);
    EXPECT_EQ(lm->m_lastBottle.Get(), third);
    EXPECT_TRUE(Errors().empty()) << Errors();
}

} // namespace

namespace {

// The character touching a cap while no kick is under way (winding up, standing) is not
// a hit: the accepted-hit flag of the last hit is still set then.
TEST_F(LevelPlayTest, ACapTouchedWithoutAKickCountsForNothing)
{
    UserData::SetCurrLevel(2);
    TqLevelEntity* level = MakeBottleRow(2);
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();
    ASSERT_TRUE(TapToPlay());
    ASSERT_TRUE(AimPerfect());
    ASSERT_TRUE(WaitForHit(0));
    TqBottle* next = level->GetLastBottle();
    ASSERT_TRUE(RunUntil(
        [&] { return lm->m_currentBottle.Get() == next && lm->IsReadyToKick() && Aim()->IsSweepingX(); }, 300));
    ASSERT_TRUE(lm->m_hitCap);
    lm->OnPlayerHitBottleCap(&next->m_capRgBody->gameObject());
    EXPECT_EQ(lm->m_bottleCount, 1);
    EXPECT_FALSE(next->IsRemoved());
    EXPECT_TRUE(lm->m_player->m_targetPoint->activeSelf());
    // The real kick still counts.
    ASSERT_TRUE(AimPerfect());
    ASSERT_TRUE(WaitForHit(1));
    EXPECT_TRUE(next->IsRemoved());
}

} // namespace
