#pragma once
// WavFile: RIFF WAVE files to and from clips. Writes 16-bit PCM; reads 8/16/24/32-bit
// PCM and 32-bit float, plain or WAVE_FORMAT_EXTENSIBLE (OpenAL Soft's wave writer).
// For tools, tests and inspecting synthesised sounds; the game itself never needs it.
#include "engine/audio/AudioClip.h"

#include <string>

namespace eng {

class WavFile {
public:
    static bool Write(const std::string& path, const AudioClip& clip);
    // nullptr with error set when the file is missing or not a WAV this reads.
    static AudioClipPtr Read(const std::string& path, std::string& error);
};

} // namespace eng
