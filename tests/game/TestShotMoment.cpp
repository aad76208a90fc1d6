// Moments of play recognised on the real game scene, and scripted taps on its pages.
#include "game/FrameProfile.h"
#include "game/ShotMoment.h"
#include "game/TapScript.h"

#include "tests/play/PlayTestSupport.h"

#include "ui/screens/UIEndGame.h"
#include "ui/screens/UIHome.h"
#include "ui/screens/UISettings.h"

#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"

#include <memory>
#include <stdexcept>
#include <sstream>

namespace {

using playtest::FRAME;

ShotMomentRequest Moment(const std::string& text)
{
    ShotMomentRequest request;
    std::string error;
    EXPECT_TRUE(ParseShotMoment(text, request, error)) << error;
    return request;
}

class ShotMomentTest : public playtest::LevelPlayTest {
protected:
    // Every moment looks at every frame in its present phase, as in the game.
    void Watch(std::vector<std::string> moments)
    {
        for (const std::string& m : moments) {
            m_moments.push_back(std::make_unique<ShotMoment>(Moment(m)));
            m_moments.back()->Attach();
        }
    }
    const ShotMoment& Get(const std::string& text) const
    {
        for (const auto& m : m_moments)
            if (m->request().text == text)
                return *m;
        throw std::runtime_error("no moment " + text);
    }
    int Frames(float seconds) const { return static_cast<int>(std::lround(seconds / FRAME)); }

    std::vector<std::unique_ptr<ShotMoment>> m_moments;
};

// The home view is recognised once its page has faded in and held still, before play;
// the aim after its marker has swept for a while; the hit a moment after it scored.
TEST_F(ShotMomentTest, HomeAimAndHitFollowThePlay)
{
    ASSERT_NE(MakePages({"UIs/UIHome"}), nullptr);
    MakeBottleRow(2);
    Watch({"home", "aim", "hit"});
    TqLevelManager* lm = StartGameScene();
    ASSERT_NE(lm, nullptr) << Errors();

    ASSERT_TRUE(RunUntil([&] { return Get("home").reached(); }, 300)) << Errors();
    EXPECT_FALSE(lm->IsStarted());
    const UIPage* home = UIHandler::I() ? UIHandler::I()->GetMenu(typeid(UIHome)) : nullptr;
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->IsEnabled());
    EXPECT_GE(home->TransitionFactor(), ShotMoment::PAGE_SHOWN);
    EXPECT_FALSE(Get("aim").reached());

    ASSERT_TRUE(TapToPlay());
    int sweepFrom = -1;
    ASSERT_TRUE(RunUntil([&] {
        const TqTargetMov* aim = Aim();
        if (sweepFrom < 0 && aim && aim->IsMarkerShown() && (aim->IsSweepingX() || aim->IsSweepingY()))
            sweepFrom = eng::Time::frameCount;
        return Get("aim").reached();
    }));
    ASSERT_GE(sweepFrom, 0);
    EXPECT_NEAR(Get("aim").reachedFrame() - sweepFrom, Frames(ShotMoment::AIM_SWEEP), 1);
    EXPECT_FALSE(Get("hit").reached());

    ASSERT_TRUE(AimPerfect());
    int scoredAt = -1;
    ASSERT_TRUE(RunUntil([&] {
        if (scoredAt < 0 && lm->m_scoreInLevel > 0)
            scoredAt = eng::Time::frameCount;
        return Get("hit").reached();
    }, 600));
    ASSERT_GE(scoredAt, 0);
    EXPECT_NEAR(Get("hit").reachedFrame() - scoredAt, Frames(ShotMoment::HIT_DELAY), 1);
    EXPECT_FALSE(lm->IsFinished()); // one bottle is still standing
}

// A won level is a win and never a loss, a level lost by a bad kick the other way round.
// The end page holds the level: the moment comes a while after the level ended, or,
// when the player claims sooner, on the frame the page closes.
TEST_F(ShotMomentTest, WinAndLossAreToldApart)
{
    struct Case {
        const char* name;
        bool win;
        bool claimEarly;
    };
    for (const Case& c : {Case{"won", true, false}, Case{"lost", false, false}, Case{"lost, claimed early", false, true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        UIHandler* pages = MakePages({"UIs/UIEndGame"});
        ASSERT_NE(pages, nullptr);
        UserData::SetCurrLevel(4);
        MakeBottleRow(1);
        Watch({"win", "loss"});
        TqLevelManager* lm = StartGameScene();
        ASSERT_NE(lm, nullptr) << Errors();
        ASSERT_TRUE(TapToPlay());
        ASSERT_TRUE(c.win ? AimPerfect() : AimBadKick());
        ASSERT_TRUE(RunUntil([&] { return lm->IsFinished(); }, 600));
        const int finishedAt = eng::Time::frameCount;
        const ShotMoment& wanted = Get(c.win ? "win" : "loss");
        const UIPage* endPage = pages->GetMenu(typeid(UIEndGame));
        ASSERT_NE(endPage, nullptr);
        if (c.claimEarly) {
            ASSERT_TRUE(RunUntil([&] {
                return endPage->IsEnabled() && endPage->TransitionFactor() > 0.99f &&
                       eng::Time::frameCount - finishedAt >= Frames(ShotMoment::END_EARLIEST);
            }));
            EXPECT_FALSE(wanted.reached());
            ASSERT_TRUE(PressButton(*endPage, "ClaimButton"));
            ASSERT_TRUE(wanted.reached()) << "the claim reloads the level: its last frame is the moment";
            EXPECT_LT(wanted.reachedFrame() - finishedAt, Frames(ShotMoment::END_DELAY));
        } else {
            ASSERT_TRUE(RunUntil([&] { return wanted.reached(); }, 900)) << Errors();
            EXPECT_NEAR(wanted.reachedFrame() - finishedAt, Frames(ShotMoment::END_DELAY), 1);
            const eng::GameObject* panel = (c.win ? lm->m_winPanel : lm->m_losePanel).Get();
            ASSERT_NE(panel, nullptr);
            EXPECT_TRUE(panel->activeInHierarchy());
        }
        RunUntil([] { return false; }, 240);
        EXPECT_FALSE(Get(c.win ? "loss" : "win").reached());
        m_moments.clear();
    }
}

// A scripted tap presses the home page's button like a finger; the page it opens is the
// moment, once it has settled; a moment after taps waits for them.
TEST_F(ShotMomentTest, ATapOpensThePageThatIsTheMoment)
{
    ASSERT_NE(MakePages({"UIs/UIHome", "UIs/UISettings"}), nullptr);
    MakeBottleRow(1);
    TapScript taps({"Settings*"});
    ShotMoment settings(Moment("page:UISettings"));
    ShotMoment home(Moment("home"));
    std::string error;
    ASSERT_TRUE(settings.Validate(error)) << error;
    taps.Attach();
    settings.Attach(&taps);
    home.Attach(&taps);
    ASSERT_NE(StartGameScene(), nullptr) << Errors();

    ASSERT_TRUE(RunUntil([&] { return settings.reached(); }, 600)) << Errors();
    EXPECT_TRUE(taps.Done());
    EXPECT_FALSE(home.reached()); // the settings page was not settled before the taps ended
    const UIPage* page = UIHandler::I()->GetMenu(typeid(UISettings));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsEnabled());
    EXPECT_FALSE(Manager()->IsStarted()) << "the tap went to the button, not to the play area";
}

TEST_F(ShotMomentTest, UnknownPagesAndButtonsAreReported)
{
    ShotMoment unknown(Moment("page:UINoSuchPage"));
    std::string error;
    EXPECT_FALSE(unknown.Validate(error));
    EXPECT_NE(error.find("UINoSuchPage"), std::string::npos) << error;

    MakeBottleRow(1);
    TapScript taps({"NoSuchButton"});
    taps.Attach();
    ASSERT_NE(StartGameScene(), nullptr) << Errors();
    eng::Engine::RunFrames(120);
    EXPECT_FALSE(taps.Done());
    EXPECT_EQ(taps.NotDoneMessage(120), "tap NoSuchButton not done in 120 frames");
    EXPECT_EQ(unknown.NotReachedMessage(120), "moment page:UINoSuchPage not reached in 120 frames");
}

TEST(TapScript, MatchesExactNamesOrPrefixes)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"SkinButton", "SkinButton", true},   {"SkinButton", "SkinButton0", false},
        {"SkinButton*", "SkinButton0", true}, {"SkinButton*", "SkinButton", true},
        {"Skin*", "ChaSkinButton0", false},   {"skinbutton", "SkinButton", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TapScript::Matches(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

// With the null back end a frame's time is the whole simulated frame; the line carries
// every figure.
TEST(FrameProfile, CountsEveryFrameHeadless)
{
    eng::Engine::ResetAll();
    FrameProfile profile;
    eng::RenderSystem render(std::make_unique<eng::NullRenderBackend>());
    profile.Attach(render);
    eng::Engine::RunFrames(12);
    EXPECT_EQ(profile.frames(), 12);
    EXPECT_FALSE(profile.measuresRendering());
    EXPECT_EQ(profile.maxDrawCalls(), 0);
    EXPECT_GT(profile.startupMs(), 0.0);
    EXPECT_GE(profile.PercentileMs(95.0), profile.PercentileMs(50.0));
    EXPECT_GT(FrameProfile::PeakRssMb(), 1.0);

    std::istringstream line(profile.Line());
    std::vector<std::string> words;
    for (std::string w; line >> w;)
        words.push_back(w);
    const std::vector<std::string> keys = {"profile",  "frames",     "frame_ms_avg", "frame_ms_p95",
                                           "draw_calls_max", "startup_ms", "peak_rss_mb"};
    ASSERT_EQ(words.size(), 13u) << profile.Line();
    EXPECT_EQ(words[0], "profile");
    for (size_t i = 1; i < keys.size(); ++i)
        EXPECT_EQ(words[2 * i - 1], keys[i]) << profile.Line();
    EXPECT_EQ(words[2], "12");
    eng::Engine::ResetAll();
}

} // namespace
