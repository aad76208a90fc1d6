// libFuzzer target for sound patches: any bytes parse or fail with a message naming
// the field, and a patch that parses has a finite, bounded length.
#include "FuzzSupport.h"

#include "engine/audio/SoundPatch.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text = fuzz::Quietly(data, size);
    eng::SoundPatch patch;
    std::string error;
    const bool ok = eng::SoundPatch::Parse(text, "sounds/Fuzz.json", patch, error);
    fuzz::Agree(ok, error);
    if (ok) {
        const float length = patch.NaturalLength();
        if (!std::isfinite(length) || length < 0.0f)
            std::abort();
    }
    return 0;
}
