#pragma once
// VideoDecoder: frames of a local video file as RGBA pictures, one after another. The
// ffmpeg back end reads MP4 (H.264, MPEG-4) from files only; ffmpeg is opened when the
// first decoder is made, not at start-up. The null back end (builds without ffmpeg, or
// a machine without its libraries) opens nothing. A decoder is used by one thread at a
// time; Create, Available and LibraryError may be called from any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct VideoFrame {
    int width = 0;
    int height = 0;
    double time = 0.0;         // seconds from the start of the video
    std::vector<uint8_t> rgba; // rows top first, straight alpha (always opaque)
};

struct VideoLimits {
    int maxWidth = 1920;  // larger videos are refused
    int maxHeight = 1920;
    int outputMaxWidth = 640; // frames are scaled down to this width, keeping the aspect
};

class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;
    // False with the reason when the file is missing, not a video, or too large.
    virtual bool Open(const std::string& path, const VideoLimits& limits, std::string& error) = 0;
    // The next frame; false at the end of the video or on a damaged stream (error says
    // which: empty at the end).
    virtual bool Next(VideoFrame& frame, std::string& error) = 0;
    // Back to the first frame.
    virtual bool Rewind(std::string& error) = 0;
    virtual int width() const = 0;  // of the output frames
    virtual int height() const = 0;

    // The best decoder this build has. The first call loads the decoder library.
    static std::unique_ptr<VideoDecoder> Create();
    // False in builds without a decoder library or when it could not be loaded (the
    // first call loads it).
    static bool Available();
    // Why the decoder library could not be loaded (one line naming the library and
    // what was missing); empty when it loaded, was not needed yet, or the build has none.
    static std::string LibraryError();
};

} // namespace eng
