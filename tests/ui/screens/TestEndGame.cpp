#include "ScreensTestSupport.h"

#include "gameplay/level/TqLevelManager.h"
#include "ui/screens/UIEndGame.h"

#include <string>

using namespace screenstest;

namespace {

class EndGameTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        UIHandler* handler = StartPages({"UIs/UIEndGame"});
        ASSERT_NE(handler, nullptr);
        page = handler->GetMenu<UIEndGame>();
        ASSERT_NE(page, nullptr);
    }
    UIEndGame* page = nullptr;
};

TEST_F(EndGameTest, ShowsOneHolderAndWithoutAVideoOnlyThePlainClaim)
{
    struct Case {
        bool haveCoin;
        bool noCoin, claim, claimX5;
    };
    for (const Case c : {Case{true, false, true, false}, Case{false, true, false, false}, Case{true, false, true, false}}) {
        SCOPED_TRACE(c.haveCoin);
        page->ShowUI(c.haveCoin);
        Settle();
        EXPECT_TRUE(page->IsEnabled());
        EXPECT_TRUE(page->IsModalUI());
        EXPECT_EQ(Shown(page->m_noCoinHolder.Get()), c.noCoin);
        EXPECT_EQ(Shown(page->m_claimHolder.Get()), c.claim);
        EXPECT_EQ(Shown(page->m_claimX5Holder.Get()), c.claimX5);
        EXPECT_EQ(FindButton("ClaimX5Button"), nullptr);
        EXPECT_EQ(TextOf(page->m_claimX5Holder.Get()), "CLAIM x" + std::to_string(TqLevelManager::VIDEO_CLAIM_FACTOR))
            << "the video claim says the factor the level pays";

        ASSERT_TRUE(Press("ClaimButton"));
        EXPECT_FALSE(page->IsEnabled()) << "the level sequence waits for exactly this";
        Settle();
        EXPECT_FALSE(page->gameObject().activeSelf());
    }
}

} // namespace
