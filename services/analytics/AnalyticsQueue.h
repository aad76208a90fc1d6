#pragma once
// AnalyticsQueue: the analytics events waiting to be sent, kept across runs in
// DATA/analytics.sqlite3, one row per event holding its JSON exactly as the collection
// API receives it, oldest first:
//   events(id INTEGER PRIMARY KEY AUTOINCREMENT, event TEXT NOT NULL)
//   state(key TEXT PRIMARY KEY, value TEXT NOT NULL)   -- user id, session, hashes
// Every change is committed at once (WAL), so an event queued before a crash is there
// in the next run. A file that is not a valid queue is moved aside (logged) and
// replaced. Without a path it lives in memory. Main thread only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Pz {

class AnalyticsQueue {
public:
    struct Row {
        int64_t id = 0;
        std::string event;
    };

    AnalyticsQueue() = default;
    ~AnalyticsQueue();
    AnalyticsQueue(const AnalyticsQueue&) = delete;
    AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

    // path empty: in memory. False when no queue can be used at all.
    bool Open(const std::string& path);
    void Close();

    // Appends; when more than maxRows are queued the oldest go. Returns how many went.
    size_t Push(const std::string& eventJson, size_t maxRows);
    // The oldest rows, at most maxRows of them and (past the first) maxBytes of JSON.
    std::vector<Row> Oldest(size_t maxRows, size_t maxBytes) const;
    // Removes the rows with ids in [firstId, lastId].
    void Remove(int64_t firstId, int64_t lastId);
    size_t Count() const;

    // Groups the changes up to Commit into one write (an event and its state together).
    void Begin();
    void Commit();

    std::string GetState(const std::string& key, const std::string& defaultValue = {}) const;
    void SetState(const std::string& key, const std::string& value);
    void DeleteState(const std::string& key);

private:
    friend class QueueStmt;
    size_t CountRows() const;
    // The queue's statement for this text, prepared on first use and kept until Close:
    // an event and its state cost a few statements, and preparing them was most of it.
    sqlite3_stmt* Prepared(const char* sql) const;

    sqlite3* m_db = nullptr;
    mutable std::vector<std::pair<const char*, sqlite3_stmt*>> m_statements;
    size_t m_count = 0; // rows in events, kept so that a push needs no scan
};

} // namespace Pz
