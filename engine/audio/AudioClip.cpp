#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
uint64_t NextSerial()
{
    static uint64_t next = 0;
    return ++next;
}
} // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int frequency)
    : m_name(std::move(name)), m_samples(std::move(samples)), m_channels(channels == 2 ? 2 : 1),
      m_frequency(frequency > 0 ? frequency : FREQUENCY), m_serial(NextSerial())
{
    // A trailing partial frame would read past the end in a stereo upload.
    m_samples.resize(m_samples.size() - m_samples.size() % static_cast<size_t>(m_channels));
    m_frames = m_samples.size() / static_cast<size_t>(m_channels);
}

AudioClipPtr AudioClip::Silent(std::string name, size_t frames, int frequency)
{
    auto clip = std::make_shared<AudioClip>(std::move(name), std::vector<float>(), 1, frequency);
    clip->m_frames = frames;
    return clip;
}

std::vector<int16_t> AudioClip::ToPcm16() const
{
    std::vector<int16_t> out(m_samples.size());
    for (size_t i = 0; i < m_samples.size(); ++i) {
        // NaN and infinities become silence. The scale maps 1.0 to 32767 and -1.0 to -32767, so
        // the cast cannot overflow.
        const float s = std::isfinite(m_samples[i]) ? std::clamp(m_samples[i], -1.0f, 1.0f) : 0.0f;
        out[i] = static_cast<int16_t>(std::lround(s * 32767.0f));
    }
    return out;
}

float AudioClip::Rms() const
{
    if (m_samples.empty())
        return 0.0f;
    // Summed in double, since a float total would lose small squares over a long clip.
    double sum = 0.0;
    for (float s : m_samples)
        sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(m_samples.size())));
}

float AudioClip::Peak() const
{
    float peak = 0.0f;
    for (float s : m_samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

} // namespace eng
