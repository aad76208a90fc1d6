#pragma once
// Writes small MP4 files for the video tests: solid-colour pictures, one colour per
// frame, MPEG-4 part 2 (always in the encoder library), 10 frames a second.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace videotest {

inline bool WriteSolidVideo(const std::string& path, int width, int height, const std::vector<glm::ivec3>& colours,
                            int fps = 10)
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
    for (size_t i = 0; ok && i < colours.size(); ++i) {
        const glm::ivec3 c = colours[i];
        // RGB to studio-range YUV (BT.601).
        const int y = static_cast<int>(16 + 0.257 * c.r + 0.504 * c.g + 0.098 * c.b);
        const int u = static_cast<int>(128 - 0.148 * c.r - 0.291 * c.g + 0.439 * c.b);
        const int v = static_cast<int>(128 + 0.439 * c.r - 0.368 * c.g - 0.071 * c.b);
        av_frame_make_writable(frame);
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x)
                frame->data[0][row * frame->linesize[0] + x] = static_cast<uint8_t>(y);
        for (int row = 0; row < height / 2; ++row)
            for (int x = 0; x < width / 2; ++x) {
                frame->data[1][row * frame->linesize[1] + x] = static_cast<uint8_t>(u);
                frame->data[2][row * frame->linesize[2] + x] = static_cast<uint8_t>(v);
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

} // namespace videotest
