/*
 * Covers a set of static helpers: angle arithmetic, a typed search through child objects, links
 * opened from settings, and an online check. The last two reach the platform through replaceable
 * handlers, so opened addresses are collected in a list instead of being shown, and connectivity
 * is whatever the test's function returns. The angle tests need no world and therefore run without
 * the fixture.
 */
#include "AppTestSupport.h"

#include "app/PzHelper.h"
#include "engine/core/Application.h"

namespace {

using Pz::PzHelper;

class PzHelperTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The handler is static and captures the fixture, so it has to be cleared in TearDown
        // before the fixture goes away.
        eng::Application::openUrlHandler = [this](const std::string& url) { m_opened.push_back(url); };
    }
    void TearDown() override
    {
        eng::Application::openUrlHandler = nullptr;
        PzHelper::reachability = nullptr;
        AppTest::TearDown();
    }
    std::vector<std::string> m_opened;
};

TEST(PzHelperAngles, AngleIsSignedBySideAndFoldsIntoEitherRange)
{
    struct Case {
        glm::vec3 from, to, forward;
        float degrees;
    };
    // The angle comes from the cosine between the way to the target and forward, and the sign from
    // the side. For (1,-1,0) that is 45 degrees on the negative side, so -45. Straight along z
    // neither side applies and the result stays positive. A zero vector has cosine 0, hence 90.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, 0.0f},
        {{0, 0, 0}, {0, 2, 0}, {1, 0, 0}, 90.0f},
        {{0, 0, 0}, {0, -2, 0}, {1, 0, 0}, -90.0f}, // the side of forward turned by -90 about z
        {{1, 1, 0}, {0, 1, 0}, {1, 0, 0}, 180.0f},
        {{0, 0, 0}, {1, -1, 0}, {1, 0, 0}, -45.0f},
        {{0, 0, 0}, {0, 0, 5}, {1, 0, 0}, 90.0f},
        {{3, 3, 3}, {3, 3, 3}, {1, 0, 0}, 90.0f},        // no way to go: the zero vector
        {{0, 0, 0}, {1, 0, 0}, {1.0000001f, 0, 0}, 0.0f}, // a cosine just past 1 stays a number
    };
    for (const Case& c : cases) {
        const float got = PzHelper::GetAngle(c.from, c.to, c.forward);
        EXPECT_NEAR(got, c.degrees, 1e-3f) << c.to.x << "," << c.to.y << "," << c.to.z;
    }

    const std::pair<float, float> positive[] = {{-90.0f, 270.0f}, {0.0f, 0.0f}, {90.0f, 90.0f}, {-360.0f, 0.0f}};
    for (const auto& [in, out] : positive)
        EXPECT_EQ(PzHelper::GetPositiveAngle(in), out) << in;
    // The range keeps 180 but not -180: 181 becomes 181 - 360 = -179, while 180 is left alone. The
    // positive version above adds 360 to negatives, so -360 ends at 0.
    const std::pair<float, float> negative[] = {
        {270.0f, -90.0f}, {180.0f, 180.0f}, {181.0f, -179.0f}, {-30.0f, -30.0f}};
    for (const auto& [in, out] : negative)
        EXPECT_EQ(PzHelper::GetNegativeAngle(in), out) << in;
}

// Empty on purpose of the search: it lets a test tell an object with the right name from one that
// also has the wanted component.
class Marker : public eng::Behaviour {};

TEST_F(PzHelperTest, FindChildRecursiveSearchesDepthFirstInChildOrder)
{
    // Root ─ A (named X, no Marker) ─ X (Marker)  ← found: A's own subtree comes before B
    //      └ B ─ X (Marker, inactive)
    auto* root = eng::GameObject::Create("Root");
    auto* a = eng::GameObject::Create("X", &root->transform());
    auto* deep = eng::GameObject::Create("X", &a->transform())->AddComponent<Marker>();
    auto* b = eng::GameObject::Create("B", &root->transform());
    auto* hidden = eng::GameObject::Create("X", &b->transform());
    auto* hiddenMarker = hidden->AddComponent<Marker>();
    hidden->SetActive(false);

    // The outer X matches by name but has no Marker, so the search goes on into its children
    // instead of stopping with null.
    EXPECT_EQ(PzHelper::FindChildRecursive<Marker>(root, "X"), deep);
    // Being inactive does not hide an object from this search.
    EXPECT_EQ(PzHelper::FindChildRecursive<Marker>(b, "X"), hiddenMarker);
    EXPECT_EQ(PzHelper::FindChildRecursive<Marker>(root, "Root"), nullptr); // only descendants
    EXPECT_EQ(PzHelper::FindChildRecursive<Marker>(root, "Y"), nullptr);
    EXPECT_EQ(PzHelper::FindChildRecursive<Marker>(nullptr, "X"), nullptr);
}

TEST_F(PzHelperTest, StoreLinksComeFromTheSettings)
{
    // {0} is the place where the package id is put in.
    eng::Settings::Set("game.store_link", "https://store.example/details?id={0}");
    eng::Settings::Set("game.package_id", "com.example.game");
    eng::Settings::Set("game.developer_link", "https://store.example/dev");
    eng::Settings::Set("game.social_link", "https://social.example/page");
    EXPECT_EQ(PzHelper::GetAppLink(), "https://store.example/details?id=com.example.game");

    // With false nothing is opened, and the result says so.
    EXPECT_FALSE(PzHelper::RateUs(false));
    EXPECT_TRUE(m_opened.empty());
    EXPECT_TRUE(PzHelper::RateUs(true));
    PzHelper::MoreGames("");
    PzHelper::MoreGames("https://other.example/");
    PzHelper::LikeFacebook();
    PzHelper::Invite();
    PzHelper::Invite("t", "m", "a", "d");
    // Six calls follow the refused one but only four links are expected: an empty argument to
    // MoreGames falls back to the developer link, a given one is opened as is, and neither form of
    // Invite opens anything.
    EXPECT_EQ(m_opened, (std::vector<std::string>{"https://store.example/details?id=com.example.game",
                                                  "https://store.example/dev", "https://other.example/",
                                                  "https://social.example/page"}));

    // A full link without a package placeholder is used as it stands.
    eng::Settings::Set("game.store_link", "https://store.example/fixed");
    EXPECT_EQ(PzHelper::GetAppLink(), "https://store.example/fixed");
}

TEST_F(PzHelperTest, MissingLinksAreReportedAndNothingOpens)
{
    // None of the links is set here. RateUs reports failure through its result; the other two
    // return without opening, and each missing key is logged once.
    EXPECT_FALSE(PzHelper::RateUs(true));
    PzHelper::MoreGames("");
    PzHelper::LikeFacebook();
    EXPECT_TRUE(m_opened.empty());
    EXPECT_EQ(CountLogged("\"game.store_link\" is not set"), 1);
    EXPECT_EQ(CountLogged("\"game.developer_link\" is not set"), 1);
    EXPECT_EQ(CountLogged("\"game.social_link\" is not set"), 1);
}

TEST_F(PzHelperTest, OnlineOnlyWhenThePlatformSaysSo)
{
    // With no reachability function set, the answer is offline.
    EXPECT_FALSE(PzHelper::IsOnline());
    PzHelper::reachability = [] { return true; };
    EXPECT_TRUE(PzHelper::IsOnline());
}

} // namespace
