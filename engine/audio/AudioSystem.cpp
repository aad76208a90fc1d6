#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullBackend.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace eng {
namespace {

class FrameHook final : public EngineSystem {
public:
    void BeginFrame() override { AudioSystem::Update(); }
};

// Holds a Ref, so a source that has gone can be detected and its entry dropped.
struct Pending {
    Ref<AudioSource> source;
    double due = 0.0;
};

struct State {
    std::unique_ptr<AudioBackend> backend;
    NullBackend* null = nullptr;
    bool initialised = false;
    bool hooked = false;
    float lastTime = 0.0f;
    double clock = 0.0;
    std::vector<Pending> pending; // in request order, which is also start order
    std::vector<AudioSource*> due; // StartDue's list, kept for its buffer
    FrameHook hook;
};

// Never destroyed: components may still stop their sounds during static destruction.
State& S()
{
    static State* state = new State();
    return *state;
}

void Install(std::unique_ptr<AudioBackend> backend, NullBackend* null)
{
    State& s = S();
    s.backend = std::move(backend);
    s.null = null;
    // A fresh back end knows nothing of the listener, whose settings may predate it.
    s.backend->SetPaused(AudioListener::pause());
    s.backend->SetMasterVolume(AudioListener::volume());
    // Starts the frame delta here, so time before the install is not counted.
    s.lastTime = Time::unscaledTime;
    if (!s.hooked) {
        Engine::AddSystem(&s.hook);
        s.hooked = true;
    }
}

void InstallNull()
{
    auto null = std::make_unique<NullBackend>();
    // Taken before the move, which empties the unique_ptr.
    NullBackend* raw = null.get();
    Install(std::move(null), raw);
}

} // namespace

bool AudioSystem::Init(bool headless, std::string_view deviceName)
{
    if (S().initialised || S().backend)
        Shutdown();
    if (headless) {
        InstallNull();
    } else {
        std::string why;
        if (auto al = OpenALBackend::Open(deviceName, why)) {
            Install(std::move(al), nullptr);
        } else {
            Log::Warning("audio: " + why + "; running silent");
            InstallNull();
        }
    }
    S().initialised = true;
    // A silent back end plays nothing that anyone hears: its sounds only last as long.
    SoundBank::SetSynthesis(IsAudible());
    if (IsAudible())
        SoundBank::LoadAll();
    return IsAudible();
}

void AudioSystem::Shutdown()
{
    State& s = S();
    // Waiting sources will never start now: let them read as stopped.
    for (Pending& p : s.pending)
        if (AudioSource* src = p.source.Get())
            src->m_scheduled = false;
    s.pending.clear();
    s.backend.reset(); // closes the device
    s.null = nullptr;
    s.initialised = false;
    s.clock = 0.0;
    SoundBank::SetSynthesis(true); // without a back end, the bank makes real clips
    if (s.hooked) {
        Engine::RemoveSystem(&s.hook);
        s.hooked = false;
    }
}

void AudioSystem::Update()
{
    State& s = S();
    // Creates a back end if there is none, so the reference is valid below.
    AudioBackend& backend = Backend();
    const float now = Time::unscaledTime;
    const float dt = std::max(0.0f, now - s.lastTime); // time running backwards (reset) is no time
    s.lastTime = now;
    const bool paused = AudioListener::pause();
    if (!paused)
        s.clock += dt;
    // Runs even when paused, with no time passing, so the back end can still do its upkeep. It
    // comes before StartDue so that a play started this frame is not advanced by time that passed
    // before it began.
    backend.Update(paused ? 0.0f : dt);
    if (!paused)
        StartDue();
}

bool AudioSystem::IsInitialised() { return S().initialised; }

bool AudioSystem::IsAudible() { return S().backend && S().backend->IsAudible(); }

AudioBackend& AudioSystem::Backend()
{
    if (!S().backend)
        InstallNull();
    return *S().backend;
}

AudioBackend* AudioSystem::Current() { return S().backend.get(); }

NullBackend* AudioSystem::Null()
{
    // Forces a back end into place first, so before Init this returns the null one rather than
    // nullptr.
    Backend();
    return S().null;
}

double AudioSystem::clock() { return S().clock; }

void AudioSystem::Schedule(AudioSource& source, double due)
{
    Backend(); // the frame hook must exist for the play to ever start
    source.m_scheduled = true;
    S().pending.push_back(Pending{Ref<AudioSource>(&source), due});
}

void AudioSystem::Unschedule(const AudioSource& source)
{
    auto& p = S().pending;
    // Entries whose source is already gone are swept out in the same pass.
    p.erase(std::remove_if(p.begin(), p.end(), [&](const Pending& e) { return e.source.Get() == &source || !e.source; }),
            p.end());
}

void AudioSystem::ApplyPause(bool paused)
{
    State& s = S();
    if (!s.backend)
        return;
    // The back end must resume before StartDue, or it would take the new plays as started during a
    // pause.
    s.backend->SetPaused(paused);
    if (!paused)
        StartDue(); // plays requested during the pause start with the resume
}

void AudioSystem::ApplyVolume(float volume)
{
    if (S().backend)
        S().backend->SetMasterVolume(volume);
}

void AudioSystem::StartDue()
{
    State& s = S();
    std::vector<AudioSource*> due; // the state's buffer, lent out: a steady frame allocates nothing
    due.swap(s.due);
    due.clear();
    auto& p = s.pending;
    for (auto it = p.begin(); it != p.end();) {
        AudioSource* src = it->source.Get();
        if (!src) {
            it = p.erase(it);
        } else if (it->due <= s.clock + DUE_EPSILON) {
            due.push_back(src);
            it = p.erase(it);
        } else {
            ++it;
        }
    }
    for (AudioSource* src : due)
        src->StartNow();
    due.swap(s.due);
}

} // namespace eng
