/*
 * Passes the interface click to PzAudioManager under a fixed sound name.
 */
#include "app/PzSoundManager.h"

#include "app/PzAudioManager.h"

namespace Pz {

void PzSoundManager::Click() { PzAudioManager::Play("Click", 1.0f, 0.0f, false); }

} // namespace Pz
