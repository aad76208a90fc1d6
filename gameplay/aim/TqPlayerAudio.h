#pragma once
// The character's swing sounds, kept in a file of their own: the audio and the animation
// headers both declare eng::ClipPtr, so no file may include both.
namespace TqPlayerAudio {

// "PlayerAttackShort01".."03" after 0.1 s and "PlayerMeleeWhoosh01".."04" after 0.2 s.
void PlaySwingSounds();

} // namespace TqPlayerAudio
