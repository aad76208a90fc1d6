/*
 * Starts a sound at most once and stops it only if it loops.
 */
#include "gameplay/objects/TqObjSound.h"

#include "app/PzAudioManager.h"
#include "engine/core/Reflect.h"

void TqObjSound::StartSound()
{
    if (m_isStarted)
        return;
    // Set even when the sound id is empty, and StopSound does not clear it, so a later StartSound
    // stays silent.
    m_isStarted = true;
    if (!m_sound.empty())
        Pz::PzAudioManager::Play(m_sound, 1.0f, 0.0f, m_isLoop);
}

void TqObjSound::StopSound()
{
    if (m_isLoop && !m_sound.empty())
        Pz::PzAudioManager::StopLoopSound(m_sound);
}

void TqObjSound::Reflect(eng::Fields& f)
{
    f.Field("m_sound", m_sound);
    f.Field("m_isLoop", m_isLoop);
    f.Field("m_isStarted", m_isStarted);
}

ENG_REGISTER_COMPONENT(TqObjSound)
