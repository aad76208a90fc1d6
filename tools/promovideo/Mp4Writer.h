#pragma once
// Writes MP4 files (MPEG-4 part 2, always in the encoder library) from pictures drawn
// by a callback: the promotion videos of the local test host and the video tests.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <vector>

namespace promovideo {

// draw(frame, x, y) gives the colour (0..255 RGB) of a pixel, y from the top.
using PixelFn = std::function<glm::ivec3(int frame, int x, int y)>;

inline bool WriteVideo(const std::string& path, int width, int height, int frames, int fps, const PixelFn& draw)
{
    AVFormatContext* fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, "mp4", path.c_str()) < 0 || !fmt)
        return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = codec ? avformat_new_stream(fmt, nullptr) : nullptr;
    AVCodecContext* enc = codec ? avcodec_alloc_context3(codec) : nullptr;
    bool ok = stream && enc;
    if (ok) {
        enc->width = width;
        enc->height = height;
        enc->time_base = AVRational{1, fps};
        enc->framerate = AVRational{fps, 1};
        enc->pix_fmt = AV_PIX_FMT_YUV420P;
        enc->gop_size = 5;
        enc->bit_rate = 400000;
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER)
            enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(enc, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, enc) >= 0;
        stream->time_base = enc->time_base;
    }
    ok = ok && avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(fmt, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    const auto drain = [&] {
        while (avcodec_receive_packet(enc, pkt) == 0) {
            pkt->duration = 1; // one frame: the container drops a last sample without one
            av_packet_rescale_ts(pkt, enc->time_base, stream->time_base);
            pkt->stream_index = stream->index;
            av_interleaved_write_frame(fmt, pkt);
        }
    };
    if (ok) {
        frame->format = enc->pix_fmt;
        frame->width = width;
        frame->height = height;
        ok = av_frame_get_buffer(frame, 0) >= 0;
    }
    for (int i = 0; ok && i < frames; ++i) {
        av_frame_make_writable(frame);
        // RGB to studio-range YUV (BT.601); chroma from the top-left pixel of each 2x2 block.
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x) {
                const glm::ivec3 c = draw(i, x, row);
                frame->data[0][row * frame->linesize[0] + x] =
                    static_cast<uint8_t>(16 + 0.257 * c.r + 0.504 * c.g + 0.098 * c.b);
                if (row % 2 == 0 && x % 2 == 0) {
                    frame->data[1][row / 2 * frame->linesize[1] + x / 2] =
                        static_cast<uint8_t>(128 - 0.148 * c.r - 0.291 * c.g + 0.439 * c.b);
                    frame->data[2][row / 2 * frame->linesize[2] + x / 2] =
                        static_cast<uint8_t>(128 + 0.439 * c.r - 0.368 * c.g - 0.071 * c.b);
                }
            }
        frame->pts = static_cast<int64_t>(i);
        ok = avcodec_send_frame(enc, frame) >= 0;
        drain();
    }
    if (ok) {
        avcodec_send_frame(enc, nullptr);
        drain();
        ok = av_write_trailer(fmt) >= 0;
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    if (fmt->pb)
        avio_closep(&fmt->pb);
    avformat_free_context(fmt);
    return ok;
}

} // namespace promovideo
