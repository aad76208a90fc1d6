#pragma once
// The preferences store: 32-bit integers and texts by key, kept across runs in
// DATA_DIR/prefs.sqlite3 (one table, prefs(key TEXT PRIMARY KEY, int_value INTEGER,
// text_value TEXT)). Reads come from an in-memory copy; changes are written in one
// transaction by the commit at the end of the frame, on pause and on quit.
// Without Open (tests, tools) it works purely in memory. Main thread only.
#include <functional>
#include <string>
#include <string_view>

namespace eng {

class Prefs {
public:
    // Opens (creating folder and file if needed) DIR/prefs.sqlite3. A file that is not
    // a valid store is moved aside to prefs.sqlite3.corrupt-<UTC YYYYMMDD-HHMMSS> (with
    // its -wal/-shm/-journal companions), reported with Log::Error and replaced by a
    // fresh store. Changes made in memory before Open are applied on top of the file.
    // Returns false when no store can be used at all; the store then stays in memory.
    static bool Open(const std::string& dataDir);
    // Commits, then closes; the store is empty and in memory again. Should that last
    // commit fail, the unsaved changes stay in memory (logged) for a later Open.
    static void Close();
    static bool IsOpen();

    // Absent keys, and keys holding the other type (or a value the file cannot give
    // as a 32-bit integer), read as the caller's default.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    // Every key holding a number (text empty) or a text (number 0), in key order.
    static void ForEach(const std::function<void(const std::string& key, bool isInt, int number, const std::string& text)>& fn);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Commits now (pause, quit, explicit); waits briefly for a lock held elsewhere.
    static void Save();
    // Called by the engine at the end of every frame: returns at once when nothing
    // changed, never waits for a lock; a failed commit keeps the changes for the next.
    static void CommitIfDirty();
    // Called after every commit that wrote changes to the file (the browser build
    // copies the data folder to persistent storage then); nullptr for none.
    static void SetCommitListener(void (*listener)());
};

} // namespace eng
