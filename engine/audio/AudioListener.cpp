/*
 * Keeps the global pause flag and volume outside any back end and passes changes to AudioSystem,
 * which reads them again when it installs one.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
bool g_paused = false;
float g_volume = 1.0f;
} // namespace

void AudioListener::SetPause(bool paused)
{
    if (g_paused == paused)
        return;
    g_paused = paused;
    AudioSystem::ApplyPause(paused);
}

bool AudioListener::pause() { return g_paused; }

void AudioListener::SetVolume(float volume)
{
    // A non-finite volume mutes.
    g_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    AudioSystem::ApplyVolume(g_volume);
}

float AudioListener::volume() { return g_volume; }

} // namespace eng
