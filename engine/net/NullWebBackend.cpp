#include "engine/net/NullWebBackend.h"

#include <algorithm>

namespace eng {

void NullWebBackend::AllowServer(std::string origin, std::unique_ptr<WebBackend> through)
{
    while (!origin.empty() && origin.back() == '/')
        origin.pop_back();
    m_origin = std::move(origin);
    m_through = std::move(through);
}

bool NullWebBackend::Allowed(const std::string& url) const
{
    if (!m_through || m_origin.empty() || url.compare(0, m_origin.size(), m_origin) != 0)
        return false;
    // The origin must end where the URL's authority does: "https://127.0.0.1:80" is
    // not allowed to match "https://127.0.0.1:8080".
    return url.size() == m_origin.size() || url[m_origin.size()] == '/' || url[m_origin.size()] == '?';
}

WebRequestId NullWebBackend::Send(WebRequest request, WebCallback callback)
{
    const WebRequestId id = m_nextId++;
    if (Allowed(request.url)) {
        m_passed.push_back({id, 0});
        const WebRequestId inner = m_through->Send(std::move(request), [this, id, cb = std::move(callback)](const WebResponse& r) {
            m_passed.erase(std::remove_if(m_passed.begin(), m_passed.end(), [id](const Through& t) { return t.id == id; }),
                           m_passed.end());
            if (cb)
                cb(r);
        });
        for (Through& t : m_passed)
            if (t.id == id)
                t.innerId = inner;
        return id;
    }
    m_failing.push_back({id, std::move(callback)});
    return id;
}

void NullWebBackend::Cancel(WebRequestId id)
{
    for (const Through& t : m_passed)
        if (t.id == id) {
            m_through->Cancel(t.innerId); // its callback removes the entry
            return;
        }
    auto it = std::find_if(m_failing.begin(), m_failing.end(), [id](const Failing& f) { return f.id == id; });
    if (it == m_failing.end())
        return;
    WebCallback cb = std::move(it->callback);
    m_failing.erase(it);
    WebResponse r;
    r.error = WebError::Cancelled;
    r.errorText = "cancelled";
    if (cb)
        cb(r);
}

void NullWebBackend::Pump()
{
    if (m_through)
        m_through->Pump();
    if (m_failing.empty())
        return;
    // Requests sent from a callback below wait for the next Pump.
    std::vector<Failing> due;
    due.swap(m_failing);
    WebResponse r;
    r.error = WebError::Offline;
    r.errorText = "no network in this run";
    for (Failing& f : due)
        if (f.callback)
            f.callback(r);
}

size_t NullWebBackend::PendingCount() const
{
    return m_failing.size() + m_passed.size();
}

} // namespace eng
