/*
 * Converts between AudioClip samples and RIFF WAVE bytes. Writing assembles the whole file in a
 * string through the little-endian Put helpers and saves it in one go. Reading loads the whole
 * file, walks its chunks to find the format and the sample data, then scales the samples to floats
 * and reduces them to at most two channels. Get does no bounds checks, so the reader tests sizes
 * before each call.
 */
#include "engine/audio/WavFile.h"

#include "engine/core/Resources.h"

#include <cstring>
#include <fstream>

namespace eng {
namespace {

void Put16(std::string& s, uint16_t v) { s += static_cast<char>(v & 0xFF), s += static_cast<char>(v >> 8); }
void Put32(std::string& s, uint32_t v)
{
    Put16(s, static_cast<uint16_t>(v & 0xFFFF));
    Put16(s, static_cast<uint16_t>(v >> 16));
}
uint32_t Get(const std::string& s, size_t at, int bytes)
{
    uint32_t v = 0;
    // Starts at the highest byte because the file is little-endian: bytes 34 12 read as 0x1234.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
}

} // namespace

bool WavFile::Write(const std::string& path, const AudioClip& clip)
{
    const std::vector<int16_t> pcm = clip.ToPcm16();
    const auto channels = static_cast<uint16_t>(clip.channels());
    const auto rate = static_cast<uint32_t>(clip.frequency());
    const auto dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36. With 200 data bytes the field is 236 and the file 244 bytes long.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, channels);
    Put32(out, rate);
    // Bytes per second, then bytes per frame; the 2 is the width of a 16-bit sample.
    Put32(out, rate * channels * 2);
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    for (int16_t v : pcm)
        Put16(out, static_cast<uint16_t>(v));
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

AudioClipPtr WavFile::Read(const std::string& path, std::string& error)
{
    const auto text = ReadFile(path);
    if (!text) {
        error = path + ": cannot be read";
        return nullptr;
    }
    const std::string& s = *text;
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) {
        error = path + ": not a RIFF WAVE file";
        return nullptr;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    size_t dataAt = 0, dataBytes = 0;
    // The walk ends at the data chunk, so fmt has to come before it; otherwise format stays 0 and
    // is rejected below.
    for (size_t at = 12; at + 8 <= s.size();) {
        const std::string id = s.substr(at, 4);
        size_t size = Get(s, at + 4, 4);
        const size_t body = at + 8;
        if (id == "data") {
            // A writer that never finished leaves the size open; take what is there.
            dataAt = body;
            dataBytes = std::min(size, s.size() - body);
            break;
        }
        if (body + size > s.size()) {
            error = path + ": chunk \"" + id + "\" runs past the end of the file";
            return nullptr;
        }
        if (id == "fmt " && size >= 16) {
            format = static_cast<int>(Get(s, body, 2));
            channels = static_cast<int>(Get(s, body + 2, 2));
            rate = static_cast<int>(Get(s, body + 4, 4));
            bits = static_cast<int>(Get(s, body + 14, 2));
            if (format == 0xFFFE && size >= 26) // extensible: the real format leads the sub-format GUID
                format = static_cast<int>(Get(s, body + 24, 2));
        }
        // Chunks are padded to an even length that the size field does not count: a 5-byte body
        // advances by 6.
        at = body + size + (size & 1);
    }
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == 3 && bits == 32;
    if (!pcm && !flt) {
        error = path + ": unsupported format " + std::to_string(format) + " with " + std::to_string(bits) + " bits";
        return nullptr;
    }
    if (channels < 1 || rate < 1 || dataAt == 0) {
        error = path + ": no fmt or data chunk";
        return nullptr;
    }
    const size_t width = static_cast<size_t>(bits / 8);
    // Integer division drops an incomplete sample at the end, so the loop never reads past the
    // data.
    const size_t count = dataBytes / width;
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = dataAt + i * width;
        if (flt) {
            const uint32_t u = Get(s, at, 4);
            std::memcpy(&samples[i], &u, 4);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -1 and 128 becomes 0.
            samples[i] = (static_cast<float>(static_cast<uint8_t>(s[at])) - 128.0f) / 128.0f;
        } else {
            // Shifting the sample to the top of 32 bits puts its sign bit in place, so one divisor
            // serves all widths: 16-bit 0x8000 becomes 0x80000000, which is -1.
            const uint32_t u = Get(s, at, static_cast<int>(width)) << (32 - bits);
            samples[i] = static_cast<float>(static_cast<int32_t>(u)) / 2147483648.0f;
        }
    }
    // Keep the first two channels: clips are mono or stereo.
    if (channels > 2) {
        std::vector<float> two;
        // Steps by whole frames and skips a partial last one; with 6 channels it keeps samples 0,
        // 1, 6, 7 and so on.
        for (size_t f = 0; f + static_cast<size_t>(channels) <= samples.size(); f += static_cast<size_t>(channels))
            two.insert(two.end(), {samples[f], samples[f + 1]});
        samples.swap(two);
        channels = 2;
    }
    const size_t slash = path.find_last_of('/');
    return std::make_shared<const AudioClip>(path.substr(slash == std::string::npos ? 0 : slash + 1), std::move(samples),
                                             channels, rate);
}

} // namespace eng
