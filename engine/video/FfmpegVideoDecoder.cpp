#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace eng {
namespace {

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

class FfmpegVideoDecoder final : public VideoDecoder {
public:
    ~FfmpegVideoDecoder() override { Close(); }

    bool Open(const std::string& path, const VideoLimits& limits, std::string& error) override
    {
        Close();
        // Local files only, and only the MP4 family: a downloaded file cannot make the
        // demuxer open other files or addresses (playlists, concat lists).
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const AVInputFormat* mp4 = av_find_input_format("mp4");
        const std::string url = "file:" + path;
        int r = avformat_open_input(&m_format, url.c_str(), mp4, &options);
        av_dict_free(&options);
        if (r < 0)
            return Fail(error, "not a readable video: " + AvError(r));
        if ((r = avformat_find_stream_info(m_format, nullptr)) < 0)
            return Fail(error, "no stream information: " + AvError(r));
        const AVCodec* codec = nullptr;
        m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (m_stream < 0 || !codec)
            return Fail(error, "no video stream that can be decoded");
        const AVCodecParameters* par = m_format->streams[m_stream]->codecpar;
        if (par->width <= 0 || par->height <= 0 || par->width > limits.maxWidth || par->height > limits.maxHeight)
            return Fail(error, "video size " + std::to_string(par->width) + "x" + std::to_string(par->height) +
                                   " outside 1.." + std::to_string(limits.maxWidth) + "x" +
                                   std::to_string(limits.maxHeight));
        m_codec = avcodec_alloc_context3(codec);
        if (!m_codec || avcodec_parameters_to_context(m_codec, par) < 0)
            return Fail(error, "decoder set-up failed");
        m_codec->thread_count = 1; // one of our own worker threads drives it
        if ((r = avcodec_open2(m_codec, codec, nullptr)) < 0)
            return Fail(error, "decoder did not open: " + AvError(r));
        m_outWidth = std::min(par->width, limits.outputMaxWidth) & ~1;
        m_outHeight = std::max(2, static_cast<int>(static_cast<long long>(par->height) * m_outWidth / par->width) & ~1);
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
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
            const int r = avcodec_receive_frame(m_codec, m_frame);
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
            const int read = av_read_frame(m_format, m_packet);
            if (read < 0) {
                m_drained = true;
                avcodec_send_packet(m_codec, nullptr); // flush the frames still inside
                continue;
            }
            if (m_packet->stream_index == m_stream) {
                const int sent = avcodec_send_packet(m_codec, m_packet);
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    av_packet_unref(m_packet);
                    error = "damaged video: " + AvError(sent);
                    return false;
                }
            }
            av_packet_unref(m_packet);
        }
    }

    bool Rewind(std::string& error) override
    {
        if (!m_format)
            return false;
        const int r = av_seek_frame(m_format, m_stream, 0, AVSEEK_FLAG_BACKWARD);
        if (r < 0) {
            error = "cannot rewind: " + AvError(r);
            return false;
        }
        avcodec_flush_buffers(m_codec);
        m_drained = false;
        return true;
    }

    int width() const override { return m_outWidth; }
    int height() const override { return m_outHeight; }

private:
    bool Fail(std::string& error, std::string why)
    {
        error = std::move(why);
        Close();
        return false;
    }

    bool Convert(VideoFrame& frame, std::string& error)
    {
        m_scale = sws_getCachedContext(m_scale, m_frame->width, m_frame->height,
                                       static_cast<AVPixelFormat>(m_frame->format), m_outWidth, m_outHeight,
                                       AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_scale) {
            av_frame_unref(m_frame);
            error = "unsupported picture format";
            return false;
        }
        frame.width = m_outWidth;
        frame.height = m_outHeight;
        frame.rgba.resize(static_cast<size_t>(m_outWidth) * m_outHeight * 4);
        uint8_t* dst[4] = {frame.rgba.data(), nullptr, nullptr, nullptr};
        const int dstStride[4] = {m_outWidth * 4, 0, 0, 0};
        sws_scale(m_scale, m_frame->data, m_frame->linesize, 0, m_frame->height, dst, dstStride);
        const int64_t pts = m_frame->best_effort_timestamp;
        frame.time = pts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(pts) * m_timeBase;
        av_frame_unref(m_frame);
        return true;
    }

    void Close()
    {
        sws_freeContext(m_scale);
        m_scale = nullptr;
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_codec);
        avformat_close_input(&m_format);
        m_stream = -1;
        m_drained = false;
    }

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
    // The library's own console lines stay out of the terminal: a failure reaches the
    // caller as the error text, which it logs once.
    av_log_set_level(AV_LOG_QUIET);
    return std::make_unique<FfmpegVideoDecoder>();
}
bool VideoDecoder::Available() { return true; }

} // namespace eng
