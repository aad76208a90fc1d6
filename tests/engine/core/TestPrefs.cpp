#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using eng::Log;
using eng::LogLevel;
using eng::Prefs;

namespace {

// Takes the file as raw bytes, zeros included, so two stores can be compared exactly. A file that
// cannot be opened gives an empty string, which is why the corrupt cases assert that their bytes
// are not empty.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    // Truncation replaces whatever was there, which lets a test overwrite a working store. The
    // stream closes when the function returns, so the bytes are in the file before Prefs opens it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A second, independent connection, as the sqlite3 shell of support would be.
class RawDb {
public:
    // sqlite3_open creates a missing database, so this also builds stores from nothing. It
    // normally hands back a handle even when it fails, and the destructor releases that one too.
    explicit RawDb(const fs::path& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &m_db), SQLITE_OK); }
    ~RawDb() { sqlite3_close(m_db); }
    // The handle has one owner; a copy would close the same connection twice.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        // The message belongs to SQLite's allocator and is streamed before it is freed below. It
        // stays null on success, and sqlite3_free accepts null.
        EXPECT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    // Rows as texts, "NULL" for null.
    std::vector<std::vector<std::string>> Rows(const std::string& sql)
    {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        // A failed prepare leaves stmt null, so the expectation above reports it and the caller
        // gets no rows instead of a crash.
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // SQLite owns this text and may drop it at the next step, so the row stores a
                // copy. Numbers arrive converted to text, which is why the expected values in the
                // tests are all strings.
                const unsigned char* text = sqlite3_column_text(stmt, i);
                row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(row);
        }
        // An unfinished statement would keep its read transaction open and make sqlite3_close
        // refuse to close the connection.
        sqlite3_finalize(stmt);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
};

class LogCapture {
public:
    LogCapture()
    {
        // The sink holds a pointer to this object, so the destructor must take it out before
        // m_lines goes, and the class cannot be copied.
        Log::SetSink([this](LogLevel level, std::string_view line) { m_lines.push_back({level, std::string(line)}); });
    }
    ~LogCapture() { Log::SetSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The first line of `level` containing every one of `parts`, or empty.
    std::string Find(LogLevel level, std::initializer_list<std::string> parts) const
    {
        // Level and parts must all match within one line; parts spread over two lines do not
        // count. An empty result means no match, so callers test with empty().
        for (const auto& [lineLevel, line] : m_lines) {
            bool all = lineLevel == level;
            for (const std::string& part : parts)
                all = all && line.find(part) != std::string::npos;
            if (all)
                return line;
        }
        return {};
    }
    size_t Count(LogLevel level) const
    {
        size_t n = 0;
        for (const auto& entry : m_lines)
            n += entry.first == level;
        return n;
    }

private:
    std::vector<std::pair<LogLevel, std::string>> m_lines;
};

// Gives each test a closed, empty store and a private folder. Tests call Prefs::Open themselves,
// because several need to prepare the folder first or never open a file at all.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Values set without an open file live in the process, so an earlier test could otherwise
        // leak them into this one.
        Prefs::Close();
        std::string pattern = (fs::temp_directory_path() / "vantrel-prefs-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters, so it needs a writable buffer;
        // the finished path is then read back from the same string.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        // Closing comes first, so that no connection is still using the files when the folder is
        // removed.
        Prefs::Close();
        std::error_code ec;
        // Restores the owner's rights on the folder itself, not on what lies inside it. The
        // error_code forms keep a failed cleanup from throwing out of the teardown.
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }

    fs::path StorePath() const { return m_dir / "prefs.sqlite3"; }
    // Lists the main files that were moved aside, leaving out their -wal, -shm and -journal
    // companions so that the size counts stores. Directory order is unspecified, so callers must
    // not rely on which one comes first.
    std::vector<fs::path> MovedAside() const
    {
        std::vector<fs::path> moved;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            if (name.rfind("prefs.sqlite3.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos
                && name.find("-shm") == std::string::npos && name.find("-journal") == std::string::npos)
                moved.push_back(entry.path());
        }
        return moved;
    }

    fs::path m_dir;
};

// Open is never called here, so this fixes how the store behaves with memory alone.
TEST_F(PrefsTest, InMemoryDefaultsTypesAndDeletion)
{
    EXPECT_FALSE(Prefs::IsOpen());
    EXPECT_EQ(Prefs::GetInt("CURR_CHARACTER", -1), -1);
    EXPECT_EQ(Prefs::GetInt("CURR_LEVEL"), 0);
    EXPECT_EQ(Prefs::GetString("LAST_DAY", "none"), "none");
    EXPECT_EQ(Prefs::GetString("LAST_DAY"), "");
    EXPECT_FALSE(Prefs::HasKey("CURR_LEVEL"));

    Prefs::SetInt("DIAMOND_NUMBER", 120);
    Prefs::SetString("LAST_DAY", "20240301");
    EXPECT_EQ(Prefs::GetInt("DIAMOND_NUMBER", 5), 120);
    EXPECT_EQ(Prefs::GetString("LAST_DAY"), "20240301");

    // The other type reads as the default; no conversion between them.
    Prefs::SetString("NUMERIC_TEXT", "12");
    EXPECT_EQ(Prefs::GetInt("NUMERIC_TEXT", 7), 7);
    EXPECT_EQ(Prefs::GetString("DIAMOND_NUMBER", "d"), "d");
    EXPECT_TRUE(Prefs::HasKey("NUMERIC_TEXT"));

    // A key changes type when set with the other one.
    Prefs::SetInt("NUMERIC_TEXT", 3);
    EXPECT_EQ(Prefs::GetInt("NUMERIC_TEXT"), 3);
    EXPECT_EQ(Prefs::GetString("NUMERIC_TEXT", "gone"), "gone");

    Prefs::DeleteKey("DIAMOND_NUMBER");
    EXPECT_FALSE(Prefs::HasKey("DIAMOND_NUMBER"));
    EXPECT_EQ(Prefs::GetInt("DIAMOND_NUMBER", 9), 9);
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("LAST_DAY"));
    // Without an open file both calls must do nothing harmful, and neither may open a store on its
    // own.
    Prefs::CommitIfDirty();
    Prefs::Save();
    EXPECT_FALSE(Prefs::IsOpen());
}

TEST_F(PrefsTest, ValuesSurviveCloseAndReopen)
{
    ASSERT_TRUE(Prefs::Open(m_dir.string()));
    EXPECT_TRUE(Prefs::IsOpen());
    // The two ends of the int range would show any narrowing or sign error on the way through the
    // file.
    Prefs::SetInt("MIN", std::numeric_limits<int>::min());
    Prefs::SetInt("MAX", std::numeric_limits<int>::max());
    Prefs::SetInt("CHARACTER_OWNED_3", 1);
    // An empty string is a stored value, distinct from a missing key; after reopening, HasKey and
    // the unused default tell the two apart.
    Prefs::SetString("EMPTY", "");
    Prefs::SetString("UTF8", "d\xC3\xA9j\xC3\xA0 vu \xE2\x9C\x93");
    Prefs::SetInt("DELETED", 4);
    // Puts DELETED and the value 1 into the file, so the next two changes have to remove and
    // update existing rows rather than just alter pending ones.
    Prefs::CommitIfDirty();
    Prefs::DeleteKey("DELETED");
    Prefs::SetInt("CHARACTER_OWNED_3", 0);
    // No commit precedes this, so Close itself must write the pending deletion and the changed
    // value.
    Prefs::Close();

    EXPECT_FALSE(Prefs::IsOpen());
    EXPECT_FALSE(Prefs::HasKey("MAX")) << "after Close the store is empty again";

    ASSERT_TRUE(Prefs::Open(m_dir.string()));
    EXPECT_EQ(Prefs::GetInt("MIN"), std::numeric_limits<int>::min());
    EXPECT_EQ(Prefs::GetInt("MAX"), std::numeric_limits<int>::max());
    // The default of -1 separates a stored 0 from a missing key.
    EXPECT_EQ(Prefs::GetInt("CHARACTER_OWNED_3", -1), 0);
    EXPECT_TRUE(Prefs::HasKey("EMPTY"));
    EXPECT_EQ(Prefs::GetString("EMPTY", "default"), "");
    EXPECT_EQ(Prefs::GetString("UTF8"), "d\xC3\xA9j\xC3\xA0 vu \xE2\x9C\x93");
    EXPECT_FALSE(Prefs::HasKey("DELETED"));

    // DeleteAll followed by new values in the same commit keeps just the new ones.
    Prefs::DeleteAll();
    Prefs::SetInt("AFTER", 2);
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(m_dir.string()));
    EXPECT_EQ(Prefs::GetInt("AFTER"), 2);
    EXPECT_FALSE(Prefs::HasKey("MIN"));
    EXPECT_FALSE(Prefs::HasKey("UTF8"));
}

TEST_F(PrefsTest, FileHoldsTheDocumentedTableInWalMode)
{
    ASSERT_TRUE(Prefs::Open(m_dir.string()));
    Prefs::SetInt("BEST_SCORE", 42);
    Prefs::SetString("LAST_DAY", "20240301");
    Prefs::Save();

    RawDb db(StorePath());
    // WAL mode is recorded in the database file, so a separate connection sees it too.
    EXPECT_EQ(db.Rows("PRAGMA journal_mode"), (std::vector<std::vector<std::string>> {{"wal"}}));
    // cid, name, type, notnull, default, pk
    EXPECT_EQ(db.Rows("PRAGMA table_info(prefs)"), (std::vector<std::vector<std::string>> {
        {"0", "key", "TEXT", "0", "NULL", "1"},
        {"1", "int_value", "INTEGER", "0", "NULL", "0"},
        {"2", "text_value", "TEXT", "0", "NULL", "0"},
    }));
    // The index SQLite builds for the text primary key is listed with type 'index', so the count
    // stays at one.
    EXPECT_EQ(db.Rows("SELECT count(*) FROM sqlite_master WHERE type = 'table'"), (std::vector<std::vector<std::string>> {{"1"}}));
    // typeof tells a real null from the text NULL that Rows substitutes. A row fills the column of
    // its own type and leaves the other null.
    EXPECT_EQ(db.Rows("SELECT key, typeof(int_value), int_value, typeof(text_value), text_value FROM prefs ORDER BY key"),
        (std::vector<std::vector<std::string>> {
            {"BEST_SCORE", "integer", "42", "null", "NULL"},
            {"LAST_DAY", "null", "NULL", "text", "20240301"},
        }));
}

TEST_F(PrefsTest, ChangesReachTheFileAtTheCommitOnly)
{
    ASSERT_TRUE(Prefs::Open(m_dir.string()));
    RawDb db(StorePath());
    const std::string query = "SELECT key, int_value FROM prefs ORDER BY key";
    // Numbering from 100 keeps the keys at three digits, so text order equals numeric order: i =
    // 57 gives KEY_157, which is found at rows[57] below.
    for (int i = 0; i < 100; ++i)
        Prefs::SetInt("KEY_" + std::to_string(100 + i), i);
    // The second connection sees committed data only, so an empty result shows that none of the
    // 100 calls wrote on its own.
    EXPECT_TRUE(db.Rows(query).empty());
    Prefs::CommitIfDirty();
    const auto rows = db.Rows(query);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows[57], (std::vector<std::string> {"KEY_157", "57"}));

    // Setting a value it already holds is no change: nothing to write.
    Prefs::SetInt("KEY_157", 57);
    // Removing the row behind the store's back makes a needless write visible: had the SetInt
    // above counted as a change, the commit would bring the row back and the count would be 100.
    db.Exec("DELETE FROM prefs WHERE key = 'KEY_157'");
    Prefs::CommitIfDirty();
    EXPECT_EQ(db.Rows(query).size(), 99u);
}

TEST_F(PrefsTest, HandWrittenValuesTheStoreCannotHoldReadAsDefault)
{
    {
        // The inner scope closes this connection before Prefs opens the same file.
        RawDb db(StorePath());
        db.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, int_value INTEGER, text_value TEXT)");
        // 2147483648 and -2147483649 lie one step outside the int range, while -2147483648 is its
        // last valid value. Column types in SQLite are only preferences, so 1.5 stays a real in
        // the INTEGER column and the blob stays a blob in the TEXT column.
        db.Exec("INSERT INTO prefs VALUES ('TOO_BIG', 2147483648, NULL), ('TOO_SMALL', -2147483649, NULL),"
                "('SMALLEST', -2147483648, NULL), ('REAL', 1.5, NULL), ('BOTH', 1, 'x'), ('NEITHER', NULL, NULL),"
                "('BLOB', NULL, x'00ff'), ('FINE', 5, NULL)");
    }
    LogCapture log;
    ASSERT_TRUE(Prefs::Open(m_dir.string()));
    EXPECT_EQ(Prefs::GetInt("SMALLEST"), std::numeric_limits<int>::min());
    EXPECT_EQ(Prefs::GetInt("FINE"), 5);
    // These rows spoil only themselves: the table is accepted, FINE still reads 5, and each bad
    // key gets a warning that names it.
    for (const char* key : {"TOO_BIG", "TOO_SMALL", "REAL", "BOTH", "NEITHER", "BLOB"}) {
        EXPECT_EQ(Prefs::GetInt(key, -7), -7) << key;
        EXPECT_EQ(Prefs::GetString(key, "d"), "d") << key;
        EXPECT_FALSE(log.Find(LogLevel::Warning, {key, "reads as the default"}).empty()) << key;
    }
    // Such a key is replaced like any other.
    Prefs::SetInt("TOO_BIG", 1);
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(m_dir.string()));
    EXPECT_EQ(Prefs::GetInt("TOO_BIG"), 1);
}

// Builds a genuine store through Prefs and returns its main file as bytes. It relies on Close
// moving everything out of the WAL into that file, since nothing else is read. It needs Prefs
// closed on entry, and leaves it closed with the main file removed.
std::string ValidStoreBytes(const fs::path& dir, int rows)
{
    EXPECT_TRUE(Prefs::Open(dir.string()));
    for (int i = 0; i < rows; ++i)
        Prefs::SetString("KEY_" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
    Prefs::Close();
    const std::string bytes = ReadBytes(dir / "prefs.sqlite3");
    fs::remove(dir / "prefs.sqlite3");
    return bytes;
}

// One way for a store to be invalid. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores. The function builds the bytes inside the
// test's folder and must leave no store file behind there.
struct CorruptCase {
    const char* name;
    std::string (*make)(const fs::path& dir);
};

// The cases run from bytes that are no database at all to sound databases with the wrong tables.
// The 44 in the first counts 43 written bytes and the closing zero of the literal. The 60 in the
// second cuts inside SQLite's 100-byte file header.
const CorruptCase CORRUPT_CASES[] = {
    {"Garbage", [](const fs::path&) { return std::string("this is not a database, just some bytes\n\x01\x02\xff", 44); }},
    {"TruncatedHeader", [](const fs::path& dir) { return ValidStoreBytes(dir, 1).substr(0, 60); }},
    {"TruncatedPages", [](const fs::path& dir) {
         // 300 rows hold at least 30,000 bytes of text, so half the file keeps a whole header but
         // loses pages that the header counts. Reading the header alone would not reveal the
         // damage.
         const std::string bytes = ValidStoreBytes(dir, 300);
         return bytes.substr(0, bytes.size() / 2);
     }},
    {"OtherTable", [](const fs::path& dir) {
         {
             // A sound database without a prefs table. The scope closes the connection, so the
             // bytes are complete when the file is read back.
             RawDb db(dir / "prefs.sqlite3");
             db.Exec("CREATE TABLE scores(name TEXT, score INTEGER)");
         }
         const std::string bytes = ReadBytes(dir / "prefs.sqlite3");
         fs::remove(dir / "prefs.sqlite3");
         return bytes;
     }},
    {"WrongColumns", [](const fs::path& dir) {
         {
             RawDb db(dir / "prefs.sqlite3");
             // The table has the expected name but lacks int_value and text_value, so looking for
             // the name alone would not be enough.
             db.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT)");
             db.Exec("INSERT INTO prefs VALUES ('CURR_LEVEL', '3')");
         }
         const std::string bytes = ReadBytes(dir / "prefs.sqlite3");
         fs::remove(dir / "prefs.sqlite3");
         return bytes;
     }},
};

class PrefsCorruptTest : public PrefsTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PrefsCorruptTest, InvalidStoreIsMovedAsideReportedAndReplaced)
{
    // The maker may open and close Prefs itself, so it runs before the log is captured and before
    // the damaged file is put in place.
    const std::string bytes = GetParam().make(m_dir);
    ASSERT_FALSE(bytes.empty());
    WriteBytes(StorePath(), bytes);

    LogCapture log;
    ASSERT_TRUE(Prefs::Open(m_dir.string()));
    const std::vector<fs::path> moved = MovedAside();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(ReadBytes(moved[0]), bytes) << "the moved file keeps its original bytes";
    // prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS
    const std::string name = moved[0].filename().string();
    // The stamp has 15 characters: 8 for the date, a hyphen and 6 for the time. That puts the
    // hyphen 7 from the end, as checked next.
    ASSERT_EQ(name.size(), std::string("prefs.sqlite3.corrupt-").size() + 15) << name;
    EXPECT_EQ(name[name.size() - 7], '-');
    // The single error line must name both the old and the new path, so that a user can find the
    // moved data.
    EXPECT_FALSE(log.Find(LogLevel::Error, {StorePath().string(), moved[0].string()}).empty());

    // A fresh, empty store works.
    EXPECT_FALSE(Prefs::HasKey("CURR_LEVEL"));
    // KEY_1 existed in the store that lost half its pages, and CURR_LEVEL in the one with wrong
    // columns; nothing from the old file is carried over.
    EXPECT_FALSE(Prefs::HasKey("KEY_1"));
    Prefs::SetInt("CURR_LEVEL", 4);
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(m_dir.string()));
    EXPECT_EQ(Prefs::GetInt("CURR_LEVEL"), 4);
    // Still one after a second Open: the replacement is a valid store and is not moved aside in
    // its turn.
    EXPECT_EQ(MovedAside().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefsCorruptTest, ::testing::ValuesIn(CORRUPT_CASES),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, RepeatedCorruptionNeverOverwritesAMovedFile)
{
    WriteBytes(StorePath(), "first garbage, long enough to be read as a header..............................................");
    WriteBytes(m_dir / "prefs.sqlite3-wal", "stale wal bytes");
    // Both opens usually fall within the same second, so a name built from the time alone could
    // repeat. The second move has to find a free name instead of replacing the first file.
    ASSERT_TRUE(Prefs::Open(m_dir.string()));
    Prefs::Close();
    WriteBytes(StorePath(), "second garbage, long enough to be read as a header.............................................");
    ASSERT_TRUE(Prefs::Open(m_dir.string()));

    std::vector<std::string> contents;
    for (const fs::path& path : MovedAside())
        contents.push_back(ReadBytes(path));
    ASSERT_EQ(contents.size(), 2u);
    // Different contents prove that both originals survived, whatever order the folder lists them
    // in.
    EXPECT_NE(contents[0], contents[1]);
    // The companion went with its main file, under the main file's new name.
    int companions = 0;
    // Only the first garbage had a WAL beside it, so exactly one moved file may have a companion.
    // Its name must be the moved file's full name plus -wal, or SQLite would not pair the two.
    for (const fs::path& path : MovedAside())
        if (fs::exists(path.string() + "-wal")) {
            EXPECT_EQ(ReadBytes(path.string() + "-wal"), "stale wal bytes");
            ++companions;
        }
    EXPECT_EQ(companions, 1);
}

TEST_F(PrefsTest, CompanionWithoutItsStoreIsMovedAsideNotDeleted)
{
    // SQLite would delete a WAL found beside a missing or empty database.
    WriteBytes(m_dir / "prefs.sqlite3-wal", "orphaned wal bytes");
    LogCapture log;
    ASSERT_TRUE(Prefs::Open(m_dir.string()));
    std::vector<fs::path> moved;
    // MovedAside skips names containing -wal, so this test has to search the folder itself.
    for (const auto& entry : fs::directory_iterator(m_dir))
        if (entry.path().filename().string().rfind("prefs.sqlite3.corrupt-", 0) == 0)
            moved.push_back(entry.path());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].string().substr(moved[0].string().size() - 4), "-wal");
    EXPECT_EQ(ReadBytes(moved[0]), "orphaned wal bytes");
    EXPECT_FALSE(log.Find(LogLevel::Error, {StorePath().string(), "wal"}).empty());
}

TEST_F(PrefsTest, WhatAFirstStartCutShortLeavesIsAFreshInstall)
{
    const std::string walHeader("\x37\x7f\x06\x82\x00\x2d\xe2\x18\x00\x00\x10\x00\x00\x00\x00\x00"
                                "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                                32);
    const struct {
        const char* name;
        std::vector<std::pair<const char*, std::string>> files;
    } cases[] = {
        {"empty store, empty WAL and index", {{"", ""}, {"-wal", ""}, {"-shm", std::string(32768, '\0')}}},
        {"empty store, WAL header only", {{"", ""}, {"-wal", walHeader}}},
        {"no store, rollback journal", {{"-journal", std::string(512, '\0')}}},
    };
    for (const auto& c : cases) {
        Prefs::Close();
        for (const auto& entry : fs::directory_iterator(m_dir))
            fs::remove_all(entry.path());
        for (const auto& [suffix, bytes] : c.files)
            WriteBytes(StorePath().string() + suffix, bytes);
        LogCapture log;
        ASSERT_TRUE(Prefs::Open(m_dir.string())) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << c.name;
        EXPECT_FALSE(log.Find(LogLevel::Info, {"cut short", "fresh store"}).empty()) << c.name;
        EXPECT_TRUE(MovedAside().empty()) << c.name;
        Prefs::SetInt("CURR_LEVEL", 4);
        Prefs::Close();
        ASSERT_TRUE(Prefs::Open(m_dir.string()));
        EXPECT_EQ(Prefs::GetInt("CURR_LEVEL"), 4) << c.name;
    }
}

TEST_F(PrefsTest, ReadOnlyStoreIsPlayedFromWithChangesInMemory)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    ASSERT_TRUE(Prefs::Open(m_dir.string()));
    Prefs::SetInt("CURR_LEVEL", 17);
    Prefs::SetString("LAST_DAY", "20240302");
    Prefs::Close();
    fs::permissions(StorePath(), fs::perms::owner_read);
    LogCapture log;
    EXPECT_FALSE(Prefs::Open(m_dir.string()));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_FALSE(log.Find(LogLevel::Warning, {StorePath().string(), "cannot be written", "kept in memory"}).empty());
    EXPECT_EQ(Prefs::GetInt("CURR_LEVEL"), 17) << "the progress is read";
    EXPECT_EQ(Prefs::GetString("LAST_DAY"), "20240302");
    Prefs::SetInt("CURR_LEVEL", 18);
    Prefs::CommitIfDirty();
    EXPECT_EQ(Prefs::GetInt("CURR_LEVEL"), 18);
    fs::permissions(StorePath(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PrefsTest, UnusableFolderLeavesTheStoreInMemory)
{
    // A plain file stands where a parent folder is needed, so the data folder cannot be created,
    // not even by root.
    const fs::path blocker = m_dir / "not-a-folder";
    WriteBytes(blocker, "x");
    const std::string dataDir = (blocker / "data").string();

    LogCapture log;
    EXPECT_FALSE(Prefs::Open(dataDir));
    EXPECT_FALSE(Prefs::IsOpen());
    EXPECT_FALSE(log.Find(LogLevel::Error, {dataDir, "in memory"}).empty());
    Prefs::SetInt("CURR_LEVEL", 3);
    // Neither call has a file to write to; the value must still be readable afterwards.
    Prefs::CommitIfDirty();
    Prefs::Save();
    EXPECT_EQ(Prefs::GetInt("CURR_LEVEL"), 3);
}

TEST_F(PrefsTest, ReadOnlyFolderLeavesTheStoreInMemory)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    const fs::path readOnly = m_dir / "read-only";
    fs::create_directory(readOnly);
    // Read and execute let the folder be listed and entered, but no file can be created in it.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture log;
    EXPECT_FALSE(Prefs::Open(readOnly.string()));
    EXPECT_FALSE(log.Find(LogLevel::Error, {(readOnly / "prefs.sqlite3").string(), "in memory"}).empty());
    Prefs::SetInt("CURR_LEVEL", 3);
    Prefs::CommitIfDirty();
    EXPECT_EQ(Prefs::GetInt("CURR_LEVEL"), 3);
    // TearDown restores rights on m_dir only, so this inner folder is put back here.
    fs::permissions(readOnly, fs::perms::owner_all);
}

TEST_F(PrefsTest, FailedCommitKeepsChangesAndRetries)
{
    ASSERT_TRUE(Prefs::Open(m_dir.string()));
    Prefs::SetInt("DIAMOND_NUMBER", 10);
    // The file holds 10 before the lock is taken, so the 25 seen at the end can come only from the
    // retry.
    Prefs::Save();

    RawDb other(StorePath());
    other.Exec("BEGIN IMMEDIATE"); // holds the write lock
    LogCapture log;
    Prefs::SetInt("DIAMOND_NUMBER", 25);
    Prefs::SetString("LAST_DAY", "20240302");
    Prefs::CommitIfDirty();
    // Two commits fail in a row, yet only one error is expected. A frame loop calling this would
    // otherwise fill the log for as long as the lock lasts.
    Prefs::CommitIfDirty();
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "one report per run of failures, not one per frame";
    EXPECT_FALSE(log.Find(LogLevel::Error, {"cannot commit", StorePath().string()}).empty());
    EXPECT_EQ(Prefs::GetInt("DIAMOND_NUMBER"), 25);
    other.Exec("ROLLBACK");

    // No value was set since the failures, so this commit writes something only if the failed ones
    // left both changes marked as pending.
    Prefs::CommitIfDirty();
    EXPECT_EQ(other.Rows("SELECT int_value FROM prefs WHERE key = 'DIAMOND_NUMBER'"), (std::vector<std::vector<std::string>> {{"25"}}));
    EXPECT_EQ(other.Rows("SELECT text_value FROM prefs WHERE key = 'LAST_DAY'"), (std::vector<std::vector<std::string>> {{"20240302"}}));
}

TEST_F(PrefsTest, ChangesMadeBeforeOpenAreLaidOverTheFile)
{
    ASSERT_TRUE(Prefs::Open(m_dir.string()));
    Prefs::SetInt("KEPT", 1);
    Prefs::SetInt("REPLACED", 1);
    Prefs::SetInt("REMOVED", 1);
    Prefs::Close();

    // Prefs is closed here, so these changes collect in memory. The next Open must merge them into
    // the file's contents, with the newer value winning.
    Prefs::SetInt("REPLACED", 2);
    Prefs::SetString("NEW", "n");
    Prefs::SetInt("REMOVED", 0);
    // The memory never held the file's REMOVED row, so dropping the key from memory is not enough:
    // the deletion itself has to be remembered until Open.
    Prefs::DeleteKey("REMOVED");
    ASSERT_TRUE(Prefs::Open(m_dir.string()));
    // Closing and opening once more shows that the merged values were written to the file, not
    // merely visible in memory.
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(m_dir.string()));
    EXPECT_EQ(Prefs::GetInt("KEPT"), 1);
    EXPECT_EQ(Prefs::GetInt("REPLACED"), 2);
    EXPECT_EQ(Prefs::GetString("NEW"), "n");
    EXPECT_FALSE(Prefs::HasKey("REMOVED"));
}

TEST_F(PrefsTest, FrameCommitSurvivesSigkill)
{
    // SetUp has closed Prefs, so no SQLite connection crosses the fork; SQLite does not allow a
    // connection to be used in a child process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A game session: values changed over a few frames, each frame ending with
        // its commit, then the process is killed without any chance to clean up.
        if (!Prefs::Open(m_dir.string()))
            _exit(2);
        for (int frame = 0; frame < 3; ++frame) {
            Prefs::SetInt("CURR_LEVEL", frame + 10);
            Prefs::SetInt("FRAME_" + std::to_string(frame), frame);
            Prefs::SetString("LAST_DAY", "day " + std::to_string(frame));
            Prefs::CommitIfDirty();
        }
        Prefs::DeleteKey("FRAME_0");
        Prefs::CommitIfDirty();
        // SIGKILL cannot be caught, so Close never runs and only what the commits wrote can
        // survive.
        raise(SIGKILL);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    EXPECT_TRUE(fs::exists(m_dir / "prefs.sqlite3-wal")) << "the values were never checkpointed into the main file";

    ASSERT_TRUE(Prefs::Open(m_dir.string()));
    // The last frame is 2, and 2 + 10 gives 12.
    EXPECT_EQ(Prefs::GetInt("CURR_LEVEL"), 12);
    EXPECT_FALSE(Prefs::HasKey("FRAME_0"));
    EXPECT_EQ(Prefs::GetInt("FRAME_1", -1), 1);
    EXPECT_EQ(Prefs::GetInt("FRAME_2", -1), 2);
    EXPECT_EQ(Prefs::GetString("LAST_DAY"), "day 2");
    // A WAL left beside its own valid store is normal after a kill. It must be read back, not
    // taken for damage.
    EXPECT_TRUE(MovedAside().empty());
}

} // namespace
