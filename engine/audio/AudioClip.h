#pragma once
// AudioClip: an immutable block of PCM samples (float, interleaved) with a name.
// Clips are shared (AudioClipPtr); back ends key their uploaded buffers by serial().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip {
public:
    static constexpr int FREQUENCY = 44100;

    // samples are interleaved frames of `channels` (1 or 2) floats in [-1, 1].
    AudioClip(std::string name, std::vector<float> samples, int channels = 1, int frequency = FREQUENCY);
    // A clip of `frames` mono frames and no samples, for a back end that plays nothing
    // anyone hears: it lasts as long as the sound, without the cost of making it.
    static std::shared_ptr<const AudioClip> Silent(std::string name, size_t frames, int frequency = FREQUENCY);

    const std::string& name() const { return m_name; }
    int channels() const { return m_channels; }
    int frequency() const { return m_frequency; }
    size_t frames() const { return m_frames; }
    float length() const { return static_cast<float>(frames()) / static_cast<float>(m_frequency); }
    const std::vector<float>& samples() const { return m_samples; } // empty for a Silent clip
    // Unique for the whole run, never reused (a freed clip's address may be).
    uint64_t serial() const { return m_serial; }

    // Samples as signed 16-bit, rounded and clamped (what the OpenAL back end uploads).
    std::vector<int16_t> ToPcm16() const;
    // Root mean square over all samples; 0 for an empty clip.
    float Rms() const;
    float Peak() const;

private:
    std::string m_name;
    std::vector<float> m_samples;
    size_t m_frames = 0;
    int m_channels = 1;
    int m_frequency = FREQUENCY;
    uint64_t m_serial = 0;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

} // namespace eng
