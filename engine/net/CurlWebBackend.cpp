#include "engine/net/CurlWebBackend.h"

#include "engine/core/Log.h"
#include "engine/dynlib/SharedLibrary.h"

#include <curl/curl.h>
#include <openssl/opensslv.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace eng {
namespace {

// libcurl (and libssl, which only it needs) are opened when the first back end is
// made, not linked: a run that never sends a request maps neither them nor the two
// dozen libraries they link. The functions used, by library:
#define CURL_FUNCTIONS(X) X(curl_global_init) X(curl_multi_init) X(curl_multi_cleanup) X(curl_multi_add_handle) \
    X(curl_multi_remove_handle) X(curl_multi_perform) X(curl_multi_info_read) X(curl_easy_init)                 \
    X(curl_easy_cleanup) X(curl_easy_setopt) X(curl_easy_getinfo) X(curl_easy_strerror) X(curl_slist_append)  \
    X(curl_slist_free_all) X(curl_url) X(curl_url_set) X(curl_url_get) X(curl_url_cleanup) X(curl_free)
#define SSL_FUNCTIONS(X) X(SSL_CTX_set1_cert_store)

struct CurlApi {
    CURL_FUNCTIONS(ENG_SHARED_FUNCTION)
    SSL_FUNCTIONS(ENG_SHARED_FUNCTION)
};

// libcurl's soname has been 4 since 7.16; its headers carry no macro of it.
constexpr const char* CURL_SONAME = "libcurl.so.4";
constexpr const char* SSL_SONAME = "libssl.so." ENG_SHARED_STRINGIFY(OPENSSL_SHLIB_VERSION);

using CurlLoad = LoadedLibrary<CurlApi>;

// Loaded once, by the first back end (on the main thread); a failure is logged then.
const CurlLoad& LoadCurl()
{
    static const CurlLoad load = [] {
        CurlLoad l;
#define CURL_SLOT(fn) ENG_SHARED_SLOT(l.api, fn)
        const SharedSymbol curl[] = {CURL_FUNCTIONS(CURL_SLOT)};
        const SharedSymbol ssl[] = {SSL_FUNCTIONS(CURL_SLOT)};
#undef CURL_SLOT
        l.loaded = LoadSharedLibrary(CURL_SONAME, curl, l.error) && LoadSharedLibrary(SSL_SONAME, ssl, l.error);
        if (l.loaded && l.api.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            l.loaded = false;
            l.error = std::string(CURL_SONAME) + " did not initialise";
        }
        if (!l.loaded)
            Log::Error("web requests are off: " + l.error);
        return l;
    }();
    return load;
}

#undef CURL_FUNCTIONS
#undef SSL_FUNCTIONS

// Only reached once a back end has a multi handle, that is with the library loaded.
const CurlApi& Curl() { return LoadCurl().api; }

} // namespace

struct CurlWebBackend::Transfer {
    WebRequestId id = 0;
    WebRequest request;
    WebCallback callback;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    bool tooLarge = false;
    int redirects = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer()
    {
        if (easy)
            Curl().curl_easy_cleanup(easy);
        if (headers)
            Curl().curl_slist_free_all(headers);
    }
};

namespace {

constexpr int MAX_REDIRECTS = 5;

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* body = static_cast<std::string*>(user);
    const size_t n = size * count;
    body->append(data, n);
    return n;
}

struct Origin {
    std::string scheme, host, port;
    bool operator==(const Origin&) const = default;
};

bool ParseOrigin(const char* url, Origin& out)
{
    CURLU* u = Curl().curl_url();
    bool ok = Curl().curl_url_set(u, CURLUPART_URL, url, 0) == CURLUE_OK;
    const std::pair<CURLUPart, std::string*> parts[] = {
        {CURLUPART_SCHEME, &out.scheme}, {CURLUPART_HOST, &out.host}, {CURLUPART_PORT, &out.port}};
    for (const auto& [part, field] : parts) {
        char* text = nullptr;
        if (ok && Curl().curl_url_get(u, part, &text, part == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0) == CURLUE_OK && text) {
            *field = text;
            std::transform(field->begin(), field->end(), field->begin(), [](unsigned char c) { return std::tolower(c); });
        } else {
            ok = false;
        }
        Curl().curl_free(text);
    }
    Curl().curl_url_cleanup(u);
    return ok;
}

WebError ErrorOf(CURLcode rc, bool tooLarge)
{
    switch (rc) {
    case CURLE_OK: return WebError::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return WebError::Dns;
    case CURLE_COULDNT_CONNECT: return WebError::Connect;
    case CURLE_OPERATION_TIMEDOUT: return WebError::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return WebError::Tls;
    case CURLE_FILESIZE_EXCEEDED: return WebError::TooLarge;
    case CURLE_WRITE_ERROR: return tooLarge ? WebError::TooLarge : WebError::Other;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return WebError::BadRequest;
    default: return WebError::Other;
    }
}

} // namespace

CurlWebBackend::CurlWebBackend(std::string caFile) : m_caFile(std::move(caFile))
{
    if (!LoadCurl().loaded)
        return; // every request fails (Send)
    m_multi = Curl().curl_multi_init();
    X509_STORE* trust = X509_STORE_new();
    const bool loaded = trust && (m_caFile.empty() ? X509_STORE_set_default_paths(trust) == 1
                                                   : X509_STORE_load_file(trust, m_caFile.c_str()) == 1);
    if (!loaded) {
        X509_STORE_free(trust); // curl reads the certificates itself, connection by connection
        trust = nullptr;
    }
    m_trust = trust;
}

CurlWebBackend::~CurlWebBackend()
{
    if (m_multi) {
        for (auto& [id, t] : m_transfers)
            Curl().curl_multi_remove_handle(static_cast<CURLM*>(m_multi), t->easy);
        m_transfers.clear();
        Curl().curl_multi_cleanup(static_cast<CURLM*>(m_multi));
    }
    X509_STORE_free(static_cast<X509_STORE*>(m_trust));
}

WebRequestId CurlWebBackend::Send(WebRequest request, WebCallback callback)
{
    const WebRequestId id = m_nextId++;
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->request = std::move(request);
    t->callback = std::move(callback);
    const std::string& url = t->request.url;
    WebResponse failed;
    if (!m_multi) {
        failed.error = WebError::Other;
        failed.errorText = LoadCurl().loaded ? "the transfer could not be set up" : "no web client: " + LoadCurl().error;
    } else if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        failed.error = WebError::BadRequest;
        failed.errorText = "only http and https addresses are requested";
    } else if (!(t->easy = Curl().curl_easy_init())) {
        failed.error = WebError::Other;
        failed.errorText = "the transfer could not be set up";
    }
    if (failed.error != WebError::None) {
        m_failed.emplace_back(std::move(t->callback), std::move(failed));
        return id;
    }
    Transfer& ref = *t;
    m_transfers.emplace(id, std::move(t));
    Start(ref);
    return id;
}

void CurlWebBackend::Start(Transfer& t)
{
    CURL* e = t.easy;
    const WebRequest& q = t.request;
    Curl().curl_easy_setopt(e, CURLOPT_URL, q.url.c_str());
    Curl().curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    Curl().curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    Curl().curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    Curl().curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are ours to check (same origin only), never curl's to follow.
    Curl().curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    Curl().curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (m_trust) {
        // Every connection's TLS context shares the store read at construction.
        Curl().curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
        Curl().curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
        Curl().curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, m_trust);
        Curl().curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, +[](CURL*, void* sslContext, void* store) -> CURLcode {
            Curl().SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), static_cast<X509_STORE*>(store));
            return CURLE_OK;
        });
    } else if (!m_caFile.empty()) {
        Curl().curl_easy_setopt(e, CURLOPT_CAINFO, m_caFile.c_str());
    }
    Curl().curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(0.001f, q.timeoutSeconds) * 1000.0f));
    Curl().curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max(0.001f, std::min(q.connectTimeoutSeconds, q.timeoutSeconds)) * 1000.0f));
    Curl().curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(q.maxResponseBytes));
    Curl().curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, q.acceptGzip ? "" : nullptr);
    Curl().curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteBody);
    Curl().curl_easy_setopt(e, CURLOPT_WRITEDATA, &t.body);
    // A progress check stops a body that grows past its limit while it arrives.
    Curl().curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    Curl().curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    Curl().curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, +[](void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
        auto* tr = static_cast<Transfer*>(user);
        if (tr->body.size() > tr->request.maxResponseBytes) {
            tr->tooLarge = true;
            return 1;
        }
        return 0;
    });
    if (q.method == WebMethod::Post) {
        Curl().curl_easy_setopt(e, CURLOPT_POST, 1L);
        Curl().curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(q.body.size()));
        Curl().curl_easy_setopt(e, CURLOPT_POSTFIELDS, q.body.data());
    } else {
        Curl().curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    if (!t.headers) {
        for (const auto& [name, value] : q.headers)
            t.headers = Curl().curl_slist_append(t.headers, (name + ": " + value).c_str());
        t.headers = Curl().curl_slist_append(t.headers, "Expect:"); // no 100-continue round trip
    }
    Curl().curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    Curl().curl_multi_add_handle(static_cast<CURLM*>(m_multi), e);
}

void CurlWebBackend::Cancel(WebRequestId id)
{
    auto it = m_transfers.find(id);
    if (it == m_transfers.end())
        return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    m_transfers.erase(it);
    Curl().curl_multi_remove_handle(static_cast<CURLM*>(m_multi), t->easy);
    WebResponse r;
    r.error = WebError::Cancelled;
    r.errorText = "cancelled";
    if (t->callback)
        t->callback(r);
}

bool CurlWebBackend::FollowRedirect(Transfer& t, WebResponse& response)
{
    char* location = nullptr;
    Curl().curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
    if (!location)
        return false; // a 3xx without a place to go is the answer
    Origin from, to;
    if (!ParseOrigin(t.request.url.c_str(), from) || !ParseOrigin(location, to) || !(from == to) ||
        t.redirects >= MAX_REDIRECTS) {
        response.error = WebError::Redirect;
        response.errorText = t.redirects >= MAX_REDIRECTS ? "too many redirects" : "redirect to another host refused";
        return false;
    }
    ++t.redirects;
    t.request.url = location;
    if (response.status == 303) {
        t.request.method = WebMethod::Get;
        t.request.body.clear();
    }
    t.body.clear();
    Curl().curl_multi_remove_handle(static_cast<CURLM*>(m_multi), t.easy);
    Start(t);
    return true;
}

WebResponse CurlWebBackend::Finish(Transfer& t, int curlResult)
{
    WebResponse r;
    const auto rc = static_cast<CURLcode>(curlResult);
    r.error = ErrorOf(rc, t.tooLarge);
    if (rc == CURLE_ABORTED_BY_CALLBACK && t.tooLarge)
        r.error = WebError::TooLarge;
    if (r.error != WebError::None) {
        r.errorText = t.errorBuffer[0] ? t.errorBuffer : Curl().curl_easy_strerror(rc);
        return r;
    }
    long status = 0;
    Curl().curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = static_cast<int>(status);
    char* type = nullptr;
    if (Curl().curl_easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        r.contentType = type;
    if (t.body.size() > t.request.maxResponseBytes) {
        r.error = WebError::TooLarge;
        r.errorText = "answer larger than " + std::to_string(t.request.maxResponseBytes) + " bytes";
        return r;
    }
    r.body = std::move(t.body);
    return r;
}

void CurlWebBackend::Pump()
{
    if (!m_failed.empty()) {
        auto failed = std::move(m_failed);
        m_failed.clear();
        for (auto& [cb, r] : failed)
            if (cb)
                cb(r);
    }
    if (m_transfers.empty())
        return;
    auto* multi = static_cast<CURLM*>(m_multi);
    int running = 0;
    Curl().curl_multi_perform(multi, &running);
    std::vector<std::pair<std::unique_ptr<Transfer>, WebResponse>> done;
    int left = 0;
    while (CURLMsg* msg = Curl().curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        Transfer* t = nullptr;
        Curl().curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        if (!t)
            continue;
        const int result = msg->data.result; // msg dies with the handle's removal
        WebResponse r = Finish(*t, result);
        if (r.error == WebError::None && r.status >= 300 && r.status < 400 && r.status != 304 && FollowRedirect(*t, r))
            continue;
        Curl().curl_multi_remove_handle(multi, t->easy);
        auto it = m_transfers.find(t->id);
        done.emplace_back(std::move(it->second), std::move(r));
        m_transfers.erase(it);
    }
    // Callbacks last: they may send or cancel requests.
    for (auto& [t, r] : done)
        if (t->callback)
            t->callback(r);
}

size_t CurlWebBackend::PendingCount() const
{
    return m_transfers.size() + m_failed.size();
}

} // namespace eng
