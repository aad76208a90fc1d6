#pragma once
// Web requests without threads: a back end starts requests, Pump() (once per frame, from
// the main loop) advances them and calls each one's callback exactly once, on the main
// thread, never from inside Send. The desktop back end is libcurl's multi interface; a
// headless run and the browser build (until the Fetch API is behind this interface)
// get the null back end.
//
// Fixed rules of every back end: TLS peer and host verification are always on, a
// redirect is followed only to the same scheme, host and port, a response larger than
// its limit fails, and nothing here logs a URL, a header or a body.
#include "engine/core/Engine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

enum class WebMethod { Get, Post };

// Why a request failed; None when an HTTP answer arrived (whatever its status).
enum class WebError {
    None,
    Offline,     // no network: the null back end, or no route to the host
    Dns,         // the host name could not be resolved
    Connect,     // refused or unreachable
    Tls,         // handshake failed or the certificate was refused
    Timeout,     // no complete answer in time
    TooLarge,    // the answer passed the request's size limit
    Redirect,    // a redirect to another host, or too many of them
    Cancelled,   // WebRequests::Cancel
    BadRequest,  // the request itself is malformed (URL, scheme)
    Other,
};

const char* WebErrorName(WebError e);

struct WebRequest {
    WebMethod method = WebMethod::Get;
    std::string url;                                          // http:// or https:// only
    std::vector<std::pair<std::string, std::string>> headers; // sent as given
    std::string body;                                         // POST body, sent as is
    float timeoutSeconds = 20.0f;                             // the whole exchange
    float connectTimeoutSeconds = 10.0f;
    size_t maxResponseBytes = 1u << 20; // of the decoded body
    bool acceptGzip = true;             // ask for, and decode, compressed answers
};

struct WebResponse {
    WebError error = WebError::None;
    int status = 0;          // the HTTP status when error is None
    std::string body;        // decoded
    std::string contentType; // as the server sent it
    std::string errorText;   // the back end's reason, for logs (holds no URL)

    bool ok() const { return error == WebError::None && status >= 200 && status < 300; }
};

using WebCallback = std::function<void(const WebResponse&)>;
using WebRequestId = uint64_t; // 0 is never a request

class WebBackend {
public:
    virtual ~WebBackend() = default;
    // Takes the request over; the callback runs from a later Pump (or Cancel).
    virtual WebRequestId Send(WebRequest request, WebCallback callback) = 0;
    // The callback runs at once with WebError::Cancelled; unknown ids are ignored.
    virtual void Cancel(WebRequestId id) = 0;
    // Advances every request without blocking; finished ones call back.
    virtual void Pump() = 0;
    virtual size_t PendingCount() const = 0;
};

// The process-wide back end that game code sends through.
class WebRequests {
public:
    // Replaces the back end; the old one's pending requests are dropped without calling back.
    static void Install(std::unique_ptr<WebBackend> backend);
    // The real back end when networked is true, the null back end otherwise.
    static void InstallDefault(bool networked);
    // The back end of a game run: the real one, or for a headless run the null one,
    // which lets through the loopback server named by the settings "net.test_server"
    // ("https://127.0.0.1:<port>", or http:// for a plain local file host) and
    // "net.test_ca_file" (its certificate), if set.
    static void InstallForRun(bool headless);
    // The installed back end; the null one until something is installed.
    static WebBackend& Backend();

    static WebRequestId Send(WebRequest request, WebCallback callback);
    static void Cancel(WebRequestId id);
    static void Pump();
    static size_t PendingCount();

    // Pumps the installed back end at the start of every frame it is registered for.
    static EngineSystem& PumpSystem();
};

} // namespace eng
