#include "engine/net/Web.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

#include "engine/net/NullWebBackend.h"
#ifndef __EMSCRIPTEN__ // the browser build has no libcurl (see CMakeLists.txt)
#include "engine/net/CurlWebBackend.h"
#endif

namespace eng {
namespace {

std::unique_ptr<WebBackend>& Installed()
{
    static std::unique_ptr<WebBackend> backend = std::make_unique<NullWebBackend>();
    return backend;
}

class PumpSystemImpl : public EngineSystem {
public:
    void BeginFrame() override { WebRequests::Pump(); }
};

} // namespace

const char* WebErrorName(WebError e)
{
    switch (e) {
    case WebError::None: return "none";
    case WebError::Offline: return "offline";
    case WebError::Dns: return "name not resolved";
    case WebError::Connect: return "connection failed";
    case WebError::Tls: return "TLS failed";
    case WebError::Timeout: return "timed out";
    case WebError::TooLarge: return "answer too large";
    case WebError::Redirect: return "redirect refused";
    case WebError::Cancelled: return "cancelled";
    case WebError::BadRequest: return "bad request";
    case WebError::Other: return "transfer failed";
    }
    return "unknown";
}

void WebRequests::Install(std::unique_ptr<WebBackend> backend)
{
    Installed() = backend ? std::move(backend) : std::make_unique<NullWebBackend>();
}

void WebRequests::InstallDefault(bool networked)
{
#ifdef __EMSCRIPTEN__
    (void)networked; // no back end over the Fetch API yet: the page is offline
    Install(std::make_unique<NullWebBackend>());
#else
    if (networked)
        Install(std::make_unique<CurlWebBackend>());
    else
        Install(std::make_unique<NullWebBackend>());
#endif
}

void WebRequests::InstallForRun(bool headless)
{
    if (!headless) {
        InstallDefault(true);
        return;
    }
    auto null = std::make_unique<NullWebBackend>();
    const std::string server = Settings::GetString("net.test_server");
    if (!server.empty()) {
#ifdef __EMSCRIPTEN__
        // The page has no back end that could reach it.
        Log::Warning("net.test_server \"" + server + "\" is ignored: the browser build is offline");
#else
        // Only this machine's loopback: a headless run never reaches the network.
        bool loopback = false;
        for (const char* origin : {"https://127.0.0.1:", "https://[::1]:", "http://127.0.0.1:", "http://[::1]:"})
            loopback = loopback || server.rfind(origin, 0) == 0;
        if (loopback)
            null->AllowServer(server, std::make_unique<CurlWebBackend>(Settings::GetString("net.test_ca_file")));
        else
            Log::Error("net.test_server \"" + server + "\" is not an address on 127.0.0.1 or [::1]; ignored");
#endif
    }
    Install(std::move(null));
}

WebBackend& WebRequests::Backend() { return *Installed(); }
WebRequestId WebRequests::Send(WebRequest request, WebCallback callback)
{
    return Installed()->Send(std::move(request), std::move(callback));
}
void WebRequests::Cancel(WebRequestId id) { Installed()->Cancel(id); }
void WebRequests::Pump() { Installed()->Pump(); }
size_t WebRequests::PendingCount() { return Installed()->PendingCount(); }

EngineSystem& WebRequests::PumpSystem()
{
    static PumpSystemImpl system;
    return system;
}

} // namespace eng
