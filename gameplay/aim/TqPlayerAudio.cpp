/*
 * Builds randomly numbered clip names and asks the audio manager for two sounds per swing.
 */
#include "gameplay/aim/TqPlayerAudio.h"

#include "app/PzAudioManager.h"

#include "engine/core/Random.h"

#include <cstdio>
#include <string>

namespace {

std::string TwoDigits(const char* prefix, int n)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%02d", prefix, n);
    return buf;
}

} // namespace

namespace TqPlayerAudio {

void PlaySwingSounds()
{
    // The integer range leaves out its upper bound: 1, 2 or 3, padded to two digits.
    Pz::PzAudioManager::Play(TwoDigits("PlayerAttackShort", eng::Random::Range(1, 4)), 1.0f, 0.1f);
    Pz::PzAudioManager::Play(TwoDigits("PlayerMeleeWhoosh", eng::Random::Range(1, 5)), 1.0f, 0.2f);
}

} // namespace TqPlayerAudio
