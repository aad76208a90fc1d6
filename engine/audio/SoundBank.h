#pragma once
// SoundBank: the game's clips by sound id, synthesised from "sounds/<id>.json" under the
// asset folder. A missing or broken patch is logged once (naming the file and the
// field) and that id stays silent: Get returns nullptr and playing it does nothing.
#include "engine/audio/AudioClip.h"

#include <string>
#include <string_view>
#include <vector>

namespace eng {

class SoundBank {
public:
    // The clip of a sound id, synthesised on first use (see SetSynthesis); nullptr when it
    // cannot be made.
    static AudioClipPtr Get(std::string_view id);
    // Whether the id has a patch that reads and parses (errors logged once), without
    // synthesising it: for checks that must not pay for the sound.
    static bool Has(std::string_view id);
    // Synthesises every patch in the asset folder's sounds/ now (start-up of an audible
    // back end, so that no first play waits for it), in name order; returns how many
    // clips are ready.
    static int LoadAll();
    // The ids of the patch files in sounds/, sorted.
    static std::vector<std::string> ListIds();
    // Clips synthesised since the last Clear (tests: a silent back end makes none).
    static int SynthesisedCount();
    // Off (the silent back end): Get gives Silent clips of each sound's length instead
    // of synthesising it; turned on again, the next Get of a sound synthesises it.
    static void SetSynthesis(bool on);
    // Forgets every clip and failure (tests, asset folder changes).
    static void Clear();

    // Parses and renders one patch text; nullptr with error set on failure. No caching.
    static AudioClipPtr Build(std::string_view id, std::string_view text, std::string_view fileName, std::string& error);
};

} // namespace eng
