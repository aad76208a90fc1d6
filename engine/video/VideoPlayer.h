#pragma once
// VideoPlayer: plays a local video file into a named texture (see VideoTextures) on the
// game clock: frames advance with the scaled frame time while playing, and hold while
// paused. Decoding runs ahead on a worker thread (a few frames), so no frame of the
// game waits for the decoder; builds without threads decode on the main thread, one
// picture at a time. No sound is played.
#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <thread>

namespace eng {

class VideoPlayer : public Behaviour {
public:
    void SetUrl(std::string path); // a local file; stops what was playing
    const std::string& url() const { return m_url; }
    bool isLooping() const { return m_isLooping; }
    void SetLooping(bool loop);

    // Opens the file in the background; isPrepared() once the first picture is there.
    void Prepare();
    // Starts (preparing first when needed) or resumes.
    void Play();
    void Pause();
    // Stops and closes the file; the next Play starts from the beginning.
    void Stop();

    bool isPrepared() const;
    bool isPlaying() const { return m_playing; }
    // The texture name the frames go to; a RawImage showing it shows the video.
    const std::string& texture() const { return m_texture; }
    double time() const { return m_clock; }
    int framesShown() const { return m_framesShown; }
    // Why the video cannot play (missing, not a video, damaged); empty while fine.
    std::string error() const;

    void Reflect(Fields& f) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    struct Shared;

private:
    void StartWorker();
    void StopWorker();
    void ShowDueFrames();

    std::string m_url;
    bool m_isLooping = false;
    bool m_playing = false;
    double m_clock = 0.0;
    int m_framesShown = 0;
    std::string m_texture;
    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
};

} // namespace eng
