// Builds without a decoder library (the browser build) open no video.
#include "engine/video/VideoDecoder.h"

namespace eng {
namespace {
class NullVideoDecoder final : public VideoDecoder {
public:
    bool Open(const std::string&, const VideoLimits&, std::string& error) override
    {
        error = "this build has no video decoder";
        return false;
    }
    bool Next(VideoFrame&, std::string& error) override
    {
        error.clear();
        return false;
    }
    bool Rewind(std::string&) override { return false; }
    int width() const override { return 0; }
    int height() const override { return 0; }
};
} // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::Create() { return std::make_unique<NullVideoDecoder>(); }
bool VideoDecoder::Available() { return false; }

} // namespace eng
