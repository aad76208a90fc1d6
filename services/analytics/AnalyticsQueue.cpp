#include "services/analytics/AnalyticsQueue.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace Pz {
namespace {

const char* const SCHEMA = "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY AUTOINCREMENT, event TEXT NOT NULL);"
                           "CREATE TABLE IF NOT EXISTS state(key TEXT PRIMARY KEY, value TEXT NOT NULL);";

} // namespace

// One of the queue's kept statements, reset (and its values cleared) when it goes out of
// scope, ready for the next use.
class QueueStmt {
public:
    QueueStmt(const AnalyticsQueue& queue, const char* sql) : m_stmt(queue.Prepared(sql)) {}
    ~QueueStmt()
    {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    QueueStmt(const QueueStmt&) = delete;
    QueueStmt& operator=(const QueueStmt&) = delete;
    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }
    void Bind(int i, const std::string& s) { sqlite3_bind_text(m_stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
    void Bind(int i, int64_t v) { sqlite3_bind_int64(m_stmt, i, v); }
    bool Step() { return sqlite3_step(m_stmt) == SQLITE_ROW; }
    bool Done() { return sqlite3_step(m_stmt) == SQLITE_DONE; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

namespace {

std::string UtcStamp()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof(buf), "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// A usable queue file: opens, has (or takes) the schema and passes a quick check.
sqlite3* OpenValid(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 100);
    // NORMAL first: a new file's switch to WAL (its one rollback-journal write) then
    // costs one fdatasync less; in WAL mode a commit still survives a crash of the game.
    bool ok = sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, SCHEMA, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_stmt* check = nullptr;
        ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
             sqlite3_step(check) == SQLITE_ROW;
        const auto* verdict = ok ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : nullptr;
        ok = verdict && std::string(verdict) == "ok";
        sqlite3_finalize(check);
    }
    if (!ok) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

} // namespace

AnalyticsQueue::~AnalyticsQueue() { Close(); }

bool AnalyticsQueue::Open(const std::string& path)
{
    Close();
    if (path.empty()) {
        m_db = OpenValid(":memory:");
        return m_db != nullptr;
    }
    m_db = OpenValid(path);
    if (m_db) {
        m_count = CountRows();
        return true;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(path, ec)) {
        const std::string aside = path + ".corrupt-" + UtcStamp();
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            if (fs::exists(path + suffix, ec))
                fs::rename(path + suffix, aside + suffix, ec);
        eng::Log::Error("analytics: the event queue \"" + path + "\" is not readable; moved aside to \"" + aside +
                        "\" and started afresh");
        m_db = OpenValid(path);
    }
    if (!m_db) {
        eng::Log::Error("analytics: the event queue \"" + path + "\" cannot be opened; events are kept in memory this run");
        m_db = OpenValid(":memory:");
    }
    m_count = CountRows();
    return m_db != nullptr;
}

sqlite3_stmt* AnalyticsQueue::Prepared(const char* sql) const
{
    if (!m_db)
        return nullptr;
    for (const auto& [text, stmt] : m_statements)
        if (text == sql)
            return stmt;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    m_statements.emplace_back(sql, stmt);
    return stmt;
}

void AnalyticsQueue::Close()
{
    // Kept statements go first: a connection with statements left does not close.
    for (const auto& entry : m_statements)
        sqlite3_finalize(entry.second);
    m_statements.clear();
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
    m_count = 0;
}

size_t AnalyticsQueue::Push(const std::string& eventJson, size_t maxRows)
{
    QueueStmt insert(*this, "INSERT INTO events(event) VALUES(?)");
    if (!insert)
        return 0;
    insert.Bind(1, eventJson);
    if (!insert.Done()) {
        eng::Log::Error(std::string("analytics: an event could not be queued: ") + sqlite3_errmsg(m_db));
        return 0;
    }
    ++m_count;
    if (m_count <= maxRows)
        return 0;
    QueueStmt trim(*this, "DELETE FROM events WHERE id IN (SELECT id FROM events ORDER BY id LIMIT ?)");
    trim.Bind(1, static_cast<int64_t>(m_count - maxRows));
    trim.Done();
    const size_t dropped = static_cast<size_t>(sqlite3_changes(m_db));
    m_count -= std::min(m_count, dropped);
    return dropped;
}

std::vector<AnalyticsQueue::Row> AnalyticsQueue::Oldest(size_t maxRows, size_t maxBytes) const
{
    std::vector<Row> rows;
    QueueStmt select(*this, "SELECT id, event FROM events ORDER BY id LIMIT ?");
    if (!select)
        return rows;
    select.Bind(1, static_cast<int64_t>(maxRows));
    size_t bytes = 0;
    while (select.Step()) {
        Row r;
        r.id = sqlite3_column_int64(select.get(), 0);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
        r.event = text ? text : "";
        if (!rows.empty() && bytes + r.event.size() > maxBytes)
            break;
        bytes += r.event.size() + 1;
        rows.push_back(std::move(r));
    }
    return rows;
}

void AnalyticsQueue::Remove(int64_t firstId, int64_t lastId)
{
    QueueStmt del(*this, "DELETE FROM events WHERE id BETWEEN ? AND ?");
    if (!del)
        return;
    del.Bind(1, firstId);
    del.Bind(2, lastId);
    if (!del.Done()) {
        eng::Log::Error(std::string("analytics: sent events could not be removed from the queue: ") + sqlite3_errmsg(m_db));
        return;
    }
    m_count -= std::min(m_count, static_cast<size_t>(sqlite3_changes(m_db)));
}

size_t AnalyticsQueue::Count() const { return m_count; }

size_t AnalyticsQueue::CountRows() const
{
    QueueStmt count(*this, "SELECT COUNT(*) FROM events");
    return count && count.Step() ? static_cast<size_t>(sqlite3_column_int64(count.get(), 0)) : 0;
}

void AnalyticsQueue::Begin()
{
    if (m_db)
        sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
}

void AnalyticsQueue::Commit()
{
    if (m_db && !sqlite3_get_autocommit(m_db) && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        eng::Log::Error(std::string("analytics: the event queue could not be written: ") + sqlite3_errmsg(m_db));
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

std::string AnalyticsQueue::GetState(const std::string& key, const std::string& defaultValue) const
{
    QueueStmt get(*this, "SELECT value FROM state WHERE key = ?");
    if (!get)
        return defaultValue;
    get.Bind(1, key);
    if (!get.Step())
        return defaultValue;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get.get(), 0));
    return text ? text : defaultValue;
}

void AnalyticsQueue::SetState(const std::string& key, const std::string& value)
{
    QueueStmt set(*this, "INSERT INTO state(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    if (!set)
        return;
    set.Bind(1, key);
    set.Bind(2, value);
    set.Done();
}

void AnalyticsQueue::DeleteState(const std::string& key)
{
    QueueStmt del(*this, "DELETE FROM state WHERE key = ?");
    if (!del)
        return;
    del.Bind(1, key);
    del.Done();
}

} // namespace Pz
