/*
 * Loads the sound and music switches from the preferences store, writes them back when toggled,
 * and passes the sound state to the pause handler during Init.
 */
#include "data/PzMusicSave.h"

#include "engine/core/Prefs.h"

namespace Pz {
namespace {
PzMusicSave::AudioPauseHandler g_audioPause;
} // namespace

void PzMusicSave::Init()
{
    // Only a stored 1 reads as on; a missing key defaults to 1.
    SoundIsOn = eng::Prefs::GetInt(SOUND_ON, 1) == 1;
    MusicIsOn = eng::Prefs::GetInt(MUSIC_ON, 1) == 1;
    if (g_audioPause)
        g_audioPause(!SoundIsOn);
}

void PzMusicSave::ToggleSound()
{
    SoundIsOn = !SoundIsOn;
    eng::Prefs::SetInt(SOUND_ON, SoundIsOn ? 1 : 0);
}

void PzMusicSave::ToggleMusic()
{
    MusicIsOn = !MusicIsOn;
    eng::Prefs::SetInt(MUSIC_ON, MusicIsOn ? 1 : 0);
}

void PzMusicSave::SetAudioPauseHandler(AudioPauseHandler handler) { g_audioPause = std::move(handler); }

void PzMusicSave::ResetCaches()
{
    SoundIsOn = true;
    MusicIsOn = true;
}

} // namespace Pz
