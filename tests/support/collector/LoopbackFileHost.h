#pragma once
// LoopbackFileHost: a plain file host on 127.0.0.1 for tests of downloads: answers GET
// requests for the paths it was given (the query is ignored), counts every request by
// path, can fail a path a number of times (500) and redirect one to another host.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace testsupport {

class LoopbackFileHost {
public:
    LoopbackFileHost();
    ~LoopbackFileHost();
    LoopbackFileHost(const LoopbackFileHost&) = delete;
    LoopbackFileHost& operator=(const LoopbackFileHost&) = delete;

    bool Start();
    void Stop();
    std::string Origin() const; // "http://127.0.0.1:<port>"

    void Serve(const std::string& path, std::string body);
    void Remove(const std::string& path);
    void FailNext(const std::string& path, int times);
    void RedirectElsewhere(const std::string& path); // 302 to another host
    int Requests(const std::string& path) const;
    int TotalRequests() const;
    std::vector<std::string> Targets() const; // path and query of every request, in order

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    std::map<std::string, int> m_failures;
    std::map<std::string, int> m_requests;
    std::vector<std::string> m_targets;
    std::vector<std::string> m_redirects;
};

} // namespace testsupport
