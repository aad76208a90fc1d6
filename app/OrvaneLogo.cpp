/*
 * Start leaves the logo silent when sound is off or the object's audio source is missing or
 * disabled.
 */
#include "app/OrvaneLogo.h"

#include "data/PzMusicSave.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"

void OrvaneLogo::Start()
{
    if (!Pz::PzMusicSave::SoundIsOn)
        return;
    if (eng::AudioSource* source = GetComponent<eng::AudioSource>(); source && source->enabled())
        source->Play();
}

ENG_REGISTER_COMPONENT(OrvaneLogo)
