#pragma once
// CurlWebBackend: web requests over libcurl's multi interface, advanced by Pump without
// ever waiting (no thread of ours; name resolution runs in curl's own resolver).
#include "engine/net/Web.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class CurlWebBackend : public WebBackend {
public:
    // caFile: a PEM file of the certificates to trust instead of the system's (tests
    // trust their own loopback server this way). Verification is on either way. The
    // certificates are read here, once, not during a frame.
    explicit CurlWebBackend(std::string caFile = {});
    // Pending requests are dropped without calling back.
    ~CurlWebBackend() override;
    CurlWebBackend(const CurlWebBackend&) = delete;
    CurlWebBackend& operator=(const CurlWebBackend&) = delete;

    WebRequestId Send(WebRequest request, WebCallback callback) override;
    void Cancel(WebRequestId id) override;
    void Pump() override;
    size_t PendingCount() const override;

private:
    struct Transfer;
    void Start(Transfer& t);
    // Follows a same-origin redirect in place; false when the transfer is finished.
    bool FollowRedirect(Transfer& t, WebResponse& response);
    WebResponse Finish(Transfer& t, int curlResult);

    void* m_multi = nullptr;
    std::string m_caFile;
    // The trusted certificates, read once (X509_STORE): read for every connection,
    // the system's bundle alone would cost a frame some 25 ms.
    void* m_trust = nullptr;
    WebRequestId m_nextId = 1;
    std::unordered_map<WebRequestId, std::unique_ptr<Transfer>> m_transfers;
    // Requests that failed before reaching curl; they call back from the next Pump.
    std::vector<std::pair<WebCallback, WebResponse>> m_failed;
};

} // namespace eng
