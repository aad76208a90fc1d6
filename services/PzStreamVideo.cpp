#include "services/PzStreamVideo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoPlayer.h"

ENG_REGISTER_COMPONENT(Pz::PzStreamVideo)

namespace Pz {

void PzStreamVideo::Reflect(eng::Fields& f)
{
    f.Field("m_frameImage", m_frameImage);
    f.Field("m_videoToPlay", m_videoToPlay);
    f.Field("m_videoToPlayPath", m_videoToPlayPath);
}

eng::VideoPlayer& PzStreamVideo::Player()
{
    if (!m_videoPlayer) {
        eng::VideoPlayer* p = gameObject().GetComponent<eng::VideoPlayer>();
        m_videoPlayer = p ? p : gameObject().AddComponent<eng::VideoPlayer>();
    }
    return *m_videoPlayer.Get();
}

std::string PzStreamVideo::Source() const
{
    if (!m_videoToPlay.empty())
        return eng::Resources::Resolve(m_videoToPlay, {".mp4"}).value_or(m_videoToPlay);
    return m_videoToPlayPath;
}

void PzStreamVideo::PlayVideo(const std::string& path, bool loop)
{
    m_videoToPlayPath = path;
    m_videoToPlay.clear();
    Player().SetLooping(loop);
    Play();
}

void PzStreamVideo::PlayClip(const std::string& clip, bool loop)
{
    m_videoToPlay = clip;
    m_videoToPlayPath.clear();
    Player().SetLooping(loop);
    Play();
}

void PzStreamVideo::Play()
{
    m_isPaused = false;
    StartPlayRoutine();
}

void PzStreamVideo::StartPlayRoutine()
{
    if (m_routine)
        StopCoroutine(m_routine);
    m_routine = StartCoroutine(PlayRoutine());
}

void PzStreamVideo::PlayPause()
{
    if (m_firstRun) {
        StartPlayRoutine();
        return;
    }
    if (m_isPaused)
        Player().Play();
    else
        Player().Pause();
    m_isPaused = !m_isPaused;
}

void PzStreamVideo::SetVideoSource(const std::string& url) { Player().SetUrl(url); }

eng::Routine PzStreamVideo::PlayRoutine()
{
    m_firstRun = false;
    eng::VideoPlayer& player = Player();
    const std::string path = Source();
    if (player.url() != path)
        player.SetUrl(path);
    eng::Log::Info("Video path " + path);
    player.Prepare();
    co_await PlayWhenPrepared(true);
}

eng::Routine PzStreamVideo::PlayVideoOnce(std::string clip)
{
    if (!clip.empty())
        m_videoToPlay = clip;
    if (m_videoToPlay.empty()) {
        eng::Log::Info("No video to play");
        co_return;
    }
    eng::VideoPlayer& player = Player();
    player.SetUrl(Source());
    player.Prepare();
    co_await PlayWhenPrepared(false);
}

eng::Routine PzStreamVideo::PlayWhenPrepared(bool loop)
{
    eng::VideoPlayer& player = Player();
    // A file that cannot play ends the wait too (the player has said why).
    co_await eng::WaitUntil([&player] { return player.isPrepared() || !player.error().empty(); });
    if (!player.isPrepared())
        co_return;
    eng::Log::Info("Done Preparing Video");
    if (eng::RawImage* image = m_frameImage.Get())
        image->SetTexture(player.texture());
    if (loop)
        player.SetLooping(true);
    player.Play();
    eng::Log::Info("Playing Video");
    co_await eng::WaitWhile([&player] { return player.isPlaying(); });
    eng::Log::Info("Done Playing Video");
}

} // namespace Pz
