// Cost of the preferences store's end-of-frame commit (goal: 100 changed keys in
// well under 1 ms) and of the frame in which nothing changed.
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A store in a fresh temporary folder for the length of one benchmark.
class TempStore {
public:
    // mkdtemp writes the unique name over the X's in place, so the pattern must be a writable
    // string. If it fails, m_dir stays empty, Open is not tried and IsOpen reports false.
    TempStore()
    {
        std::string pattern = (fs::temp_directory_path() / "vantrel-bench-prefs-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_dir = pattern;
        // Keeps log output out of the timings; the destructor does not turn it back on.
        eng::Log::SetEnabled(false);
        m_open = !m_dir.empty() && eng::Prefs::Open(m_dir);
    }
    ~TempStore()
    {
        // Closed before its folder is removed. The error_code form of remove_all does not report a
        // failed removal by throwing, which in a destructor would end the program.
        eng::Prefs::Close();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // A copy would close the store and delete the folder a second time.
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;
    bool IsOpen() const { return m_open; }

private:
    std::string m_dir;
    bool m_open = false;
};

std::vector<std::string> Keys(int count)
{
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back("CHARACTER_OWNED_" + std::to_string(i));
    return keys;
}

void BM_SetIntAndCommit(benchmark::State& state)
{
    TempStore store;
    if (!store.IsOpen()) {
        state.SkipWithError("cannot open a store");
        return;
    }
    int value = 0;
    for (auto _ : state) {
        // The value rises each time so that every commit has a real change to write.
        eng::Prefs::SetInt("DIAMOND_NUMBER", ++value);
        eng::Prefs::CommitIfDirty();
    }
}
BENCHMARK(BM_SetIntAndCommit)->Unit(benchmark::kMicrosecond);

void BM_HundredKeysAndCommit(benchmark::State& state)
{
    TempStore store;
    if (!store.IsOpen()) {
        state.SkipWithError("cannot open a store");
        return;
    }
    // Built before the loop so that making the key strings is not timed.
    const std::vector<std::string> keys = Keys(100);
    int value = 0;
    for (auto _ : state) {
        ++value;
        for (const std::string& key : keys)
            eng::Prefs::SetInt(key, value);
        eng::Prefs::CommitIfDirty();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_HundredKeysAndCommit)->Unit(benchmark::kMicrosecond);

// The common frame: nothing changed.
void BM_CommitIfDirtyClean(benchmark::State& state)
{
    TempStore store;
    for (const std::string& key : Keys(100))
        eng::Prefs::SetInt(key, 1);
    // Writes out the keys set above, so that the loop starts with nothing left to commit.
    eng::Prefs::Save();
    for (auto _ : state)
        eng::Prefs::CommitIfDirty();
}
BENCHMARK(BM_CommitIfDirtyClean);

void BM_GetInt(benchmark::State& state)
{
    TempStore store;
    const std::vector<std::string> keys = Keys(100);
    for (const std::string& key : keys)
        eng::Prefs::SetInt(key, 1);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(eng::Prefs::GetInt(keys[i], 0));
        // Steps through all 100 keys and wraps from 99 to 0, so the lookups do not all hit one
        // key.
        i = (i + 1) % keys.size();
    }
}
BENCHMARK(BM_GetInt);

} // namespace

BENCHMARK_MAIN();
