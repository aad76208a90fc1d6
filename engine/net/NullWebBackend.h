#pragma once
// NullWebBackend: the back end of headless runs and tests. Every request fails with
// WebError::Offline at the next Pump, unless its URL is on a server that a test
// allowed (a loopback server of its own), which a real back end then serves.
#include "engine/net/Web.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class NullWebBackend : public WebBackend {
public:
    NullWebBackend() = default;
    // Requests to origin ("https://127.0.0.1:8443": scheme, host and port) go to
    // through instead of failing.
    void AllowServer(std::string origin, std::unique_ptr<WebBackend> through);

    WebRequestId Send(WebRequest request, WebCallback callback) override;
    void Cancel(WebRequestId id) override;
    void Pump() override;
    size_t PendingCount() const override;

private:
    struct Failing {
        WebRequestId id = 0;
        WebCallback callback;
    };
    struct Through {
        WebRequestId id = 0;      // ours
        WebRequestId innerId = 0; // the real back end's
    };
    bool Allowed(const std::string& url) const;

    std::string m_origin;
    std::unique_ptr<WebBackend> m_through;
    WebRequestId m_nextId = 1;
    std::vector<Failing> m_failing;
    std::vector<Through> m_passed;
};

} // namespace eng
