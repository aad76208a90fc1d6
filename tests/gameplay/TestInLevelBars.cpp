// The strike bar, the map bar and the level bar, stepped frame by frame.
#include "data/UserData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameplay/level/TqBonusBar.h"
#include "gameplay/level/TqEnvironmentBar.h"
#include "gameplay/level/TqLevelSlider.h"

#include <gtest/gtest.h>

namespace {

// A fixed step makes frame counts convertible to seconds: 60 frames are one second.
constexpr float FRAME = 1.0f / 60.0f;

// Resets the engine, the stored preferences and the cached user data both before and after a test,
// so a saved level or leftover object cannot leak in or out. The caches go last because they
// mirror the preferences.
class BarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::Engine::ResetAll();
        eng::Prefs::DeleteAll();
        UserData::ResetCaches();
    }
    void TearDown() override
    {
        eng::Engine::ResetAll();
        eng::Prefs::DeleteAll();
        UserData::ResetCaches();
    }
    static void Frames(int n) { eng::Engine::RunFrames(n, FRAME); }
    // Frames until done() holds, at most n; how many ran, or -1.
    template <class F> static int FramesUntil(F done, int n)
    {
        for (int i = 0; i < n; ++i) {
            // Tested before a frame is run, so a condition that already holds gives 0. The extra
            // test after the loop catches one that becomes true on the very last frame.
            if (done())
                return i;
            Frames(1);
        }
        return done() ? n : -1;
    }
    static eng::Image* MakeImage(const char* name, eng::Transform* parent)
    {
        return eng::GameObject::Create(name, parent)->AddComponent<eng::Image>();
    }

    TqBonusBar* MakeBonusBar()
    {
        eng::GameObject* root = eng::GameObject::Create("BonusBar");
        // Inactive until its parts are assigned, so the bar does not wake with missing images. The
        // frame run at the end lets it reach its empty state before a test adds strikes.
        root->SetActive(false);
        auto* bar = root->AddComponent<TqBonusBar>();
        eng::GameObject* holder = eng::GameObject::Create("Holder", &root->transform());
        bar->m_holder = holder;
        bar->m_slider = MakeImage("Fill", &holder->transform());
        bar->m_sliderGlow = MakeImage("Glow", &holder->transform());
        bar->m_x2PointText = eng::GameObject::Create("X2", &holder->transform());
        root->SetActive(true);
        Frames(1); // first frame: empty, x2 hidden
        return bar;
    }
};

TEST_F(BarsTest, OneStrikeFillsHalfThenDrainsSlowlyAndEndsTheRun)
{
    TqBonusBar* bar = MakeBonusBar();
    EXPECT_FALSE(bar->m_x2PointText->activeSelf());
    EXPECT_EQ(bar->m_slider->type(), eng::ImageType::Filled);
    bar->IncreaseStrike();
    // The strike sets the goal at once, while the visible fill follows over later frames.
    EXPECT_FLOAT_EQ(bar->m_desiredAmount, 0.5f);
    // An ease-in: it arrives at one half, exactly, within a couple of seconds.
    const int rise = FramesUntil([&] { return bar->Fill() >= 0.5f; }, 240);
    // More than ten frames rules out a jump, and a result of -1 for not arriving within four
    // seconds fails here too.
    ASSERT_GT(rise, 10);
    EXPECT_TRUE(bar->m_holder->activeSelf());
    EXPECT_FALSE(bar->IsDoublePointActived()); // a single strike never switches it on
    // It drains at 0.075 per second: one second later it has lost 0.075.
    const float at = bar->Fill();
    Frames(60);
    EXPECT_NEAR(at - bar->Fill(), 0.075f, 0.005f);
    // Empty after about 6.7 s in all; the run ends and the count resets.
    const int drain = FramesUntil([&] { return !bar->m_isGoUp; }, 600);
    ASSERT_GT(drain, 0);
    // The 60 frames already spent are added back: 0.5 / 0.075 is about 6.67 s, or 400 frames in
    // total.
    EXPECT_NEAR((drain + 60) * FRAME, 0.5f / 0.075f, 0.2f);
    EXPECT_EQ(bar->m_strikeCount, 0);
    EXPECT_FLOAT_EQ(bar->Fill(), 0.0f);
    // The holder is hidden on the frame after the run ends, so one more is needed.
    Frames(1);
    EXPECT_FALSE(bar->m_holder->activeSelf()); // hidden once empty outside a run
}

TEST_F(BarsTest, TwoStrikesSwitchDoublePointsOnOnlyWhenTheFillArrives)
{
    TqBonusBar* bar = MakeBonusBar();
    bar->IncreaseStrike();
    // Half a second in, the first rise is still under way, so the second strike changes the goal
    // in mid-movement.
    Frames(30);
    const float before = bar->Fill();
    bar->IncreaseStrike();
    EXPECT_FLOAT_EQ(bar->m_desiredAmount, 1.0f);
    EXPECT_FALSE(bar->IsDoublePointActived()); // not at the second kick itself
    int frames = 0;
    while (!bar->IsDoublePointActived() && frames < 120) {
        // Checked before stepping, so double points must still be off in all frames where the bar
        // is short of full.
        EXPECT_LT(bar->Fill(), 1.0f);
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(bar->IsDoublePointActived());
    EXPECT_FLOAT_EQ(bar->Fill(), 1.0f);
    // From the second strike on it rises at 1.5 per second.
    EXPECT_NEAR(frames * FRAME, (1.0f - before) / 1.5f, 2.0f * FRAME);
    // Double points stay on (no drain) until the run is ended.
    Frames(600);
    // Ten seconds at the single-strike drain of 0.075 per second would have cost 0.75, so a full
    // bar shows that the drain is suspended.
    EXPECT_TRUE(bar->IsDoublePointActived());
    EXPECT_FLOAT_EQ(bar->Fill(), 1.0f);
    EXPECT_GT(bar->m_sliderGlow->color().a, 0.4f); // pulsing
    bar->GoDown();
    EXPECT_FALSE(bar->IsDoublePointActived());
    EXPECT_EQ(bar->m_strikeCount, 0);
    // Outside a run it falls at 1.5 per second.
    const int fall = FramesUntil([&] { return bar->Fill() <= 0.0f; }, 120);
    // A full bar empties in 1 / 1.5 s, about 40 frames, twenty times as fast as the drain during a
    // run.
    EXPECT_NEAR(fall * FRAME, 1.0f / 1.5f, 0.05f);
}

TEST_F(BarsTest, AHiddenBarNeverReportsDoublePoints)
{
    TqBonusBar* bar = MakeBonusBar();
    bar->IncreaseStrike();
    bar->IncreaseStrike();
    FramesUntil([&] { return bar->IsDoublePointActived(); }, 120);
    ASSERT_TRUE(bar->IsDoublePointActived());
    // The run has not been ended, just hidden, so the query must also look at whether the object
    // is active.
    bar->gameObject().SetActive(false);
    EXPECT_FALSE(bar->IsDoublePointActived());
}

TEST_F(BarsTest, LevelSliderShowsTheLevelNumbersAndThePercentOfItsGoal)
{
    eng::GameObject* go = eng::GameObject::Create("Slider");
    go->SetActive(false);
    auto* slider = go->AddComponent<TqLevelSlider>();
    slider->m_slider = MakeImage("Fill", &go->transform());
    slider->m_currLevelText = eng::GameObject::Create("Curr", &go->transform())->AddComponent<eng::Text>();
    slider->m_nextLevelText = eng::GameObject::Create("Next", &go->transform())->AddComponent<eng::Text>();
    go->SetActive(true);
    // Levels are stored from zero, so index 6 is shown as level 7 with 8 as the next.
    slider->ResetMe(6);
    EXPECT_EQ(slider->m_currLevelText->text(), "7");
    EXPECT_EQ(slider->m_nextLevelText->text(), "8");
    struct Case {
        float goal;
        const char* text;
    };
    // Percentages are cut off, not rounded: 2/3 gives 66.67 and shows 66%, and 0.999 stays at 99%,
    // so 100% appears only for a full goal.
    for (const Case& c : {Case{0.0f, "0%"}, Case{0.4f, "40%"}, Case{2.0f / 3.0f, "66%"}, Case{0.999f, "99%"},
                          Case{1.0f, "100%"}}) {
        slider->m_desiredAmount = c.goal;
        // The text is taken from the goal and no frame is run in between, so it does not depend on
        // what the image shows.
        EXPECT_EQ(slider->GetPercentString(), c.text) << c.goal;
    }
    slider->m_desiredAmount = 0.4f;
    Frames(1);
    EXPECT_FLOAT_EQ(slider->m_slider->fillAmount(), 0.4f); // no smoothing
}

class EnvironmentBarTest : public BarsTest {
protected:
    TqEnvironmentBar* MakeEnvironmentBar()
    {
        eng::GameObject* go = eng::GameObject::Create("EnvBar");
        go->SetActive(false);
        auto* bar = go->AddComponent<TqEnvironmentBar>();
        bar->m_slider = MakeImage("Fill", &go->transform());
        bar->m_sliderGlow = MakeImage("Glow", &go->transform());
        bar->m_pic = MakeImage("Pic", &go->transform());
        bar->m_pic->SetSprite("ui/map_1");
        bar->m_officeIcon = "ui/map_2";
        bar->m_newEnvironmentText = eng::GameObject::Create("New", &go->transform());
        go->SetActive(true);
        return bar;
    }
};

TEST_F(EnvironmentBarTest, FillsOneFifteenthAfterAPauseAndMarksAFullMap)
{
    TqEnvironmentBar* bar = MakeEnvironmentBar();
    EXPECT_FALSE(bar->m_newEnvironmentText->activeSelf());
    // Passing true places the fill directly and counts as finished; the later calls with false
    // wait and then fill.
    bar->SetDesiredAmount(13.0f / 15.0f, true);
    EXPECT_FLOAT_EQ(bar->Fill(), 13.0f / 15.0f);
    EXPECT_TRUE(bar->IsFinished());
    bar->SetDesiredAmount(14.0f / 15.0f, false);
    // 26 frames are about 0.433 s, just inside the pause, so the old amount must still show.
    Frames(26); // still waiting out the 0.45 s
    EXPECT_FLOAT_EQ(bar->Fill(), 13.0f / 15.0f);
    const int fill = FramesUntil([&] { return bar->IsFinished(); }, 120);
    // One fifteenth at 0.25 per second takes about 0.267 s, or 16 frames. The tolerance of three
    // frames covers the end of the pause.
    EXPECT_NEAR(fill * FRAME, (1.0f / 15.0f) / 0.25f, 0.05f);
    EXPECT_FALSE(bar->m_newEnvironmentText->activeSelf());
    bar->SetDesiredAmount(1.0f, false);
    // A result above 0 means the label was still hidden when the fill began and appeared within
    // the limit.
    EXPECT_GT(FramesUntil([&] { return bar->m_newEnvironmentText->activeSelf(); }, 200), 0);
    EXPECT_FLOAT_EQ(bar->Fill(), 1.0f);
    EXPECT_TRUE(bar->m_newEnvironmentText->activeSelf()); // the map is complete
}

TEST_F(EnvironmentBarTest, TheSecondMapShowsItsOwnPicture)
{
    // These are the two sides of the boundary: fifteen levels make a map, so index 14 is the last
    // of the first map and 15 opens the second.
    for (int level : {14, 15}) {
        SCOPED_TRACE(level);
        // The level is stored before the bar is built, because the bar picks its picture when it
        // wakes.
        UserData::SetCurrLevel(level);
        TqEnvironmentBar* bar = MakeEnvironmentBar();
        EXPECT_EQ(bar->m_pic->activeSprite(), level > 14 ? "ui/map_2" : "ui/map_1");
    }
}

} // namespace
