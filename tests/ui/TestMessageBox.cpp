/*
 * Drives the message box and the text pop-up through real taps on the game's own page templates.
 * The fixture loads the page manager template, takes both pages from their static instances after
 * one frame, and adds a receiver that records the answers it is sent. A test opens a page, waits
 * until it has faded in, taps at a control's screen position and then looks at the recorded
 * answers and the page's state. The last test loads page templates by path and needs a type
 * registered for the ad page before it does so.
 */
#include "PagesTestSupport.h"

#include "engine/core/ObjectFile.h"
#include "engine/core/Reflect.h"
#include "engine/ui/TextGraphic.h"
#include "text/theLocalizer.h"
#include "ui/UIPzMessageBox.h"
#include "ui/UITextPopupMenu.h"

#include <gmock/gmock.h>

using namespace eng;
using namespace pagestest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

namespace {

class Receiver : public UIPage {
public:
    std::vector<std::pair<MB, std::string>> answers;
    bool reopen = false;
    // Records the answer first and may then open the box again from inside the callback, which is
    // the re-entrant case that the follow-up test relies on. The flag is not cleared here, so a
    // further answer would open yet another box.
    void OnMessageReceiver(MB mbSent, const std::string& id) override
    {
        answers.emplace_back(mbSent, id);
        if (reopen)
            UIPzMessageBox::instance->ShowMessage("Again", "Sure?", MB::INVALID, MB::YES, MB::NO, this, "again");
    }
};

// The game's page manager template with its message box and one-text pop-up.
class MessageBoxTest : public PagesTest {
protected:
    void SetUp() override
    {
        // The order matters: assets and the localiser are set up before the template is loaded,
        // and a frame runs before the static instances are read. The assertions stop the set-up
        // early, because the tests use both pointers without checking them.
        PagesTest::SetUp();
        UseGameAssets();
        Pz::theLocalizer::Initialize();
        GameObject* tpl = LoadTemplate("UIs/UIHandler");
        ASSERT_NE(tpl, nullptr);
        Instantiate(*tpl);
        Frame();
        box = UIPzMessageBox::instance.Get();
        popup = UITextPopupMenu::instance.Get();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(popup, nullptr);
        receiver = GameObject::Create("Receiver")->AddComponent<Receiver>();
    }
    void TearDown() override
    {
        // The hook is static and outlives the test, while the lambda put there captures a local
        // vector by reference. Left in place, it would refer to a vector that no longer exists.
        UITextPopupMenu::showVideoAds = nullptr;
        PagesTest::TearDown();
    }

    static bool Shown(const Ref<RectTransform>& rt) { return rt && rt->gameObject().activeSelf(); }
    // Relies on the template giving the button a child named "Label" that carries a TextGraphic;
    // neither lookup is checked.
    static std::string Label(const RectTransform& button)
    {
        return button.transform().Find("Label")->gameObject().GetComponent<TextGraphic>()->text();
    }
    // Drops z and takes the world position as screen pixels, which is what Tap expects.
    static glm::vec2 ScreenOf(const Transform& t) { return glm::vec2(t.position()); }
    void Open(MB primary, MB secondary, MB tertiary)
    {
        box->ShowMessage("Title", "Body", primary, secondary, tertiary, receiver, "id");
        // Thirty frames are half a second, enough for the buttons to be in their final place when
        // a test taps them.
        Frames(30); // faded in, the pop settled
    }

    UIPzMessageBox* box = nullptr;
    UITextPopupMenu* popup = nullptr;
    Receiver* receiver = nullptr;
};

TEST_F(MessageBoxTest, ButtonsShowByAnswerAndASingleSideAnswerIsCentred)
{
    const glm::vec3 secHome = box->m_vSecondaryOrgPos;
    const glm::vec3 terHome = box->m_vTertiaryOrgPos;
    // If both home positions were the same, the middle would equal them too and the position
    // checks below would prove nothing.
    ASSERT_NE(secHome, terHome);
    const glm::vec3 middle = (secHome + terHome) * 0.5f;
    struct Case {
        MB primary, secondary, tertiary;
        bool p, s, t;
        glm::vec3 secPos, terPos;
    };
    // The rows run on one box without a reset, so they also check that a centred button goes home
    // again: the third row moves the secondary to the middle and the fourth expects it back. A
    // side button is centred when it is the one button showing. COUNT in the last row hides its
    // button just as INVALID does.
    const Case cases[] = {
        {MB::OK, MB::INVALID, MB::INVALID, true, false, false, secHome, terHome},
        {MB::INVALID, MB::INVALID, MB::NO, false, false, true, secHome, middle},
        {MB::INVALID, MB::YES, MB::INVALID, false, true, false, middle, terHome},
        {MB::OK, MB::YES, MB::NO, true, true, true, secHome, terHome},
        {MB::INVALID, MB::COUNT, MB::CANCEL, false, false, true, secHome, middle},
    };
    for (const Case& c : cases) {
        box->ShowMessage("Title", "Body", c.primary, c.secondary, c.tertiary, nullptr, "");
        Frame();
        SCOPED_TRACE(std::string(MBName(c.primary)) + " " + MBName(c.secondary) + " " + MBName(c.tertiary));
        EXPECT_EQ(Shown(box->m_primaryButton), c.p);
        EXPECT_EQ(Shown(box->m_secondaryButton), c.s);
        EXPECT_EQ(Shown(box->m_tertiaryButton), c.t);
        EXPECT_EQ(box->m_secondaryButton->anchoredPosition3D(), c.secPos);
        EXPECT_EQ(box->m_tertiaryButton->anchoredPosition3D(), c.terPos);
    }
    // The log must hold the three answer names joined by spaces, as in the fourth row.
    EXPECT_THAT(m_log, testing::Contains(HasSubstr("OK YES NO")));
}

TEST_F(MessageBoxTest, LabelsComeFromTheLocaliserAndTextsFromTheCaller)
{
    // Read before the box opens, so that the later comparison shows CONTINUE did not replace the
    // label.
    const std::string primaryLabel = Label(*box->m_primaryButton);
    Open(MB::CONTINUE, MB::RETRY, MB::QUIT);
    EXPECT_EQ(Label(*box->m_secondaryButton), "RETRY");
    EXPECT_EQ(Label(*box->m_tertiaryButton), "QUIT");
    EXPECT_EQ(Label(*box->m_primaryButton), primaryLabel) << "the primary label is the page's own";
    EXPECT_EQ(box->m_titleText->text(), "Title");
    EXPECT_EQ(box->m_messageText->text(), "Body");
    EXPECT_TRUE(box->IsModalUI());
    EXPECT_EQ(UIHandler::I()->ActivedMenus().front().Get(), box) << "the box lies above every page";
}

TEST_F(MessageBoxTest, PressedAnswerGoesToTheReceiverAndClosesTheBox)
{
    Open(MB::OK, MB::YES, MB::NO);
    Tap(ScreenOf(*box->m_secondaryButton));
    EXPECT_THAT(receiver->answers, ElementsAre(Pair(MB::YES, "id")));
    EXPECT_FALSE(box->IsEnabled());

    // A touch just outside a button reaches it over the backdrop.
    Open(MB::OK, MB::YES, MB::NO);
    const Rect r = box->m_tertiaryButton->rect();
    // Half the width leads from the centre to the right edge, and 25 more puts the touch outside
    // the button but within its touch margin.
    Tap(ScreenOf(*box->m_tertiaryButton) + glm::vec2(r.width * 0.5f + 25.0f, 0.0f));
    EXPECT_EQ(receiver->answers.back().first, MB::NO);

    // The backdrop answers the primary code, but only while the primary button shows.
    Open(MB::OK, MB::YES, MB::NO);
    Tap({40, 40});
    EXPECT_EQ(receiver->answers.back().first, MB::OK);
    Open(MB::INVALID, MB::YES, MB::NO);
    Tap({40, 40});
    // The three answers so far are YES, NO and OK. With no primary button the backdrop tap adds
    // none and the box stays open.
    EXPECT_EQ(receiver->answers.size(), 3u);
    EXPECT_TRUE(box->IsEnabled());
    Tap(CENTRE + glm::vec2(0, 150)); // the message: not a button
    EXPECT_EQ(receiver->answers.size(), 3u);

    // Without a receiver the box just closes.
    box->ShowMessage("T", "M", MB::OK, MB::INVALID, MB::INVALID, nullptr, "");
    Frames(30);
    Tap(ScreenOf(*box->m_primaryButton));
    EXPECT_FALSE(box->IsEnabled());
}

TEST_F(MessageBoxTest, AReceiverMayOpenAFollowUpBox)
{
    receiver->reopen = true;
    Open(MB::OK, MB::INVALID, MB::INVALID);
    Tap(ScreenOf(*box->m_primaryButton));
    ASSERT_EQ(receiver->answers.size(), 1u);
    // This fails if the box closes itself after calling the receiver, because that would shut the
    // box the receiver has just opened.
    EXPECT_TRUE(box->IsEnabled()) << "the follow-up box stays open";
    EXPECT_EQ(box->m_sReceiverID, "again");
}

TEST_F(MessageBoxTest, TextPopupVariantsAndTheirButtons)
{
    popup->ShowText("ADS NOT AVAILABLE!", "GOT IT", nullptr);
    Frames(30);
    EXPECT_TRUE(popup->m_gotItPopup->activeSelf());
    EXPECT_FALSE(popup->m_outOfFunsPopup->activeSelf());
    EXPECT_EQ(popup->m_popupText->text(), "ADS NOT AVAILABLE!");
    EXPECT_EQ(popup->m_buttonText->text(), "GOT IT");
    EXPECT_TRUE(UIHandler::I()->HaveModalNode());
    Transform* gotIt = popup->m_gotItPopup->transform().Find("GotItButton");
    Tap(ScreenOf(*gotIt));
    // Read right after the tap with no frame in between, so a page that merely started to fade out
    // would fail here.
    EXPECT_FALSE(popup->gameObject().activeSelf()) << "closing hides at once";
    EXPECT_FALSE(UIHandler::I()->HaveModalNode());

    // No video ready: the game manager shows the notice again, which must stay up.
    std::vector<std::pair<int, int>> videos;
    // Opens the other variant from inside the button's own handler. The page must not hide itself
    // after this call returns false, or the new notice would vanish with it.
    UITextPopupMenu::showVideoAds = [&](int place, int extra) {
        videos.emplace_back(place, extra);
        UITextPopupMenu::instance->ShowText("ADS NOT AVAILABLE!", "OK", nullptr);
        return false;
    };
    popup->ShowOutOfFunsText("Not Enough Gems!", nullptr);
    Frames(30);
    EXPECT_FALSE(popup->m_gotItPopup->activeSelf());
    // Both variants write their message to the same text field; the active holder object tells
    // them apart.
    EXPECT_EQ(popup->m_popupText->text(), "Not Enough Gems!");
    Tap(ScreenOf(*popup->m_outOfFunsPopup->transform().Find("OutOfFunsVideoAdsButton")));
    EXPECT_THAT(videos, ElementsAre(Pair(0, 100)));
    EXPECT_TRUE(popup->IsEnabled());
    EXPECT_TRUE(popup->m_gotItPopup->activeSelf());
    EXPECT_EQ(popup->m_buttonText->text(), "OK");

    // The out-of-funds notice can be dismissed without a video.
    popup->ShowOutOfFunsText("Not Enough Gems!", nullptr);
    Frames(30);
    Tap(ScreenOf(*popup->m_outOfFunsPopup->transform().Find("GotItButton")));
    EXPECT_FALSE(popup->gameObject().activeSelf());
    // Still the one request from the earlier tap, so dismissing asked for no video.
    EXPECT_EQ(videos.size(), 1u);
}

// The countdown page belongs to the ad layer; a stand-in with its fields checks the
// template when that layer is not linked.
class ShowAdPopUpStandIn : public UIPage {
public:
    Ref<GameObject> m_holder;
    Ref<TextGraphic> m_showAdsText;
    Ref<TextGraphic> m_countText;
    // The strings are the keys under which the template stores its values, so they must match it
    // exactly. The base call comes first so that the fields every page has are read as well.
    void Reflect(Fields& f) override
    {
        UIPage::Reflect(f);
        f.Field("m_holder", m_holder);
        f.Field("m_showAdsText", m_showAdsText);
        f.Field("m_countText", m_countText);
    }
};

TEST_F(PagesTest, PageTemplatesLoad)
{
    UseGameAssets();
    if (!TypeRegistry::Find("PzShowAdPopUp"))
        TypeRegistry::Register<ShowAdPopUpStandIn>("PzShowAdPopUp");
    for (const char* path : {"UIs/UIPzMessageBox", "UIs/UITextPopupMenu", "UIs/TextPopups", "UIs/ShowAdCanvas", "UIs/UIHandler"})
        EXPECT_NE(LoadTemplate(path), nullptr) << path;
    GameObject* ad = Instantiate(*LoadTemplate("UIs/ShowAdCanvas"));
    Frame();
    auto* page = ad->GetComponent<UIPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsModalUI());
    EXPECT_FALSE(ad->activeSelf()) << "pages start hidden";
    // A template may load and still leave complaints in the log, so no line starting with "E " is
    // accepted either.
    EXPECT_THAT(m_log, testing::Not(testing::Contains(testing::StartsWith("E "))));
}

} // namespace
