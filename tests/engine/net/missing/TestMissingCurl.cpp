// A machine without libcurl: the curl back end says so once, and every request still
// completes, as a failure, at the next Pump (never inside Send, never as a success). A
// program of its own: the library is loaded once a process.
#include "engine/core/Log.h"
#include "engine/dynlib/SharedLibrary.h"
#include "engine/net/CurlWebBackend.h"
#include "engine/net/Web.h"

#include <gtest/gtest.h>

#include <optional>

using namespace eng;

TEST(MissingWebLibrary, RequestsFailAtTheNextPumpNamingTheLibrary)
{
    SetSharedLibraryStandIn("libcurl.so.4", "libvantrel-absent.so.4");
    std::vector<std::pair<LogLevel, std::string>> log;
    Log::SetSink([&](LogLevel level, std::string_view line) { log.emplace_back(level, line); });

    CurlWebBackend first;
    WebRequests::InstallDefault(true); // a second curl back end: still one error line
    for (WebBackend* web : {static_cast<WebBackend*>(&first), &WebRequests::Backend()}) {
        for (const WebMethod method : {WebMethod::Get, WebMethod::Post}) {
            WebRequest q;
            q.method = method;
            q.url = "https://127.0.0.1:9/";
            q.body = "x";
            std::optional<WebResponse> got;
            int calls = 0;
            web->Send(q, [&](const WebResponse& r) {
                ++calls;
                got = r;
            });
            EXPECT_EQ(calls, 0);
            EXPECT_EQ(web->PendingCount(), 1u);
            web->Pump();
            web->Pump();
            ASSERT_EQ(calls, 1);
            EXPECT_FALSE(got->ok());
            EXPECT_EQ(got->error, WebError::Other);
            EXPECT_EQ(got->status, 0);
            EXPECT_TRUE(got->body.empty());
            EXPECT_NE(got->errorText.find("libcurl.so.4 could not be loaded"), std::string::npos) << got->errorText;
            EXPECT_EQ(web->PendingCount(), 0u);
        }
    }
    WebRequests::Install(nullptr);
    Log::SetSink(nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, LogLevel::Error);
    EXPECT_EQ(log[0].second.rfind("web requests are off: libcurl.so.4 could not be loaded", 0), 0u) << log[0].second;
}
