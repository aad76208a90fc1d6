#include "engine/audio/SoundBank.h"

#include "engine/audio/SoundPatch.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace eng {
namespace {

// A sound id's patch, read and checked once; its clip is rendered the first time it is
// asked for. A failed id keeps its entry, so its error is logged once and not re-read
// each play.
struct Entry {
    bool ok = false;
    SoundPatch patch;
    AudioClipPtr clip;
    bool silent = false; // clip is a Silent one of the sound's length
};

int g_synthesised = 0;
bool g_synthesise = true;

std::map<std::string, Entry, std::less<>>& Cache()
{
    static std::map<std::string, Entry, std::less<>> cache;
    return cache;
}

bool ReadPatch(std::string_view id, SoundPatch& patch)
{
    const std::string asset = "sounds/" + std::string(id);
    const auto file = Resources::Resolve(asset, {".json"});
    if (!file) {
        Log::Error("audio: no sound patch " + asset + ".json in " + Resources::AssetDir() + "; \"" + std::string(id) +
                   "\" is silent");
        return false;
    }
    const auto text = ReadFile(*file);
    if (!text) {
        Log::Error("audio: cannot read " + *file + "; \"" + std::string(id) + "\" is silent");
        return false;
    }
    std::string error;
    if (!SoundPatch::Parse(*text, asset + ".json", patch, error)) {
        Log::Error("audio: " + error + "; \"" + std::string(id) + "\" is silent");
        return false;
    }
    patch.name = std::string(id);
    return true;
}

Entry& Find(std::string_view id)
{
    auto& cache = Cache();
    if (auto it = cache.find(id); it != cache.end())
        return it->second;
    Entry& e = cache[std::string(id)];
    e.ok = ReadPatch(id, e.patch);
    return e;
}

} // namespace

AudioClipPtr SoundBank::Get(std::string_view id)
{
    Entry& e = Find(id);
    if (!e.ok || (e.clip && (!e.silent || !g_synthesise)))
        return e.clip;
    if (!g_synthesise) {
        e.clip = AudioClip::Silent(e.patch.name, Synth::Frames(e.patch));
        e.silent = true;
        return e.clip;
    }
    e.clip = Synth::Render(e.patch);
    e.silent = false;
    ++g_synthesised;
    return e.clip;
}

bool SoundBank::Has(std::string_view id) { return Find(id).ok; }

std::vector<std::string> SoundBank::ListIds()
{
    std::vector<std::string> ids;
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(Resources::AssetDir()) / "sounds";
    // The error-code overloads report trouble through ec instead of throwing, so a missing folder
    // gives an empty list.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        if (p.extension() == ".json" && it->is_regular_file(ec))
            ids.push_back(p.stem().string());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

int SoundBank::LoadAll()
{
    int ready = 0;
    // The comparison adds 1 for a clip and 0 for an id that failed.
    for (const std::string& id : ListIds())
        ready += Get(id) != nullptr;
    return ready;
}

int SoundBank::SynthesisedCount() { return g_synthesised; }

void SoundBank::SetSynthesis(bool on) { g_synthesise = on; }

void SoundBank::Clear()
{
    Cache().clear();
    g_synthesised = 0;
}

AudioClipPtr SoundBank::Build(std::string_view id, std::string_view text, std::string_view fileName, std::string& error)
{
    SoundPatch patch;
    if (!SoundPatch::Parse(text, fileName, patch, error))
        return nullptr;
    // Parse replaces the whole patch, so a name set before it would be lost.
    patch.name = std::string(id);
    return Synth::Render(patch);
}

} // namespace eng
