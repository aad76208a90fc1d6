#include "tests/support/collector/LoopbackFileHost.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

namespace testsupport {

LoopbackFileHost::LoopbackFileHost() : m_server(std::make_unique<httplib::Server>()) {}

LoopbackFileHost::~LoopbackFileHost() { Stop(); }

bool LoopbackFileHost::Start()
{
    m_server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_requests[req.path];
        std::string target = req.path;
        if (!req.params.empty()) {
            char sep = '?';
            for (const auto& [key, value] : req.params) {
                target += sep + key + "=" + value;
                sep = '&';
            }
        }
        m_targets.push_back(target);
        if (std::find(m_redirects.begin(), m_redirects.end(), req.path) != m_redirects.end()) {
            res.status = 302;
            res.set_header("Location", "http://127.0.0.2:9" + req.path);
            return;
        }
        if (int& fails = m_failures[req.path]; fails > 0) {
            --fails;
            res.status = 500;
            return;
        }
        const auto it = m_files.find(req.path);
        if (it == m_files.end()) {
            res.status = 404;
            return;
        }
        res.set_content(it->second, "application/octet-stream");
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        return false;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void LoopbackFileHost::Stop()
{
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

std::string LoopbackFileHost::Origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }

void LoopbackFileHost::Serve(const std::string& path, std::string body)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files[path] = std::move(body);
}

void LoopbackFileHost::Remove(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files.erase(path);
}

void LoopbackFileHost::FailNext(const std::string& path, int times)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures[path] = times;
}

void LoopbackFileHost::RedirectElsewhere(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_redirects.push_back(path);
}

int LoopbackFileHost::Requests(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_requests.find(path);
    return it == m_requests.end() ? 0 : it->second;
}

int LoopbackFileHost::TotalRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const auto& [path, count] : m_requests)
        n += count;
    return n;
}

std::vector<std::string> LoopbackFileHost::Targets() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_targets;
}

} // namespace testsupport
