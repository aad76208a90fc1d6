#include "ScreensTestSupport.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullBackend.h"
#include "engine/audio/SoundBank.h"
#include "engine/ui/RichText.h"
#include "ui/screens/UIDiamondText.h"
#include "ui/screens/UIFadeIn.h"

#include <vector>

using namespace eng;
using namespace screenstest;

namespace {

// Counts the enable-time replays of the object it sits on.
class EnableCounter : public Behaviour {
public:
    int enables = 0;
    void OnEnable() override { ++enables; }
};

class DiamondTextTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        SoundBank::Clear();
        AudioSystem::Init(true);
        AudioSystem::Null()->SetRecording(true);
        AudioListener::SetPause(false);
        GameObject* player = LoadTemplate("Audio/AudioManager");
        ASSERT_NE(player, nullptr);
        Instantiate(*player);
        canvas = MakePageRoot("Hud", nullptr);
    }
    void TearDown() override
    {
        AudioSystem::Shutdown();
        ScreensTest::TearDown();
        SoundBank::Clear();
    }
    // A counter as on the pages: the widget on a pill, its text on a child.
    UIDiamondText* MakeCounter(bool dontCount = false)
    {
        RectTransform* pill = MakeRect("DiamondCounter", *canvas, {0, 0}, {340, 120});
        pill->gameObject().SetActive(false);
        RectTransform* label = MakeRect("Text", *pill, {0, 0}, {300, 100});
        label->gameObject().AddComponent<RichText>();
        counter = label->gameObject().AddComponent<EnableCounter>();
        auto* widget = pill->gameObject().AddComponent<UIDiamondText>();
        widget->m_dontCount = dontCount;
        pill->gameObject().SetActive(true);
        return widget;
    }
    static int Coins() { return AudioSystem::Null()->CountPlays(UIDiamondText::COINS_SOUND); }
    static std::string Shown(int n) { return UIDiamondText::GetPriceText(n); }

    RectTransform* canvas = nullptr;
    EnableCounter* counter = nullptr;
};

TEST_F(DiamondTextTest, PriceTextCarriesTheDiamondSprite)
{
    // Spelled out in full because the other tests build their expected text with this same
    // function and would not notice a change in its format.
    EXPECT_EQ(UIDiamondText::GetPriceText(1000), "<sprite=0><size=90%>1000</size>");
    EXPECT_EQ(UIDiamondText::GetPriceText(0), "<sprite=0><size=90%>0</size>");
}

TEST_F(DiamondTextTest, AGainCountsUpByTensThenOnesAndASpendShowsAtOnce)
{
    UserData::SetDiamonds(0);
    UIDiamondText* w = MakeCounter();
    Frame();
    EXPECT_EQ(w->m_text->text(), Shown(0));
    EXPECT_TRUE(w->IsFinished());

    UserData::AddDiamonds(100);
    EXPECT_FALSE(w->IsFinished());
    std::vector<int> seen;
    // The limit of 40 frames makes a counter that gets stuck fail the comparison instead of
    // looping forever.
    for (int i = 0; i < 40 && (seen.empty() || seen.back() != 100); ++i) {
        Frame();
        seen.push_back(w->m_currCoins);
    }
    // The leading 0 is the frame that notices the gain. At 80 there are 20 left, so it still steps
    // by ten; at 90 only 10 are left and it goes on by ones.
    const std::vector<int> expected = {0,  10, 20, 30, 40, 50, 60, 70, 80, 90, 91,
                                       92, 93, 94, 95, 96, 97, 98, 99, 100};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(w->m_text->text(), Shown(100));
    EXPECT_TRUE(w->IsFinished());

    // Exactly 15 left counts by ones from the start.
    UserData::AddDiamonds(15);
    // One frame notices the gain and the next takes the first step; a step of ten would give 110
    // here.
    Frames(2);
    EXPECT_EQ(w->m_currCoins, 101);

    UserData::SetDiamonds(40);
    Frame();
    EXPECT_EQ(w->m_currCoins, 40) << "spending shows at once";
    EXPECT_EQ(w->m_text->text(), Shown(40));
    EXPECT_TRUE(w->IsFinished());
}

TEST_F(DiamondTextTest, TheCoinsSoundPlaysForGainsAfterAQuietHalfSecond)
{
    UserData::SetDiamonds(50);
    UIDiamondText* w = MakeCounter();
    UserData::AddDiamonds(100); // before its first frame: still the first change
    Frame();
    EXPECT_EQ(Coins(), 0) << "the first change after creation is silent";
    EXPECT_EQ(w->m_currCoins, 50) << "and it counts up from the balance at creation";

    // About a second, enough to finish counting from 50 to 150 and to put the last change more
    // than half a second back.
    Frames(60);
    ASSERT_TRUE(w->IsFinished());
    UserData::AddDiamonds(20);
    Frame();
    EXPECT_EQ(Coins(), 1);
    Frames(10);
    UserData::AddDiamonds(5); // within half a second of the last change
    Frame();
    EXPECT_EQ(Coins(), 1);
    // Waits out the quiet time first, so that the silence of the spend comes from its being a
    // spend.
    Frames(60);
    UserData::RemoveDiamonds(30); // a spend is silent
    Frame();
    EXPECT_EQ(Coins(), 1);
}

TEST_F(DiamondTextTest, EachChangeReplaysTheTextPopAndDontCountJumps)
{
    UserData::SetDiamonds(10);
    UIDiamondText* w = MakeCounter(true);
    // Taken after creation, since activating the pill already enables the label once.
    const int before = counter->enables;
    Frame();
    EXPECT_EQ(counter->enables, before + 1) << "the first sync pops too";
    UserData::AddDiamonds(500);
    Frame();
    EXPECT_EQ(counter->enables, before + 2);
    EXPECT_EQ(w->m_currCoins, 510) << "no counting with m_dontCount";
    Frames(5);
    EXPECT_EQ(counter->enables, before + 2) << "no pop without a change";
}

TEST_F(DiamondTextTest, FadeInStartsClearOnEveryEnableAndRisesAtFivePerSecond)
{
    RectTransform* rt = MakeRect("Fader", *canvas, {0, 0}, {100, 100});
    rt->gameObject().SetActive(false);
    auto* group = rt->gameObject().AddComponent<CanvasGroup>();
    rt->gameObject().AddComponent<UIFadeIn>();
    rt->gameObject().SetActive(true);
    // Clear before any frame has run, so the reset belongs to the enabling itself.
    EXPECT_EQ(group->alpha(), 0.0f);
    // Six frames are 0.1 second, and 0.1 times 5 is 0.5. The twelve after that would reach 1.5, so
    // the exact 1 below shows that the alpha is capped.
    Frames(6);
    EXPECT_NEAR(group->alpha(), 0.5f, 1e-4f);
    Frames(12);
    EXPECT_EQ(group->alpha(), 1.0f);
    rt->gameObject().SetActive(false);
    rt->gameObject().SetActive(true);
    EXPECT_EQ(group->alpha(), 0.0f);
}

} // namespace
