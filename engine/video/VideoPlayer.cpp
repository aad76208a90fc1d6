#include "engine/video/VideoPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoTextures.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define ENG_VIDEO_THREADS 0
#else
#define ENG_VIDEO_THREADS 1
#endif

ENG_REGISTER_COMPONENT(eng::VideoPlayer)

namespace eng {

namespace {
constexpr size_t AHEAD = 3; // decoded pictures waiting to be shown
constexpr double DEFAULT_FRAME = 1.0 / 30.0;
} // namespace

// What the worker and the main thread share; everything under mutex.
struct VideoPlayer::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::string path;
    bool loop = false;
    bool stop = false;
    bool prepared = false;
    bool ended = false; // no more pictures will come
    std::string error;
    std::deque<VideoFrame> ready;
    std::vector<std::vector<uint8_t>> spare; // buffers given back by the main thread

    // Worker state (only the decoding side touches these).
    std::unique_ptr<VideoDecoder> decoder;
    bool opened = false;
    double loopOffset = 0.0;
    double lastTime = 0.0;
    double frameLength = DEFAULT_FRAME;

    // One step of decoding: opens on the first call, then decodes one picture. False
    // when there is nothing more to do.
    bool Step(std::unique_lock<std::mutex>& lock)
    {
        if (!opened) {
            opened = true;
            const std::string file = path;
            lock.unlock();
            decoder = VideoDecoder::Create();
            std::string why;
            const bool ok = decoder->Open(file, VideoLimits{}, why);
            lock.lock();
            if (!ok) {
                error = why;
                ended = true;
                return false;
            }
        }
        VideoFrame frame;
        if (!spare.empty()) {
            frame.rgba = std::move(spare.back());
            spare.pop_back();
        }
        const bool looping = loop;
        lock.unlock();
        std::string why;
        bool got = decoder->Next(frame, why);
        if (!got && why.empty() && looping) {
            loopOffset += lastTime + frameLength;
            lastTime = 0.0;
            got = decoder->Rewind(why) && decoder->Next(frame, why);
        }
        lock.lock();
        if (!got) {
            if (!why.empty())
                error = why;
            ended = true;
            return false;
        }
        if (frame.time > lastTime)
            frameLength = frame.time - lastTime < 1.0 ? frame.time - lastTime : frameLength;
        lastTime = frame.time;
        frame.time += loopOffset;
        ready.push_back(std::move(frame));
        prepared = true;
        return true;
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stop) {
            if (ended || ready.size() >= AHEAD) {
                wake.wait(lock);
                continue;
            }
            if (!Step(lock))
                continue;
            wake.notify_all();
        }
        decoder.reset();
    }
};

void VideoPlayer::Reflect(Fields& f)
{
    f.Field("url", m_url);
    f.Field("isLooping", m_isLooping);
}

void VideoPlayer::Awake() { m_texture = VideoTextures::Create(); }

void VideoPlayer::OnDestroy()
{
    StopWorker();
    VideoTextures::Remove(m_texture);
}

void VideoPlayer::SetUrl(std::string path)
{
    Stop();
    m_url = std::move(path);
}

void VideoPlayer::SetLooping(bool loop)
{
    m_isLooping = loop;
    if (m_shared) {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->loop = loop;
        m_shared->wake.notify_all();
    }
}

void VideoPlayer::StartWorker()
{
    m_shared = std::make_shared<Shared>();
    m_shared->path = m_url;
    m_shared->loop = m_isLooping;
    m_clock = 0.0;
#if ENG_VIDEO_THREADS
    m_worker = std::thread([shared = m_shared] { shared->Run(); });
#endif
}

void VideoPlayer::StopWorker()
{
    if (!m_shared)
        return;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    m_shared.reset();
}

void VideoPlayer::Prepare()
{
    if (!m_shared)
        StartWorker();
}

void VideoPlayer::Play()
{
    Prepare();
    m_playing = true;
}

void VideoPlayer::Pause() { m_playing = false; }

void VideoPlayer::Stop()
{
    m_playing = false;
    StopWorker();
    m_clock = 0.0;
}

bool VideoPlayer::isPrepared() const
{
    if (!m_shared)
        return false;
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->prepared;
}

std::string VideoPlayer::error() const
{
    if (!m_shared)
        return {};
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->error;
}

void VideoPlayer::Update()
{
    if (!m_shared)
        return;
#if !ENG_VIDEO_THREADS
    {
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        if (!m_shared->ended && m_shared->ready.size() < AHEAD)
            m_shared->Step(lock);
    }
#endif
    // The clock starts with the first picture, so a slow open skips nothing.
    if (m_playing && m_framesShown > 0)
        m_clock += Time::deltaTime;
    ShowDueFrames();
}

void VideoPlayer::ShowDueFrames()
{
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    // The first picture shows as soon as it is there, even before play (a prepared
    // video shows its first frame); later ones when the clock reaches them.
    const bool first = m_framesShown == 0;
    bool took = false;
    VideoFrame frame;
    while (!m_shared->ready.empty() && ((first && !took) || m_shared->ready.front().time <= m_clock)) {
        if (took)
            m_shared->spare.push_back(std::move(frame.rgba));
        frame = std::move(m_shared->ready.front());
        m_shared->ready.pop_front();
        took = true;
    }
    const bool finished = m_shared->ended && m_shared->ready.empty();
    if (took)
        m_shared->wake.notify_all();
    lock.unlock();

    if (took) {
        if (VideoTexture* t = VideoTextures::Find(m_texture)) {
            t->width = frame.width;
            t->height = frame.height;
            std::swap(t->rgba, frame.rgba);
            ++t->version;
        }
        ++m_framesShown;
        lock.lock();
        m_shared->spare.push_back(std::move(frame.rgba));
        lock.unlock();
    }
    if (finished && m_playing && !took) {
        m_playing = false;
        const std::string why = error();
        if (!why.empty()) {
            // A machine without the decoder library is told once, as an error; each
            // video that did not play is a warning.
            static bool libraryReported = false;
            if (const std::string library = VideoDecoder::LibraryError(); !library.empty() && !libraryReported) {
                libraryReported = true;
                Log::Error("video decoding is off: " + library);
            }
            Log::Warning("video \"" + m_url + "\": " + why);
        }
    }
}

} // namespace eng
