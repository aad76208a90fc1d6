// Audio start-up and per-frame cost.
// Goals (Release build): synthesising every sound of assets/sounds/ (read, parse and
// render) under 50 ms in all; a frame of the audio system with ten busy sources well
// under 10 microseconds on the null back end.
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundPatch.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_SynthesiseAllSounds(benchmark::State& state)
{
    int count = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        eng::SoundBank::Clear();
        count = eng::SoundBank::LoadAll();
        benchmark::DoNotOptimize(count);
    }
    for (const std::string& id : eng::SoundBank::ListIds())
        if (const eng::AudioClipPtr clip = eng::SoundBank::Get(id))
            seconds += clip->length();
    state.counters["sounds"] = count;
    state.counters["audio_s"] = seconds;
    if (count == 0)
        state.SkipWithError("no sound patches found; set VANTREL_ASSETS");
}
BENCHMARK(BM_SynthesiseAllSounds)->Unit(benchmark::kMillisecond);

// Rendering alone (no file or JSON work) of the longest, most layered sound.
void BM_RenderWin(benchmark::State& state)
{
    const auto file = eng::Resources::Resolve("sounds/Win", {".json"});
    const auto text = file ? eng::ReadFile(*file) : std::nullopt;
    eng::SoundPatch patch;
    std::string error;
    if (!text || !eng::SoundPatch::Parse(*text, "sounds/Win.json", patch, error)) {
        state.SkipWithError("sounds/Win.json missing or broken");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(eng::Synth::RenderSamples(patch));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(patch.RenderLength() * 44100));
}
BENCHMARK(BM_RenderWin)->Unit(benchmark::kMicrosecond);

// The per-frame update with ten sources (the audio manager's pool) restarting sounds.
void BM_AudioFrameTenSources(benchmark::State& state)
{
    eng::Engine::ResetAll();
    eng::AudioSystem::Init(true);
    std::vector<eng::AudioSource*> sources;
    eng::GameObject* go = eng::GameObject::Create("AudioManager");
    for (int i = 0; i < 10; ++i) {
        sources.push_back(go->AddComponent<eng::AudioSource>());
        sources.back()->SetClipName(i % 2 ? "Coins" : "ContentHit01");
    }
    int frame = 0;
    for (auto _ : state) {
        eng::AudioSource* s = sources[static_cast<size_t>(frame % 10)];
        if (frame % 3 == 0)
            s->PlayDelayed(0.1f);
        else
            s->Play();
        eng::Time::unscaledTime += 1.0f / 60.0f;
        eng::AudioSystem::Update();
        ++frame;
    }
    eng::AudioSystem::Shutdown();
    eng::Engine::ResetAll();
}
BENCHMARK(BM_AudioFrameTenSources);

} // namespace

BENCHMARK_MAIN();
