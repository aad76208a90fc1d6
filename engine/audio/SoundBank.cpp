/*
 * Turns a sound id into a clip by finding its patch text, parsing it and rendering the samples,
 * and remembers the outcome in one process-wide map. Get looks in the map first and runs that path
 * on a miss; LoadAll runs it ahead of time for the ids that ListIds finds. The map has no lock, so
 * calls that touch it must not overlap on different threads.
 */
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

// A failed id keeps a null entry, so its error is logged once and not re-read each play.
std::map<std::string, AudioClipPtr, std::less<>>& Cache()
{
    static std::map<std::string, AudioClipPtr, std::less<>> cache;
    return cache;
}

AudioClipPtr LoadClip(std::string_view id)
{
    const std::string asset = "sounds/" + std::string(id);
    const auto file = Resources::Resolve(asset, {".json"});
    if (!file) {
        Log::Error("audio: no sound patch " + asset + ".json in " + Resources::AssetDir() + "; \"" + std::string(id) +
                   "\" is silent");
        return nullptr;
    }
    const auto text = ReadFile(*file);
    if (!text) {
        Log::Error("audio: cannot read " + *file + "; \"" + std::string(id) + "\" is silent");
        return nullptr;
    }
    std::string error;
    AudioClipPtr clip = SoundBank::Build(id, *text, asset + ".json", error);
    if (!clip)
        Log::Error("audio: " + error + "; \"" + std::string(id) + "\" is silent");
    return clip;
}

} // namespace

AudioClipPtr SoundBank::Get(std::string_view id)
{
    auto& cache = Cache();
    if (auto it = cache.find(id); it != cache.end())
        return it->second;
    // The result is stored even when null, so a patch file added after a failed load is not seen
    // until Clear.
    AudioClipPtr clip = LoadClip(id);
    cache.emplace(std::string(id), clip);
    return clip;
}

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

void SoundBank::Clear() { Cache().clear(); }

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
