// Tag text parsing speed and string table lookups.
// Goal: parsing a 1 MB tag text at over 50 MB/s (Release build).
#include "text/TagFile.h"
#include "text/theLocalizer.h"

#include <benchmark/benchmark.h>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>

namespace {

// About 1 MB of tag text shaped like the game's: string tables with quoted texts and
// comments, and app-list records with vectors, colours and flags in nested directories.
std::string MakeText(size_t targetBytes)
{
    std::string s = "Root\n{\n    // generated for the benchmark\n";
    int i = 0;
    // The size is tested only between records, so the text can pass the target by up to one record
    // plus the closing brace.
    while (s.size() < targetBytes) {
        const std::string n = std::to_string(i++);
        // For i = 7 one pass adds the text TEXT_7 and the directory App7, whose POS ends in 7. The
        // running number keeps the names distinct.
        s += "    TEXT_" + n + "  \"Label number " + n + " with some words\"   // note\n";
        s += "    App" + n + " promo\n    {\n";
        s += "        NAME 'Game " + n + "'\n";
        s += "        ID com.example.game" + n + "\n";
        s += "        POS (1.5, -2.25, " + n + ")\n";
        s += "        COLOR [255 128 0 255]\n";
        s += "        ENABLED yes # flag\n";
        s += "    }\n";
    }
    s += "}\n";
    return s;
}

// The text is built on the first call and then shared by reference. The benchmarks fetch it before
// their loops, so building it is not timed.
const std::string& Text1MB()
{
    static const std::string text = MakeText(1u << 20);
    return text;
}

void BM_ParseTagText1MB(benchmark::State& state)
{
    const std::string& text = Text1MB();
    for (auto _ : state) {
        // A new file object on each pass means that the timing also covers freeing the parsed tree
        // at the end of the body.
        Pz::TagFile file;
        const bool error = file.LoadFromData(text);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(file.m_root.m_nodes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseTagText1MB)->Unit(benchmark::kMillisecond);

// The parse alone, with the previous tree freed outside the timing.
void BM_ParseTagText1MBNoFree(benchmark::State& state)
{
    const std::string& text = Text1MB();
    for (auto _ : state) {
        state.PauseTiming();
        // The pointer lets the tree be freed at a chosen moment while the timer is paused. A plain
        // local would be destroyed at the end of the body, with the timer running.
        auto file = std::make_unique<Pz::TagFile>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(file->LoadFromData(text));
        state.PauseTiming();
        file.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseTagText1MBNoFree)->Unit(benchmark::kMillisecond);

void BM_ReadArguments(benchmark::State& state)
{
    Pz::TagFile file;
    (void)file.LoadFromData(Text1MB());
    for (auto _ : state) {
        glm::vec3 pos;
        glm::vec4 color;
        bool enabled = false;
        size_t n = 0;
        // The tags are used without a check, so each directory visited must hold POS, COLOR and
        // ENABLED, as the generated records do.
        for (const auto& dir : file.m_root.m_dirs) {
            n += dir->GetTag("POS")->GetArgVector3(0, pos);
            n += dir->GetTag("COLOR")->GetArgColor(0, color);
            n += dir->GetTag("ENABLED")->GetArgBool(0, enabled);
        }
        benchmark::DoNotOptimize(n);
    }
    // Three arguments are read per directory, hence the factor 3.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.m_root.m_dirs.size()) * 3);
}
BENCHMARK(BM_ReadArguments)->Unit(benchmark::kMillisecond);

void BM_LocalizerGetText(benchmark::State& state)
{
    Pz::theLocalizer loc;
    const char* keys[] = {"MB_YES", "MB_NO", "MB_OK", "MB_CANCEL", "MB_QUIT",
                          "MB_CONTINUE", "MB_RETRY", "MB_LATER", "MB_RATE", "MB_WATCH"};
    // k + 3 skips the prefix "MB_", so the key MB_YES gets the text "YES".
    for (const char* k : keys)
        loc.AddText(k, k + 3);
    size_t i = 0;
    for (auto _ : state) {
        // The 10 has to match the number of keys. With i = 12 the lookup uses keys[2], which is
        // MB_OK.
        std::string text = loc.GetText(keys[i++ % 10]);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_LocalizerGetText);

} // namespace

BENCHMARK_MAIN();
