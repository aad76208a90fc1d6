#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/net/CurlWebBackend.h"
#include "engine/net/NullWebBackend.h"
#include "services/PzCrossPromotionHandler.h"
#include "services/PzDownloaders.h"
#include "services/UIPzCrossPromotion.h"
#include "tests/support/collector/LoopbackFileHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace eng;
using Pz::PzCrossPromotionHandler;
using testsupport::LoopbackFileHost;

namespace {

const std::string LIST = "/site/orvanestorage/applist_android_video.txt";
std::string Video(const std::string& app) { return "/site/orvanestorage/" + app + ".mp4"; }

class CrossPromotionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() / (std::string("vantrel-promo-") + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "data");
        ASSERT_TRUE(m_host.Start());
        Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level != LogLevel::Info)
                m_log.emplace_back(line);
        });
        NewRun();
    }
    void TearDown() override
    {
        Engine::ResetAll();
        WebRequests::Install(nullptr);
        Log::SetSink(nullptr);
        m_host.Stop();
        std::filesystem::remove_all(m_dir);
    }
    // A fresh start of the game on the same data folder.
    void NewRun()
    {
        Engine::ResetAll();
        PzCrossPromotionHandler::ResetStatics();
        Application::persistentDataPath = (m_dir / "data").string();
        Settings::Set("hosts.cross_promo", m_host.Origin() + "/");
        Settings::Set("hosts.store", "https://store.example");
        auto web = std::make_unique<NullWebBackend>();
        web->AllowServer(m_host.Origin(), std::make_unique<CurlWebBackend>());
        WebRequests::Install(std::move(web));
        Engine::AddSystem(&WebRequests::PumpSystem());
    }
    static PzCrossPromotionHandler& Handler() { return *PzCrossPromotionHandler::Instance(); }
    // Starts the download and runs frames until it has settled.
    void Download()
    {
        Handler().StartCoroutine(Handler().StartDownload());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        int quiet = 0;
        while (std::chrono::steady_clock::now() < end && quiet < 20) {
            Engine::RunFrames(1, 1.0f / 60.0f);
            quiet = WebRequests::PendingCount() == 0 ? quiet + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    static std::vector<std::string> AppNames()
    {
        std::vector<std::string> names;
        for (const auto& app : Handler().m_apps)
            names.push_back(app.m_name);
        return names;
    }

    std::filesystem::path m_dir;
    LoopbackFileHost m_host;
    std::vector<std::string> m_log;
};

TEST_F(CrossPromotionTest, OnlyOtherAppsWithAVideoArePromotedAndOurOwnNever)
{
    m_host.Serve(LIST, "Apps\n{\n APP vantrel com.example.vantrel 3\n APP Juggle com.example.juggle 2\n"
                       " APP Stack com.example.stack x\n APP Drift com.example.drift 1\n NOTE Hop com.example.hop 1\n"
                       " Nested\n {\n  APP Deep com.example.deep 1\n }\n}\n");
    m_host.Serve(Video("Juggle"), "juggle-video");
    m_host.Serve(Video("Drift"), "drift-video");
    m_host.Serve(Video("vantrel"), "own-video");
    Download();
    EXPECT_TRUE(Handler().IsAvailable());
    EXPECT_EQ(AppNames(), (std::vector<std::string>{"Juggle", "Drift"}));
    EXPECT_EQ(m_host.Requests(Video("vantrel")), 0);
    EXPECT_EQ(m_host.Requests(Video("Stack")), 0) << "a non-numeric version is no entry";
    EXPECT_EQ(m_host.Requests(Video("Deep")), 0);
    const auto& juggle = Handler().m_apps[0];
    EXPECT_EQ(std::filesystem::path(juggle.m_videoPath).filename(), "crosspromotion_Juggle_2.mp4");
    EXPECT_EQ(juggle.GetStoreLink(), "https://store.example/store/apps/details?id=com.example.juggle");
    for (const std::string& t : m_host.Targets())
        EXPECT_NE(t.find("attredirects=0"), std::string::npos) << t;

    NewRun();
    m_host.Serve(Video("Juggle"), "changed");
    const int before = m_host.Requests(Video("Juggle")) + m_host.Requests(Video("Drift"));
    Download();
    EXPECT_EQ(AppNames(), (std::vector<std::string>{"Juggle", "Drift"}));
    EXPECT_EQ(m_host.Requests(Video("Juggle")) + m_host.Requests(Video("Drift")), before)
        << "a second run with the same list takes every video from the cache";

    NewRun();
    m_host.Serve(LIST, "Apps\n{\n APP Juggle com.example.juggle 3\n}\n");
    Download();
    EXPECT_EQ(m_host.Requests(Video("Juggle")), 2) << "a raised version downloads again";
    EXPECT_EQ(std::filesystem::path(Handler().m_apps.at(0).m_videoPath).filename(), "crosspromotion_Juggle_3.mp4");
}

TEST_F(CrossPromotionTest, UnsafeNamesNeverReachTheHostOrLeaveTheCache)
{
    std::string list = "Apps\n{\n";
    for (const char* name : {"../../escape", "a/b", "%2e%2e", "\"with space\"", "caf\xC3\xA9", "dot.dot", "Good-One_2"})
        list += std::string(" APP ") + name + " com.example.x 1\n";
    list += " APP " + std::string(200, 'L') + " com.example.long 1\n";
    list += std::string(" garbage \x01\x02 ") + std::string(20000, 'z') + "\n}\n";
    m_host.Serve(LIST, list);
    m_host.Serve(Video("Good-One_2"), "video");
    Download();
    EXPECT_EQ(AppNames(), std::vector<std::string>{"Good-One_2"});
    for (const std::string& t : m_host.Targets())
        EXPECT_TRUE(t == LIST + "?attredirects=0&d=1" || t == Video("Good-One_2") + "?attredirects=0&d=1") << t;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir)) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(entry.path().parent_path(), m_dir / "data" / "promo") << entry.path();
        }
    }

    NewRun(); // a list that is not tag text at all reads as no apps
    m_host.Serve(LIST, std::string("APP Good-One_2 {{{ \0 }") + std::string(70000, '{'));
    m_log.clear();
    Download();
    EXPECT_FALSE(Handler().IsAvailable());
    EXPECT_EQ(m_log.size(), 1u);
}

TEST_F(CrossPromotionTest, FiveFailedListRequestsLeaveThePromotionUnavailable)
{
    m_host.Serve(LIST, "Apps\n{\n APP Juggle com.example.juggle 2\n}\n");
    m_host.Serve(Video("Juggle"), "juggle-video");
    m_host.FailNext(LIST, 5);
    Download();
    EXPECT_EQ(m_host.Requests(LIST), 5);
    EXPECT_FALSE(Handler().m_finished);
    EXPECT_FALSE(Handler().IsAvailable());
    EXPECT_EQ(m_log.size(), 1u);

    NewRun();
    m_host.FailNext(LIST, 4);
    m_host.FailNext(Video("Juggle"), 5);
    Download();
    EXPECT_TRUE(Handler().m_finished) << "the fifth request is still made";
    EXPECT_FALSE(Handler().IsAvailable()) << "an app whose video failed five times is left out";
    EXPECT_EQ(m_host.Requests(Video("Juggle")), 5);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "data" / "promo" / "crosspromotion_Juggle_2.mp4"));
}

TEST_F(CrossPromotionTest, AVideoRedirectedToAnotherHostIsLeftOut)
{
    m_host.Serve(LIST, "Apps\n{\n APP Juggle com.example.juggle 2\n APP Drift com.example.drift 1\n}\n");
    m_host.Serve(Video("Drift"), "drift-video");
    m_host.RedirectElsewhere(Video("Juggle"));
    Download();
    EXPECT_EQ(AppNames(), std::vector<std::string>{"Drift"});
}

TEST_F(CrossPromotionTest, TheOfferOpensAtTheTenthRequestAndThenEveryFifth)
{
    m_host.Serve(LIST, "Apps\n{\n APP Juggle com.example.juggle 2\n}\n");
    m_host.Serve(Video("Juggle"), "juggle-video");
    GameObject* go = GameObject::Create("CrossPromotion");
    auto* page = go->AddComponent<Pz::UIPzCrossPromotion>();
    EXPECT_FALSE(page->ShowCrossPromotion()) << "nothing before the list arrived";
    page->m_nRemainning = 10;
    Download();
    std::vector<int> opened;
    for (int call = 1; call <= 20; ++call) {
        if (page->ShowCrossPromotion()) {
            opened.push_back(call);
            page->Enable(false);
        }
    }
    EXPECT_EQ(opened, (std::vector<int>{10, 15, 20}));
    EXPECT_EQ(page->m_showingApp.m_name, "Juggle");
}

} // namespace
