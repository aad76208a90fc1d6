#pragma once
// OpenALBackend: plays through OpenAL Soft. Each clip is uploaded once as a buffer (on
// its first play); OpenAL sources are pooled and handed back when a play ends. All
// sources are non-positional (the game's sounds are 2D). Opening can fail (no device):
// the caller then runs silent on the null back end.
#include "engine/audio/AudioBackend.h"

#include <memory>
#include <string>
#include <string_view>

namespace eng {

class OpenALBackend final : public AudioBackend {
public:
    // The named device, or the default one when name is empty; nullptr when the device
    // or its context cannot be opened, with why telling what failed.
    static std::unique_ptr<OpenALBackend> Open(std::string_view deviceName, std::string& why);
    ~OpenALBackend() override; // stops every play, frees sources and buffers, closes the device

    const char* Name() const override { return "openal"; }
    bool IsAudible() const override;

    PlayId Start(const AudioClipPtr& clip, const PlayParams& params) override;
    void Stop(PlayId play) override;
    void SetParams(PlayId play, const PlayParams& params) override;
    bool IsPlaying(PlayId play) const override;
    float PlaybackTime(PlayId play) const override;
    void SetPaused(bool paused) override;
    void SetMasterVolume(float volume) override;
    void Update(float dt) override;

    // Counts for tests and the debug overlay.
    size_t sourceCount() const;  // OpenAL sources made so far (in use or pooled)
    size_t bufferCount() const;  // clips uploaded
    size_t activeCount() const;  // plays not yet reclaimed

    // Most OpenAL sources this back end makes; a play beyond them is dropped (logged once).
    static constexpr size_t MAX_SOURCES = 32;

private:
    struct Impl;
    explicit OpenALBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace eng
