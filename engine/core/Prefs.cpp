#include "engine/core/Prefs.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr const char* FILE_NAME = "prefs.sqlite3";
constexpr const char* CREATE_TABLE = "CREATE TABLE prefs(key TEXT PRIMARY KEY, int_value INTEGER, text_value TEXT)";
// Companions SQLite keeps beside the main file. A stale one left next to a fresh
// store would be replayed into it, so they always move together with the main file.
constexpr const char* COMPANIONS[] = {"-wal", "-shm", "-journal"};

// The end-of-frame commit never waits: a lock held by someone else only delays the
// changes to a later frame. Explicit saves (pause, quit) may wait a little.
constexpr int FRAME_BUSY_MS = 0;
constexpr int SAVE_BUSY_MS = 250;

struct Entry {
    enum class Kind : std::uint8_t { Int, Text, Unreadable };
    Kind kind = Kind::Int;
    std::int32_t intValue = 0;
    std::string textValue;
};

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};
using EntryMap = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;
using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

// A prepared statement, finalised with its owner.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { Reset(); }

    bool Prepare(sqlite3* db, const char* sql)
    {
        Reset();
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) == SQLITE_OK;
    }
    void Reset()
    {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    sqlite3_stmt* Get() const { return m_stmt; }

    // Runs a statement that returns no rows; leaves it ready for the next run.
    int Run()
    {
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

struct Store {
    sqlite3* db = nullptr;
    std::string path;
    int busyMs = -1;
    Statement begin, commit, rollback, upsert, erase, eraseAll;

    // Mirrors the file plus the pending changes, so reads never touch SQLite.
    EntryMap entries;
    // Keys changed or deleted since the last successful commit; the entry (or its
    // absence) in `entries` says what to write.
    KeySet dirty;
    bool eraseAllPending = false;
    int failedCommits = 0;
};

// Intentionally leaked: nothing of the store runs during static destruction, when
// the log may already be gone. What was committed is safe on disk anyway.
Store& S()
{
    static Store* store = new Store;
    return *store;
}

bool IsCorruptCode(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string ErrorText(sqlite3* db, int rc)
{
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (db && text == "not an error")
        text = sqlite3_errstr(rc);
    return text;
}

std::string UtcStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

bool AnyExists(const std::string& base)
{
    std::error_code ec;
    if (fs::exists(base, ec))
        return true;
    for (const char* suffix : COMPANIONS)
        if (fs::exists(base + suffix, ec))
            return true;
    return false;
}

// Renames the store and its companions to a name no earlier move has used;
// returns the new name of the main file, or empty (with `error`) when it cannot.
std::string MoveAside(const std::string& path, std::string& error)
{
    const std::string stamp = path + ".corrupt-" + UtcStamp();
    std::string target = stamp;
    for (int n = 2; AnyExists(target); ++n)
        target = stamp + "-" + std::to_string(n);

    std::error_code ec;
    if (fs::exists(path, ec)) {
        fs::rename(path, target, ec);
        if (ec) {
            error = "cannot rename it to " + target + ": " + ec.message();
            return {};
        }
    }
    for (const char* suffix : COMPANIONS) {
        const std::string companion = path + suffix;
        if (!fs::exists(companion, ec))
            continue;
        fs::rename(companion, target + suffix, ec);
        if (ec) {
            error = "moved it to " + target + " but cannot move " + companion + ": " + ec.message();
            return {};
        }
    }
    return target;
}

enum class Outcome { Ok, Corrupt, Unavailable };

struct Attempt {
    Outcome outcome = Outcome::Unavailable;
    sqlite3* db = nullptr;
    EntryMap rows;
    std::vector<std::string> unreadable;
    std::string reason;
};

Outcome Classify(int rc) { return IsCorruptCode(rc) ? Outcome::Corrupt : Outcome::Unavailable; }

// Runs `sql`, handing each row to `onRow`; returns the SQLite result code.
int Query(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& onRow)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    while (rc == SQLITE_OK) {
        const int step = sqlite3_step(stmt);
        if (step == SQLITE_ROW) {
            if (onRow)
                onRow(stmt);
            continue;
        }
        rc = step == SQLITE_DONE ? SQLITE_OK : step;
        break;
    }
    sqlite3_finalize(stmt);
    return rc;
}

std::string ColumnText(sqlite3_stmt* stmt, int column)
{
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

bool SameType(const std::string& declared, std::string_view expected)
{
    if (declared.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < declared.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(declared[i])) != expected[i])
            return false;
    return true;
}

// Checks that the file holds exactly our table; `empty` tells whether it holds
// nothing at all yet (a new or zero-length file).
Outcome CheckSchema(sqlite3* db, bool& empty, std::string& reason)
{
    int objects = 0;
    int rc = Query(db, "SELECT count(*) FROM sqlite_master", [&](sqlite3_stmt* s) { objects = sqlite3_column_int(s, 0); });
    if (rc != SQLITE_OK) {
        reason = ErrorText(db, rc);
        return Classify(rc);
    }
    empty = objects == 0;
    if (empty)
        return Outcome::Ok;

    struct Column {
        std::string name, type;
        int pk = 0;
    };
    std::vector<Column> columns;
    rc = Query(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* s) {
        columns.push_back({ColumnText(s, 1), ColumnText(s, 2), sqlite3_column_int(s, 5)});
    });
    if (rc != SQLITE_OK) {
        reason = ErrorText(db, rc);
        return Classify(rc);
    }
    if (columns.empty()) {
        reason = "it is a database without a prefs table";
        return Outcome::Corrupt;
    }
    static const struct {
        const char* name;
        const char* type;
        int pk;
    } EXPECTED[] = {{"key", "TEXT", 1}, {"int_value", "INTEGER", 0}, {"text_value", "TEXT", 0}};
    bool same = columns.size() == std::size(EXPECTED);
    for (std::size_t i = 0; same && i < columns.size(); ++i)
        same = columns[i].name == EXPECTED[i].name && SameType(columns[i].type, EXPECTED[i].type) && columns[i].pk == EXPECTED[i].pk;
    if (!same) {
        reason = "its prefs table does not have the columns (key TEXT PRIMARY KEY, int_value INTEGER, text_value TEXT)";
        return Outcome::Corrupt;
    }
    return Outcome::Ok;
}

// A row is an integer (int_value within 32 bits, text_value NULL) or a text
// (int_value NULL); anything else was written by hand and reads as the default.
Entry ReadRow(sqlite3_stmt* s)
{
    Entry entry;
    entry.kind = Entry::Kind::Unreadable;
    const int intType = sqlite3_column_type(s, 1);
    const int textType = sqlite3_column_type(s, 2);
    if (intType == SQLITE_INTEGER && textType == SQLITE_NULL) {
        const sqlite3_int64 value = sqlite3_column_int64(s, 1);
        if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
            entry.kind = Entry::Kind::Int;
            entry.intValue = static_cast<std::int32_t>(value);
        }
    } else if (intType == SQLITE_NULL && textType == SQLITE_TEXT) {
        entry.kind = Entry::Kind::Text;
        entry.textValue = ColumnText(s, 2);
    }
    return entry;
}

// Integrity and layout of an open database.
Outcome Check(sqlite3* db, bool& empty, std::string& reason)
{
    std::string check;
    const int rc = Query(db, "PRAGMA quick_check(1)", [&](sqlite3_stmt* s) { check = ColumnText(s, 0); });
    if (rc != SQLITE_OK) {
        reason = ErrorText(db, rc);
        return Classify(rc);
    }
    if (check != "ok") {
        reason = "integrity check failed: " + check;
        return Outcome::Corrupt;
    }
    return CheckSchema(db, empty, reason);
}

// A companion file beside an empty store that cannot hold committed rows: an index,
// a rollback journal (of an empty file), or a WAL that is empty or only its header.
bool HoldsNoData(const std::string& file, std::string_view suffix)
{
    if (suffix != "-wal")
        return true;
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec)
        return false;
    if (size == 0)
        return true;
    if (size > 32)
        return false;
    std::ifstream in(file, std::ios::binary);
    unsigned char magic[4] = {};
    in.read(reinterpret_cast<char*>(magic), 4);
    const uint32_t m = uint32_t(magic[0]) << 24 | uint32_t(magic[1]) << 16 | uint32_t(magic[2]) << 8 | magic[3];
    return in && (m == 0x377f0682u || m == 0x377f0683u);
}

// Looks at an existing file through a read-only connection that never checkpoints,
// so that a file found corrupt is moved aside exactly as it was: a read-write
// connection would already have replayed or deleted the companions. Anything that
// stops this look (a hot rollback journal, a lock) is left to the read-write open,
// which checks again.
Outcome Inspect(const std::string& path, std::string& reason)
{
    std::error_code ec;
    const bool hasMain = fs::exists(path, ec) && fs::file_size(path, ec) > 0;
    if (!hasMain) {
        // SQLite silently deletes a WAL it finds beside an empty database, so one that
        // may hold data is moved aside with the store. What a first start killed before
        // its first commit leaves (a WAL without frames, the index, a rollback journal
        // of the empty file) holds nothing: that is a fresh install.
        bool leftovers = false;
        for (const char* suffix : COMPANIONS) {
            if (!fs::exists(path + suffix, ec))
                continue;
            if (!HoldsNoData(path + suffix, suffix)) {
                reason = std::string("a ") + (suffix + 1) + " file lies beside an empty or missing store";
                return Outcome::Corrupt;
            }
            leftovers = true;
        }
        if (leftovers) {
            for (const char* suffix : COMPANIONS)
                fs::remove(path + suffix, ec);
            Log::Info("prefs: " + path + " was left empty by a first start that was cut short; starting a fresh store");
        }
        return Outcome::Ok;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    Outcome outcome = Outcome::Ok;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        bool empty = false;
        outcome = Check(db, empty, reason);
        if (outcome == Outcome::Unavailable)
            outcome = Outcome::Ok;
    }
    sqlite3_close_v2(db);
    return outcome;
}

// Opens one file read-write, checks it, and loads every row.
Attempt TryOpen(const std::string& path)
{
    Attempt a;
    int rc = sqlite3_open_v2(path.c_str(), &a.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](Outcome outcome, std::string reason) {
        sqlite3_close_v2(a.db);
        a.db = nullptr;
        a.outcome = outcome;
        a.reason = std::move(reason);
        return std::move(a);
    };
    if (rc != SQLITE_OK)
        return fail(Outcome::Unavailable, ErrorText(a.db, rc));
    sqlite3_extended_result_codes(a.db, 1);
    sqlite3_busy_timeout(a.db, SAVE_BUSY_MS);
    if (sqlite3_db_readonly(a.db, "main") == 1)
        return fail(Outcome::Unavailable, "the file is read-only");

    bool empty = false;
    std::string reason;
    const Outcome checked = Check(a.db, empty, reason);
    if (checked != Outcome::Ok)
        return fail(checked, reason);

    // In WAL mode a commit has been written to the WAL file (the kernel's page cache)
    // before COMMIT returns; NORMAL only skips the fsync on each commit. A killed or
    // crashed process therefore loses nothing committed; only a power cut or kernel
    // crash may drop the last commits, and never corrupts the file. FULL would add
    // an fsync, several milliseconds on a phone, to every frame that changed a key.
    // Set before the switch to WAL, which a fresh file then makes with one sync less.
    rc = Query(a.db, "PRAGMA synchronous=NORMAL", nullptr);
    if (rc != SQLITE_OK)
        return fail(Classify(rc), ErrorText(a.db, rc));
    std::string mode;
    rc = Query(a.db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) { mode = ColumnText(s, 0); });
    if (rc != SQLITE_OK)
        return fail(Classify(rc), ErrorText(a.db, rc));
    if (mode != "wal")
        Log::Warning("prefs: " + path + " cannot use WAL journal mode (" + mode + "); commits will be slower");
    if (empty)
        rc = Query(a.db, CREATE_TABLE, nullptr);
    if (rc != SQLITE_OK)
        return fail(Classify(rc), ErrorText(a.db, rc));

    rc = Query(a.db, "SELECT key, int_value, text_value FROM prefs", [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
            a.unreadable.push_back("(a key that is not text)");
            return;
        }
        std::string key = ColumnText(s, 0);
        Entry entry = ReadRow(s);
        if (entry.kind == Entry::Kind::Unreadable)
            a.unreadable.push_back(key);
        a.rows.insert_or_assign(std::move(key), std::move(entry));
    });
    if (rc != SQLITE_OK)
        return fail(Classify(rc), ErrorText(a.db, rc));
    a.outcome = Outcome::Ok;
    return a;
}

// The rows of a store that cannot be opened for writing, through a read-only
// connection (which leaves any companion files as they are).
Attempt ReadOnly(const std::string& path)
{
    Attempt a;
    std::error_code ec;
    if (!fs::exists(path, ec) || fs::file_size(path, ec) == 0) {
        a.reason = "no store to read";
        return a;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    bool empty = false;
    if (rc == SQLITE_OK && Check(db, empty, a.reason) == Outcome::Ok && !empty) {
        rc = Query(db, "SELECT key, int_value, text_value FROM prefs", [&](sqlite3_stmt* st) {
            if (sqlite3_column_type(st, 0) == SQLITE_TEXT)
                a.rows.insert_or_assign(ColumnText(st, 0), ReadRow(st));
        });
        if (rc == SQLITE_OK)
            a.outcome = Outcome::Ok;
    }
    sqlite3_close_v2(db);
    return a;
}

// What was changed in memory before Open is newer than the file: lay it on top.
void LayOver(Store& s, EntryMap&& rows)
{
    EntryMap merged = std::move(rows);
    if (s.eraseAllPending)
        merged.clear();
    for (const std::string& key : s.dirty) {
        const auto it = s.entries.find(key);
        if (it != s.entries.end())
            merged.insert_or_assign(key, it->second);
        else
            merged.erase(key);
    }
    s.entries = std::move(merged);
}

bool PrepareAll(Store& s)
{
    return s.begin.Prepare(s.db, "BEGIN IMMEDIATE") && s.commit.Prepare(s.db, "COMMIT") && s.rollback.Prepare(s.db, "ROLLBACK")
        && s.upsert.Prepare(s.db, "INSERT OR REPLACE INTO prefs(key, int_value, text_value) VALUES(?1, ?2, ?3)")
        && s.erase.Prepare(s.db, "DELETE FROM prefs WHERE key = ?1") && s.eraseAll.Prepare(s.db, "DELETE FROM prefs");
}

void FinalizeAll(Store& s)
{
    for (Statement* stmt : {&s.begin, &s.commit, &s.rollback, &s.upsert, &s.erase, &s.eraseAll})
        stmt->Reset();
}

int WriteKey(Store& s, const std::string& key)
{
    const auto it = s.entries.find(key);
    if (it == s.entries.end()) {
        sqlite3_bind_text(s.erase.Get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        return s.erase.Run();
    }
    sqlite3_stmt* up = s.upsert.Get();
    sqlite3_bind_text(up, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (it->second.kind == Entry::Kind::Text) {
        sqlite3_bind_null(up, 2);
        sqlite3_bind_text(up, 3, it->second.textValue.data(), static_cast<int>(it->second.textValue.size()), SQLITE_STATIC);
    } else {
        sqlite3_bind_int(up, 2, it->second.intValue);
        sqlite3_bind_null(up, 3);
    }
    return s.upsert.Run();
}

void (*g_commitListener)() = nullptr;

// Writes every pending change in one transaction. On failure nothing is dropped:
// the dirty set stays as it was and the next commit tries again.
bool Commit(int busyMs)
{
    Store& s = S();
    if (!s.db)
        return false;
    if (s.dirty.empty() && !s.eraseAllPending)
        return true;
    if (s.busyMs != busyMs) {
        sqlite3_busy_timeout(s.db, busyMs);
        s.busyMs = busyMs;
    }

    int rc = s.begin.Run();
    if (rc == SQLITE_OK && s.eraseAllPending)
        rc = s.eraseAll.Run();
    for (auto it = s.dirty.begin(); rc == SQLITE_OK && it != s.dirty.end(); ++it)
        rc = WriteKey(s, *it);
    if (rc == SQLITE_OK)
        rc = s.commit.Run();

    if (rc != SQLITE_OK) {
        const std::string reason = ErrorText(s.db, rc);
        if (!sqlite3_get_autocommit(s.db))
            s.rollback.Run();
        if (s.failedCommits++ == 0)
            Log::Error("prefs: cannot commit " + std::to_string(s.dirty.size() + (s.eraseAllPending ? 1 : 0)) + " changes to "
                + s.path + ": " + reason + "; they are kept and retried");
        return false;
    }
    if (s.failedCommits > 0)
        Log::Info("prefs: committed to " + s.path + " after " + std::to_string(s.failedCommits) + " failed attempts");
    s.failedCommits = 0;
    s.dirty.clear();
    s.eraseAllPending = false;
    if (g_commitListener)
        g_commitListener();
    return true;
}

void ResetMemory(Store& s)
{
    s.entries.clear();
    s.dirty.clear();
    s.eraseAllPending = false;
}

void MarkDirty(Store& s, std::string_view key)
{
    if (s.dirty.find(key) == s.dirty.end())
        s.dirty.emplace(key);
}

} // namespace

bool Prefs::Open(const std::string& dataDir)
{
    Store& s = S();
    if (s.db)
        Close();
    if (dataDir.empty()) {
        Log::Error("prefs: no data folder given; preferences are kept in memory only");
        return false;
    }
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!fs::is_directory(dataDir, ec)) {
        Log::Error("prefs: cannot create data folder " + dataDir + "; preferences are kept in memory only");
        return false;
    }

    const std::string path = (fs::path(dataDir) / FILE_NAME).string();
    std::string inspected;
    Attempt a;
    if (Inspect(path, inspected) == Outcome::Corrupt) {
        a.outcome = Outcome::Corrupt;
        a.reason = inspected;
    } else {
        a = TryOpen(path);
    }
    if (a.outcome == Outcome::Corrupt) {
        std::string error;
        const std::string moved = MoveAside(path, error);
        if (moved.empty()) {
            Log::Error("prefs: store " + path + " is not a valid store (" + a.reason + ") and " + error
                + "; preferences are kept in memory only");
            return false;
        }
        Log::Error("prefs: store " + path + " is not a valid store (" + a.reason + "); moved it to " + moved
            + " and started a fresh store");
        a = TryOpen(path);
    }
    if (a.outcome == Outcome::Unavailable) {
        // A store that cannot be written is still the player's progress: play from it.
        Attempt readOnly = ReadOnly(path);
        if (readOnly.outcome == Outcome::Ok) {
            Log::Warning("prefs: store " + path + " cannot be written (" + a.reason + "); playing from the " +
                         std::to_string(readOnly.rows.size()) + " keys it holds, changes are kept in memory");
            LayOver(s, std::move(readOnly.rows));
            return false;
        }
    }
    if (a.outcome != Outcome::Ok) {
        Log::Error("prefs: cannot open store " + path + ": " + a.reason + "; preferences are kept in memory only");
        return false;
    }
    for (const std::string& key : a.unreadable)
        Log::Warning("prefs: " + path + ": the value of \"" + key + "\" is not a 32-bit integer or a text; it reads as the default");

    s.db = a.db;
    s.path = path;
    s.busyMs = SAVE_BUSY_MS;
    s.failedCommits = 0;
    if (!PrepareAll(s)) {
        Log::Error("prefs: cannot prepare statements on " + path + ": " + sqlite3_errmsg(s.db) + "; preferences are kept in memory only");
        FinalizeAll(s);
        sqlite3_close_v2(s.db);
        s.db = nullptr;
        s.path.clear();
        return false;
    }

    LayOver(s, std::move(a.rows));
    Commit(SAVE_BUSY_MS);
    Log::Info("prefs: opened " + path + " (" + std::to_string(s.entries.size()) + " keys)");
    return true;
}

void Prefs::Close()
{
    Store& s = S();
    if (!s.db) {
        ResetMemory(s);
        return;
    }
    const bool saved = Commit(SAVE_BUSY_MS);
    FinalizeAll(s);
    sqlite3_close_v2(s.db);
    s.db = nullptr;
    if (saved) {
        ResetMemory(s);
    } else {
        Log::Error("prefs: closed " + s.path + " with " + std::to_string(s.dirty.size()) + " unsaved changes; they stay in memory");
    }
    s.path.clear();
}

bool Prefs::IsOpen() { return S().db != nullptr; }

void Prefs::ForEach(const std::function<void(const std::string&, bool, int, const std::string&)>& fn)
{
    std::vector<const std::pair<const std::string, Entry>*> sorted;
    for (const auto& kv : S().entries)
        if (kv.second.kind != Entry::Kind::Unreadable)
            sorted.push_back(&kv);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
    static const std::string none;
    for (const auto* kv : sorted) {
        const bool isInt = kv->second.kind == Entry::Kind::Int;
        fn(kv->first, isInt, isInt ? kv->second.intValue : 0, isInt ? none : kv->second.textValue);
    }
}

int Prefs::GetInt(std::string_view key, int defaultValue)
{
    const Store& s = S();
    const auto it = s.entries.find(key);
    return it != s.entries.end() && it->second.kind == Entry::Kind::Int ? it->second.intValue : defaultValue;
}

void Prefs::SetInt(std::string_view key, int value)
{
    Store& s = S();
    auto it = s.entries.find(key);
    if (it == s.entries.end()) {
        it = s.entries.emplace(std::string(key), Entry {}).first;
    } else if (it->second.kind == Entry::Kind::Int && it->second.intValue == value) {
        return;
    }
    it->second.kind = Entry::Kind::Int;
    it->second.intValue = static_cast<std::int32_t>(value);
    it->second.textValue.clear();
    MarkDirty(s, key);
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue)
{
    const Store& s = S();
    const auto it = s.entries.find(key);
    return std::string(it != s.entries.end() && it->second.kind == Entry::Kind::Text ? std::string_view(it->second.textValue) : defaultValue);
}

void Prefs::SetString(std::string_view key, std::string_view value)
{
    Store& s = S();
    auto it = s.entries.find(key);
    if (it == s.entries.end()) {
        it = s.entries.emplace(std::string(key), Entry {}).first;
    } else if (it->second.kind == Entry::Kind::Text && it->second.textValue == value) {
        return;
    }
    it->second.kind = Entry::Kind::Text;
    it->second.intValue = 0;
    it->second.textValue.assign(value);
    MarkDirty(s, key);
}

bool Prefs::HasKey(std::string_view key)
{
    const Store& s = S();
    return s.entries.find(key) != s.entries.end();
}

void Prefs::DeleteKey(std::string_view key)
{
    Store& s = S();
    const auto it = s.entries.find(key);
    if (it == s.entries.end())
        return; // the copy mirrors the file, so the file holds no such key either
    s.entries.erase(it);
    MarkDirty(s, key);
}

void Prefs::DeleteAll()
{
    Store& s = S();
    s.entries.clear();
    s.dirty.clear();
    s.eraseAllPending = true;
}

void Prefs::Save() { Commit(SAVE_BUSY_MS); }

void Prefs::CommitIfDirty()
{
    const Store& s = S();
    if (!s.db || (s.dirty.empty() && !s.eraseAllPending))
        return;
    Commit(FRAME_BUSY_MS);
}

void Prefs::SetCommitListener(void (*listener)()) { g_commitListener = listener; }

} // namespace eng
