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

// One statement, finalised when it goes out of scope.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql)
    {
        if (db)
            sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }
    void Bind(int i, const std::string& s) { sqlite3_bind_text(m_stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
    void Bind(int i, int64_t v) { sqlite3_bind_int64(m_stmt, i, v); }
    bool Step() { return sqlite3_step(m_stmt) == SQLITE_ROW; }
    bool Done() { return sqlite3_step(m_stmt) == SQLITE_DONE; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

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
        Stmt check(db, "PRAGMA quick_check");
        ok = check && check.Step() && std::string(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0))) == "ok";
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

void AnalyticsQueue::Close()
{
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
    m_count = 0;
}

size_t AnalyticsQueue::Push(const std::string& eventJson, size_t maxRows)
{
    Stmt insert(m_db, "INSERT INTO events(event) VALUES(?)");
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
    Stmt trim(m_db, "DELETE FROM events WHERE id IN (SELECT id FROM events ORDER BY id LIMIT ?)");
    trim.Bind(1, static_cast<int64_t>(m_count - maxRows));
    trim.Done();
    const size_t dropped = static_cast<size_t>(sqlite3_changes(m_db));
    m_count -= std::min(m_count, dropped);
    return dropped;
}

std::vector<AnalyticsQueue::Row> AnalyticsQueue::Oldest(size_t maxRows, size_t maxBytes) const
{
    std::vector<Row> rows;
    Stmt select(m_db, "SELECT id, event FROM events ORDER BY id LIMIT ?");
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
    Stmt del(m_db, "DELETE FROM events WHERE id BETWEEN ? AND ?");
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
    Stmt count(m_db, "SELECT COUNT(*) FROM events");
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
    Stmt get(m_db, "SELECT value FROM state WHERE key = ?");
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
    Stmt set(m_db, "INSERT INTO state(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    if (!set)
        return;
    set.Bind(1, key);
    set.Bind(2, value);
    set.Done();
}

void AnalyticsQueue::DeleteState(const std::string& key)
{
    Stmt del(m_db, "DELETE FROM state WHERE key = ?");
    if (!del)
        return;
    del.Bind(1, key);
    del.Done();
}

} // namespace Pz
