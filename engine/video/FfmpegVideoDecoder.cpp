#include "engine/dynlib/SharedLibrary.h"
#include "engine/video/NullVideoDecoder.h"
#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/macros.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>

namespace eng {
namespace {

// ffmpeg is opened with the first video, not linked: its libraries and theirs (every
// codec ffmpeg was built with) are most of what the loader would map at start-up.
// Each list holds the functions used from one library, in the order that they load.
#define AVUTIL_FUNCTIONS(X) X(av_strerror) X(av_dict_set) X(av_dict_free) X(av_frame_alloc) X(av_frame_unref) \
    X(av_frame_free) X(av_log_set_level)
#define SWSCALE_FUNCTIONS(X) X(sws_getCachedContext) X(sws_scale) X(sws_freeContext)
#define AVCODEC_FUNCTIONS(X) X(avcodec_alloc_context3) X(avcodec_parameters_to_context) X(avcodec_open2) \
    X(avcodec_receive_frame) X(avcodec_send_packet) X(avcodec_flush_buffers) X(avcodec_free_context)     \
    X(av_packet_alloc) X(av_packet_unref) X(av_packet_free)
#define AVFORMAT_FUNCTIONS(X) X(av_find_input_format) X(avformat_open_input) X(avformat_find_stream_info) \
    X(av_find_best_stream) X(av_read_frame) X(av_seek_frame) X(avformat_close_input)

struct Ffmpeg {
    AVUTIL_FUNCTIONS(ENG_SHARED_FUNCTION)
    SWSCALE_FUNCTIONS(ENG_SHARED_FUNCTION)
    AVCODEC_FUNCTIONS(ENG_SHARED_FUNCTION)
    AVFORMAT_FUNCTIONS(ENG_SHARED_FUNCTION)
};

using FfmpegLoad = LoadedLibrary<Ffmpeg>;

std::atomic<const FfmpegLoad*> g_loaded{nullptr}; // set once the load was tried

// Loaded once, by whichever thread makes the first decoder.
const FfmpegLoad& LoadFfmpeg()
{
    static const FfmpegLoad load = [] {
        FfmpegLoad l;
#define FFMPEG_SLOT(fn) ENG_SHARED_SLOT(l.api, fn)
        const SharedSymbol avutil[] = {AVUTIL_FUNCTIONS(FFMPEG_SLOT)};
        const SharedSymbol swscale[] = {SWSCALE_FUNCTIONS(FFMPEG_SLOT)};
        const SharedSymbol avcodec[] = {AVCODEC_FUNCTIONS(FFMPEG_SLOT)};
        const SharedSymbol avformat[] = {AVFORMAT_FUNCTIONS(FFMPEG_SLOT)};
#undef FFMPEG_SLOT
        l.loaded = LoadSharedLibrary("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), avutil, l.error) &&
                   LoadSharedLibrary("libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR), swscale, l.error) &&
                   LoadSharedLibrary("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), avcodec, l.error) &&
                   LoadSharedLibrary("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), avformat, l.error);
        if (l.loaded) {
            // The library's own console lines stay out of the terminal: a failure reaches
            // the caller as the error text, which it logs once.
            l.api.av_log_set_level(AV_LOG_QUIET);
        }
        return l;
    }();
    g_loaded.store(&load);
    return load;
}

#undef AVUTIL_FUNCTIONS
#undef SWSCALE_FUNCTIONS
#undef AVCODEC_FUNCTIONS
#undef AVFORMAT_FUNCTIONS

class FfmpegVideoDecoder final : public VideoDecoder {
public:
    explicit FfmpegVideoDecoder(const Ffmpeg& api) : av(api) {}

    ~FfmpegVideoDecoder() override { Close(); }

    bool Open(const std::string& path, const VideoLimits& limits, std::string& error) override
    {
        Close();
        // Local files only, and only the MP4 family: a downloaded file cannot make the
        // demuxer open other files or addresses (playlists, concat lists).
        AVDictionary* options = nullptr;
        av.av_dict_set(&options, "protocol_whitelist", "file", 0);
        const AVInputFormat* mp4 = av.av_find_input_format("mp4");
        const std::string url = "file:" + path;
        int r = av.avformat_open_input(&m_format, url.c_str(), mp4, &options);
        av.av_dict_free(&options);
        if (r < 0)
            return Fail(error, "not a readable video: " + AvError(r));
        if ((r = av.avformat_find_stream_info(m_format, nullptr)) < 0)
            return Fail(error, "no stream information: " + AvError(r));
        const AVCodec* codec = nullptr;
        m_stream = av.av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (m_stream < 0 || !codec)
            return Fail(error, "no video stream that can be decoded");
        const AVCodecParameters* par = m_format->streams[m_stream]->codecpar;
        if (par->width <= 0 || par->height <= 0 || par->width > limits.maxWidth || par->height > limits.maxHeight)
            return Fail(error, "video size " + std::to_string(par->width) + "x" + std::to_string(par->height) +
                                   " outside 1.." + std::to_string(limits.maxWidth) + "x" +
                                   std::to_string(limits.maxHeight));
        m_codec = av.avcodec_alloc_context3(codec);
        if (!m_codec || av.avcodec_parameters_to_context(m_codec, par) < 0)
            return Fail(error, "decoder set-up failed");
        m_codec->thread_count = 1; // one of our own worker threads drives it
        if ((r = av.avcodec_open2(m_codec, codec, nullptr)) < 0)
            return Fail(error, "decoder did not open: " + AvError(r));
        m_outWidth = std::min(par->width, limits.outputMaxWidth) & ~1;
        m_outHeight = std::max(2, static_cast<int>(static_cast<long long>(par->height) * m_outWidth / par->width) & ~1);
        m_packet = av.av_packet_alloc();
        m_frame = av.av_frame_alloc();
        if (!m_packet || !m_frame)
            return Fail(error, "out of memory");
        m_timeBase = av_q2d(m_format->streams[m_stream]->time_base);
        return true;
    }

    bool Next(VideoFrame& frame, std::string& error) override
    {
        error.clear();
        if (!m_codec)
            return false;
        while (true) {
            const int r = av.avcodec_receive_frame(m_codec, m_frame);
            if (r == 0)
                return Convert(frame, error);
            if (r == AVERROR_EOF)
                return false;
            if (r != AVERROR(EAGAIN)) {
                error = "damaged video: " + AvError(r);
                return false;
            }
            if (m_drained)
                return false;
            const int read = av.av_read_frame(m_format, m_packet);
            if (read < 0) {
                m_drained = true;
                av.avcodec_send_packet(m_codec, nullptr); // flush the frames still inside
                continue;
            }
            if (m_packet->stream_index == m_stream) {
                const int sent = av.avcodec_send_packet(m_codec, m_packet);
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    av.av_packet_unref(m_packet);
                    error = "damaged video: " + AvError(sent);
                    return false;
                }
            }
            av.av_packet_unref(m_packet);
        }
    }

    bool Rewind(std::string& error) override
    {
        if (!m_format)
            return false;
        const int r = av.av_seek_frame(m_format, m_stream, 0, AVSEEK_FLAG_BACKWARD);
        if (r < 0) {
            error = "cannot rewind: " + AvError(r);
            return false;
        }
        av.avcodec_flush_buffers(m_codec);
        m_drained = false;
        return true;
    }

    int width() const override { return m_outWidth; }
    int height() const override { return m_outHeight; }

private:
    std::string AvError(int code) const
    {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av.av_strerror(code, text, sizeof text);
        return text;
    }

    bool Fail(std::string& error, std::string why)
    {
        error = std::move(why);
        Close();
        return false;
    }

    bool Convert(VideoFrame& frame, std::string& error)
    {
        m_scale = av.sws_getCachedContext(m_scale, m_frame->width, m_frame->height,
                                       static_cast<AVPixelFormat>(m_frame->format), m_outWidth, m_outHeight,
                                       AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_scale) {
            av.av_frame_unref(m_frame);
            error = "unsupported picture format";
            return false;
        }
        frame.width = m_outWidth;
        frame.height = m_outHeight;
        frame.rgba.resize(static_cast<size_t>(m_outWidth) * m_outHeight * 4);
        uint8_t* dst[4] = {frame.rgba.data(), nullptr, nullptr, nullptr};
        const int dstStride[4] = {m_outWidth * 4, 0, 0, 0};
        av.sws_scale(m_scale, m_frame->data, m_frame->linesize, 0, m_frame->height, dst, dstStride);
        const int64_t pts = m_frame->best_effort_timestamp;
        frame.time = pts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(pts) * m_timeBase;
        av.av_frame_unref(m_frame);
        return true;
    }

    void Close()
    {
        av.sws_freeContext(m_scale);
        m_scale = nullptr;
        av.av_frame_free(&m_frame);
        av.av_packet_free(&m_packet);
        av.avcodec_free_context(&m_codec);
        av.avformat_close_input(&m_format);
        m_stream = -1;
        m_drained = false;
    }

    const Ffmpeg& av;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scale = nullptr;
    int m_stream = -1;
    bool m_drained = false;
    double m_timeBase = 0.0;
    int m_outWidth = 0;
    int m_outHeight = 0;
};

} // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::Create()
{
    const FfmpegLoad& ffmpeg = LoadFfmpeg();
    if (!ffmpeg.loaded)
        return std::make_unique<NullVideoDecoder>("no video decoder: " + ffmpeg.error);
    return std::make_unique<FfmpegVideoDecoder>(ffmpeg.api);
}

bool VideoDecoder::Available() { return LoadFfmpeg().loaded; }

std::string VideoDecoder::LibraryError()
{
    const FfmpegLoad* load = g_loaded.load();
    return load ? load->error : std::string();
}

} // namespace eng
