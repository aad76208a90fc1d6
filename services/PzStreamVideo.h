#pragma once
// PzStreamVideo: plays a video file into a raw image through the engine's video
// player (made on first need: no sound, no automatic start).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <string>

namespace eng {
class RawImage;
class VideoPlayer;
} // namespace eng

namespace Pz {

class PzStreamVideo : public eng::Behaviour {
public:
    eng::Ref<eng::RawImage> m_frameImage; // shows the frames
    std::string m_videoToPlay;            // a video clip asset (a file under the assets), or ""
    std::string m_videoToPlayPath;        // a file path, or ""
    eng::Ref<eng::VideoPlayer> m_videoPlayer;
    bool m_isPaused = false;
    bool m_firstRun = true;

    void PlayVideo(const std::string& path, bool loop);
    void PlayClip(const std::string& clip, bool loop);
    void Play();
    void PlayPause();
    void Toggle() { PlayPause(); }
    void SetVideoSource(const std::string& url);
    // Plays the clip once (the remembered one when clip is empty).
    eng::Routine PlayVideoOnce(std::string clip);

    void Reflect(eng::Fields& f) override;

private:
    eng::VideoPlayer& Player();
    std::string Source() const;
    eng::Routine PlayRoutine();
    eng::Routine PlayWhenPrepared(bool loop);
    void StartPlayRoutine();
    eng::Coroutine m_routine;
};

} // namespace Pz
