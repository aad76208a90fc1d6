/*
 * Each class ties an outside effect to the lifetime of an object: the constructor makes a folder
 * or takes over the log sink, and the destructor undoes it at the end of the scope. Neither can be
 * copied, as a copy would undo it twice.
 */
#pragma once
// Shared fixtures of the data tests: a fresh temporary folder, captured log lines, and a
// preferences store of its own per test.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace datatest {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-data-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters in place, and m_path stays empty if
        // it fails.
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempDir()
    {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Collects every log line while alive.
class LogCapture {
public:
    LogCapture()
    {
        eng::Log::SetSink([this](eng::LogLevel, std::string_view line) { m_lines.emplace_back(line); });
    }
    // Clears the sink instead of restoring an earlier one, so keep one capture alive at a time.
    ~LogCapture() { eng::Log::SetSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return m_lines; }
    bool Contains(const std::string& part) const
    {
        for (const auto& line : m_lines) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    std::string All() const
    {
        std::string all;
        for (const auto& line : m_lines)
            all += line + "\n";
        return all;
    }

private:
    std::vector<std::string> m_lines;
};

} // namespace datatest
