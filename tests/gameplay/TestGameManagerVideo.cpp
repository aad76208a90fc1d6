// The game manager's reward video without a video ready: the text pop-up says so, and
// the pop-up's own video button reaches the manager through the hook it installs.
#include "tests/gameplay/LevelTestSupport.h"

#include "engine/ui/Button.h"
#include "engine/ui/TextGraphic.h"
#include "gameplay/level/TqGameManager.h"
#include "gameplay/level/TqLevelManager.h"
#include "ui/UITextPopupMenu.h"

namespace {

class GameManagerVideoTest : public leveltest::LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        // Run state kept in statics outlives a test, so it is cleared before a new manager is
        // made.
        TqLevelManager::ResetRunState();
        eng::GameObject* t = eng::LoadTemplate("UIs/UITextPopupMenu");
        // A fatal failure here keeps the test body from running, so the bodies can use the pop-up
        // without checking it again.
        ASSERT_NE(t, nullptr);
        m_popup = eng::Instantiate(*t)->GetComponent<UITextPopupMenu>();
        ASSERT_NE(m_popup, nullptr);
        m_manager = eng::GameObject::Create("GameManager")->AddComponent<TqGameManager>();
    }

    // A missing label reads as an empty string, so it fails the text comparison instead of
    // crashing the test.
    std::string PopupText() const { return m_popup->m_popupText ? m_popup->m_popupText->text() : ""; }
    std::string ButtonText() const { return m_popup->m_buttonText ? m_popup->m_buttonText->text() : ""; }

    UITextPopupMenu* m_popup = nullptr;
    TqGameManager* m_manager = nullptr;
};

TEST_F(GameManagerVideoTest, NoVideoShowsTheNoticeWithOKAndGrantsNothing)
{
    const int diamonds = UserData::GetDiamonds();
    // The call goes through the base class's shared instance, so it also proves that creating the
    // manager registered it there.
    EXPECT_FALSE(Pz::PzGameManager::I->ShowVideoAds(TqGameManager::x5Coins, -1)); // virtual: the game's override
    EXPECT_TRUE(m_popup->IsEnabled());
    EXPECT_EQ(PopupText(), "ADS NOT AVAILABLE!");
    EXPECT_EQ(ButtonText(), "OK");
    EXPECT_FALSE(m_manager->m_waittingForVideo); // nothing left to wait for
    EXPECT_FALSE(TqLevelManager::X5COINS);
    EXPECT_EQ(UserData::GetDiamonds(), diamonds);
}

TEST_F(GameManagerVideoTest, TheOutOfFundsVideoButtonLeavesTheNoticeUp)
{
    // The hook is static and must be in place before the button is pressed, or the press would
    // have nothing to call.
    ASSERT_TRUE(UITextPopupMenu::showVideoAds);
    m_popup->ShowOutOfFunsText("Not Enough Gems!", nullptr);
    // The button is looked up by object name, because the click handler tells its buttons apart by
    // the one it is given.
    eng::Button* video = nullptr;
    for (const auto& b : m_popup->m_buttons)
        if (b && b->gameObject().name() == UITextPopupMenu::VIDEO_BUTTON)
            video = b.Get();
    ASSERT_NE(video, nullptr);
    m_popup->OnButtonClicked(*video);
    EXPECT_TRUE(m_popup->IsEnabled());
    EXPECT_EQ(PopupText(), "ADS NOT AVAILABLE!");
    // The notice replaces the offer inside the same pop-up: the panels swap while the pop-up stays
    // open, so handling the click must not close it afterwards.
    EXPECT_TRUE(m_popup->m_gotItPopup->activeSelf());
    EXPECT_FALSE(m_popup->m_outOfFunsPopup->activeSelf());
}

} // namespace
