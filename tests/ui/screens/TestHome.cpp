#include "ScreensTestSupport.h"
#include "data/UnlockRules.h"

#include "engine/core/Application.h"
#include "engine/core/Settings.h"
#include "engine/ui/Image.h"
#include "ui/screens/UIHome.h"
#include "ui/screens/UISettings.h"
#include "ui/screens/UISkins.h"

#include <filesystem>

using namespace screenstest;

namespace {

// The macro has to be a string literal, because it is joined to the path at compile time. Open and
// the last test use the answer to leave out the skins page when its template is absent.
bool HaveSkinsPage() { return std::filesystem::exists(VANTREL_SOURCE_DIR "/assets/UIs/UISkins.json"); }

class HomeTest : public ScreensTest {
protected:
    void Open()
    {
        handler = HaveSkinsPage() ? StartPages({"UIs/UIHome", "UIs/UISettings", "UIs/UISkins"})
                                  : StartPages({"UIs/UIHome", "UIs/UISettings"});
        ASSERT_NE(handler, nullptr);
        home = handler->GetMenu<UIHome>();
        ASSERT_NE(home, nullptr);
        handler->GotoMenu<UIHome>(false, false);
        Settle();
    }
    std::string IconSprite() const { return home->m_characterIcon->sprite(); }
    std::string CountText() const { return home->m_characterUnlockText->text(); }

    UIHandler* handler = nullptr;
    UIHome* home = nullptr;
};

TEST_F(HomeTest, SwapCyclesOwnedCharactersAndTheIconAndCountFollow)
{
    // Character 4 joins 0 and 1, which are owned from the start. That gives the count of 3 and the
    // cycle 0, 1, 4, 0 below; 2 and 3 are locked and are passed over.
    UserData::SetCurrCharacter(0);
    UserData::SetCharacterOwned(4, false);
    Open();
    const std::string all = std::to_string(m_resources->m_characters.size());
    EXPECT_EQ(IconSprite(), "icon_char_0");
    EXPECT_EQ(CountText(), "3/" + all);

    for (int expected : {1, 4, 0}) {
        ASSERT_TRUE(Press("SwapCharacterButton"));
        EXPECT_EQ(UserData::GetCurrCharacter(), expected);
        EXPECT_EQ(IconSprite(), "icon_char_" + std::to_string(expected));
    }
    EXPECT_EQ(CountText(), "3/" + all);
}

TEST_F(HomeTest, NewBadgeFollowsWhatTheBalanceCanBuy)
{
    auto ownAllBottles = [this] {
        for (size_t id = 0; id < m_resources->m_skinsCondition.size(); ++id)
            UserData::SetBottleOwned(static_cast<int>(id), false);
    };
    auto ownAllCharacters = [this] {
        for (const CharacterSkin& c : m_resources->m_characters)
            UserData::SetCharacterOwned(c.id, false);
    };
    Open();
    struct Case {
        const char* what;
        bool allBottles, allCharacters;
        int diamonds;
        bool badge;
    };
    const Case cases[] = {
        {"bottle price not reached", false, false, UnlockRules::UNLOCK_BOTTLE_COINS - 1, false},
        {"bottle price reached", false, false, UnlockRules::UNLOCK_BOTTLE_COINS, true},
        {"bottles done, character price not reached", true, false, UnlockRules::UNLOCK_CHARACTERS_COINS - 1, false},
        {"bottles done, character price reached", true, false, UnlockRules::UNLOCK_CHARACTERS_COINS, true},
        {"everything owned", true, true, 50000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.allBottles)
            ownAllBottles();
        if (c.allCharacters)
            ownAllCharacters();
        UserData::SetDiamonds(c.diamonds);
        home->Enable(false);
        Settle();
        home->Enable(true);
        Frame();
        EXPECT_EQ(Shown(home->m_newIcon.Get()), c.badge);
    }
}

TEST_F(HomeTest, IsNotModalSoTapsOutsideItsButtonsReachThePlayArea)
{
    UserData::SetCurrCharacter(0);
    Open();
    EXPECT_FALSE(handler->HaveModalNode());
    Tap(pagestest::CENTRE);
    EXPECT_TRUE(home->IsEnabled());
    EXPECT_EQ(UserData::GetCurrCharacter(), 0) << "only the swap button swaps";
}

TEST_F(HomeTest, SettingsOpensOverTheHomePageWithoutBeingStacked)
{
    Open();
    // Taken before the press, so the comparison shows that opening the settings added nothing to
    // the stack.
    const size_t stack = handler->m_menuStack.size();
    ASSERT_TRUE(Press("SettingsButton"));
    Settle();
    UISettings* settings = handler->GetMenu<UISettings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->IsEnabled());
    EXPECT_TRUE(handler->HaveModalNode());
    EXPECT_EQ(handler->m_menuStack.size(), stack);

    Tap({540, 100}); // the backdrop, below the panel
    Settle();
    EXPECT_FALSE(settings->gameObject().activeSelf());
    EXPECT_TRUE(home->IsEnabled()) << "the home page is left as it was";
    EXPECT_FALSE(handler->HaveModalNode());
}

TEST_F(HomeTest, RateOpensTheStorePageAndSkinsOpensTheSkinsPage)
{
    std::vector<std::string> opened;
    eng::Settings::Set("game.store_link", "https://store.example/{0}");
    eng::Settings::Set("game.package_id", "com.example.game");
    eng::Application::openUrlHandler = [&opened](const std::string& url) { opened.push_back(url); };
    Open();
    ASSERT_TRUE(Press("RateButton"));
    eng::Application::openUrlHandler = nullptr;
    eng::Settings::Clear();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://store.example/com.example.game");

    EXPECT_EQ(home->gameObject().transform().Find("LeftBar/LeaderboardButton"), nullptr)
        << "no ranks button without a leaderboard service";
    EXPECT_TRUE(home->IsEnabled());

    if (!HaveSkinsPage())
        GTEST_SKIP() << "skins page template not there yet";
    ASSERT_TRUE(Press("SkinButton"));
    Settle();
    EXPECT_TRUE(handler->IsCurrMenu(typeid(UISkins)));
}

} // namespace

namespace {

TEST_F(HomeTest, TheBackKeyClosesTheTopPageAndDoesNothingOnTheHomeView)
{
    Open();
    BackKey();
    Settle();
    EXPECT_TRUE(home->IsEnabled()) << "the home view stays";
    EXPECT_TRUE(handler->IsCurrMenu(typeid(UIHome)));

    ASSERT_TRUE(Press("SettingsButton"));
    Settle();
    ASSERT_TRUE(handler->IsMenuEnabled(typeid(UISettings)));
    BackKey();
    Settle();
    EXPECT_FALSE(handler->IsMenuEnabled(typeid(UISettings))) << "Escape closes the settings";
    EXPECT_TRUE(home->IsEnabled()) << "one press closes one page, not the home view under it";

    if (!HaveSkinsPage())
        GTEST_SKIP() << "skins page template not there yet";
    ASSERT_TRUE(Press("SkinButton"));
    Settle();
    ASSERT_TRUE(handler->IsCurrMenu(typeid(UISkins)));
    BackKey();
    Settle();
    EXPECT_FALSE(handler->IsMenuEnabled(typeid(UISkins))) << "Escape closes the skins page";
    EXPECT_TRUE(handler->IsCurrMenu(typeid(UIHome)));
    EXPECT_TRUE(home->IsEnabled());
}

} // namespace
