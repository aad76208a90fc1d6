#pragma once
// Synth: renders a SoundPatch to a mono clip at AudioClip::FREQUENCY. Deterministic:
// the same patch always gives the same samples (noise comes from the patch's seed).
#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundPatch.h"

#include <vector>

namespace eng {

class Synth {
public:
    static AudioClipPtr Render(const SoundPatch& patch);
    // The samples only (benchmarks, tools).
    static std::vector<float> RenderSamples(const SoundPatch& patch);
    // How many frames Render makes of the patch, without rendering it.
    static size_t Frames(const SoundPatch& patch);
};

} // namespace eng
