#include "engine/audio/OpenALBackend.h"

#include "engine/audio/PlayTable.h"
#include "engine/core/Log.h"
#include "engine/dynlib/SharedLibrary.h"

// FindOpenAL's include folder holds the headers themselves (AL/ on Linux, OpenAL/ on Apple).
#include <al.h>
#include <alc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#ifndef ALC_CONNECTED
#define ALC_CONNECTED 0x313 // ALC_EXT_disconnect
#endif

namespace eng {
namespace {

// OpenAL Soft is opened when the first device is, not linked: a run that plays no sound
// (headless, the silent back end) maps neither it nor the sound servers' libraries it
// links. The browser build links it (there is no dlopen there).
#define AL_FUNCTIONS(X) X(alBufferData) X(alDeleteBuffers) X(alDeleteSources) X(alDistanceModel) X(alGenBuffers) \
    X(alGenSources) X(alGetError) X(alGetSourcef) X(alGetSourcei) X(alListenerf) X(alSource3f) X(alSourcePause) \
    X(alSourcePlay) X(alSourceRewind) X(alSourceStop) X(alSourcef) X(alSourcei) X(alcCloseDevice) \
    X(alcCreateContext) X(alcDestroyContext) X(alcGetIntegerv) X(alcIsExtensionPresent) X(alcMakeContextCurrent) \
    X(alcOpenDevice)

struct AlApi {
    AL_FUNCTIONS(ENG_SHARED_FUNCTION)
};

#ifndef __EMSCRIPTEN__
// Its soname has been 1 since OpenAL Soft's first release; the headers carry no macro of it.
constexpr const char* AL_SONAME = "libopenal.so.1";
#endif

using AlLoad = LoadedLibrary<AlApi>;

const AlLoad& LoadAl()
{
    static const AlLoad load = [] {
        AlLoad l;
#ifdef __EMSCRIPTEN__
#define AL_DIRECT(fn) l.api.fn = &::fn;
        AL_FUNCTIONS(AL_DIRECT)
#undef AL_DIRECT
        l.loaded = true;
#else
#define AL_SLOT(fn) ENG_SHARED_SLOT(l.api, fn)
        const SharedSymbol symbols[] = {AL_FUNCTIONS(AL_SLOT)};
#undef AL_SLOT
        l.loaded = LoadSharedLibrary(AL_SONAME, symbols, l.error);
#endif
        return l;
    }();
    return load;
}

#undef AL_FUNCTIONS

// Only reached once a device is open, that is with the library loaded.
const AlApi& Al() { return LoadAl().api; }

} // namespace

struct OpenALBackend::Impl {
    struct Active {
        ALuint source = 0;
        bool heldByPause = false; // paused by the listener (or started while paused)
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool canDetectDisconnect = false;
    bool disconnected = false;
    bool paused = false;
    std::unordered_map<uint64_t, ALuint> buffers; // by clip serial
    std::vector<ALuint> freeSources;
    size_t sourceCount = 0;
    PlayTable<Active> active;
    bool warnedNoSource = false;
    bool warnedError = false;

    // One line for the first OpenAL error of the run; later ones would only repeat it.
    bool Check(const char* what)
    {
        const ALenum err = Al().alGetError();
        if (err == AL_NO_ERROR)
            return true;
        if (!warnedError) {
            warnedError = true;
            char code[16];
            std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(err));
            Log::Warning(std::string("audio: OpenAL error ") + code + " in " + what + " (further errors not logged)");
        }
        return false;
    }

    ALuint BufferFor(const AudioClip& clip)
    {
        if (auto it = buffers.find(clip.serial()); it != buffers.end())
            return it->second;
        Al().alGetError();
        ALuint buffer = 0;
        Al().alGenBuffers(1, &buffer);
        if (!Check("alGenBuffers"))
            return 0;
        const std::vector<int16_t> pcm = clip.ToPcm16();
        Al().alBufferData(buffer, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.frequency());
        if (!Check("alBufferData")) {
            Al().alDeleteBuffers(1, &buffer);
            return 0;
        }
        buffers.emplace(clip.serial(), buffer);
        return buffer;
    }

    ALuint AcquireSource()
    {
        if (!freeSources.empty()) {
            const ALuint s = freeSources.back();
            freeSources.pop_back();
            return s;
        }
        if (sourceCount < MAX_SOURCES) {
            Al().alGetError();
            ALuint s = 0;
            Al().alGenSources(1, &s);
            if (Check("alGenSources")) {
                ++sourceCount;
                // Room for every source at once (a no-op after the first): the free
                // list never grows as sounds end.
                freeSources.reserve(MAX_SOURCES);
                // 2D sounds: at the listener, no distance attenuation.
                Al().alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
                Al().alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
                Al().alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
                return s;
            }
        }
        if (!warnedNoSource) {
            warnedNoSource = true;
            Log::Warning("audio: no free OpenAL source; sounds beyond " + std::to_string(sourceCount) +
                         " at once are dropped");
        }
        return 0;
    }

    void Release(ALuint source)
    {
        Al().alSourceStop(source);
        Al().alSourcei(source, AL_BUFFER, 0);
        freeSources.push_back(source);
    }

    static void Apply(ALuint source, const PlayParams& p)
    {
        Al().alSourcef(source, AL_GAIN, p.volume);
        Al().alSourcef(source, AL_PITCH, p.pitch);
        Al().alSourcei(source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    }

    ALint State(ALuint source) const
    {
        ALint state = AL_STOPPED;
        Al().alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }
};

namespace {
// Sends the process's stderr to /dev/null for its lifetime. OpenAL Soft's own log is
// also switched off unless ALSOFT_LOGLEVEL asks for it.
class QuietStderr {
public:
    QuietStderr()
    {
        ::setenv("ALSOFT_LOGLEVEL", "0", 0);
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietStderr()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_saved = -1;
};
} // namespace

OpenALBackend::OpenALBackend(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

std::unique_ptr<OpenALBackend> OpenALBackend::Open(std::string_view deviceName, std::string& why)
{
    const std::string name(deviceName);
    if (const AlLoad& al = LoadAl(); !al.loaded) {
        why = al.error;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    {
        // The sound library and the ALSA library under it print their own lines while a
        // device is looked for ("ALSA lib ...", "AL lib: (EE) ..."); the caller reports
        // the outcome in one line of ours.
        const QuietStderr quiet;
        impl->device = Al().alcOpenDevice(name.empty() ? nullptr : name.c_str());
    }
    if (!impl->device) {
        why = name.empty() ? "no default sound device" : "cannot open sound device \"" + name + "\"";
        return nullptr;
    }
    impl->context = Al().alcCreateContext(impl->device, nullptr);
    if (!impl->context || Al().alcMakeContextCurrent(impl->context) != ALC_TRUE) {
        why = "cannot create an OpenAL context on the sound device";
        if (impl->context)
            Al().alcDestroyContext(impl->context);
        Al().alcCloseDevice(impl->device);
        return nullptr;
    }
    impl->canDetectDisconnect = Al().alcIsExtensionPresent(impl->device, "ALC_EXT_disconnect") == ALC_TRUE;
    Al().alDistanceModel(AL_NONE);
    Al().alGetError();
    return std::unique_ptr<OpenALBackend>(new OpenALBackend(std::move(impl)));
}

OpenALBackend::~OpenALBackend()
{
    Impl& m = *m_impl;
    for (auto& [id, a] : m.active)
        m.Release(a.source);
    m.active.clear();
    for (ALuint s : m.freeSources)
        Al().alDeleteSources(1, &s);
    for (auto& [serial, b] : m.buffers)
        Al().alDeleteBuffers(1, &b);
    Al().alcMakeContextCurrent(nullptr);
    Al().alcDestroyContext(m.context);
    Al().alcCloseDevice(m.device);
}

bool OpenALBackend::IsAudible() const { return !m_impl->disconnected; }

PlayId OpenALBackend::Start(const AudioClipPtr& clip, const PlayParams& params)
{
    Impl& m = *m_impl;
    if (!clip || clip->samples().empty()) // nothing to hear (a Silent clip among them)
        return 0;
    const ALuint buffer = m.BufferFor(*clip);
    if (!buffer)
        return 0;
    const ALuint source = m.AcquireSource();
    if (!source)
        return 0;
    Al().alGetError();
    Al().alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    Impl::Apply(source, params);
    Al().alSourceRewind(source);
    if (!m.paused)
        Al().alSourcePlay(source);
    if (!m.Check("starting a play")) {
        m.Release(source);
        return 0;
    }
    const PlayId id = NextPlayId();
    m.active.emplace(id, Impl::Active{source, m.paused});
    return id;
}

void OpenALBackend::Stop(PlayId play)
{
    auto it = m_impl->active.find(play);
    if (it == m_impl->active.end())
        return;
    m_impl->Release(it->second.source);
    m_impl->active.erase(it);
}

void OpenALBackend::SetParams(PlayId play, const PlayParams& params)
{
    if (auto it = m_impl->active.find(play); it != m_impl->active.end())
        Impl::Apply(it->second.source, params);
}

bool OpenALBackend::IsPlaying(PlayId play) const
{
    auto it = m_impl->active.find(play);
    if (it == m_impl->active.end())
        return false;
    // The held flag is tested first, so a play waiting out the pause counts whatever state its
    // source reports.
    return it->second.heldByPause || m_impl->State(it->second.source) != AL_STOPPED;
}

float OpenALBackend::PlaybackTime(PlayId play) const
{
    auto it = m_impl->active.find(play);
    if (it == m_impl->active.end())
        return 0.0f;
    ALfloat seconds = 0.0f;
    Al().alGetSourcef(it->second.source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void OpenALBackend::SetPaused(bool paused)
{
    Impl& m = *m_impl;
    if (m.paused == paused)
        return;
    m.paused = paused;
    for (auto& [id, a] : m.active) {
        if (paused && m.State(a.source) == AL_PLAYING) {
            Al().alSourcePause(a.source);
            a.heldByPause = true;
        } else if (!paused && a.heldByPause) {
            Al().alSourcePlay(a.source);
            a.heldByPause = false;
        }
    }
    m.Check(paused ? "pausing" : "resuming");
}

void OpenALBackend::SetMasterVolume(float volume) { Al().alListenerf(AL_GAIN, volume); }

void OpenALBackend::Update(float /*dt*/)
{
    Impl& m = *m_impl;
    if (m.canDetectDisconnect && !m.disconnected) {
        ALCint connected = ALC_TRUE;
        Al().alcGetIntegerv(m.device, ALC_CONNECTED, 1, &connected);
        if (connected == ALC_FALSE) {
            m.disconnected = true;
            Log::Warning("audio: the sound device was disconnected; running silent");
        }
    }
    for (auto it = m.active.begin(); it != m.active.end();) {
        if (!it->second.heldByPause && m.State(it->second.source) == AL_STOPPED) {
            m.Release(it->second.source);
            it = m.active.erase(it);
        } else {
            ++it;
        }
    }
}

size_t OpenALBackend::sourceCount() const { return m_impl->sourceCount; }
size_t OpenALBackend::bufferCount() const { return m_impl->buffers.size(); }
size_t OpenALBackend::activeCount() const { return m_impl->active.size(); }

} // namespace eng
