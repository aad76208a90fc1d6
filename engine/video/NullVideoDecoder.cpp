// Builds without a decoder library (the browser build) open no video.
#include "engine/video/NullVideoDecoder.h"

namespace eng {

std::unique_ptr<VideoDecoder> VideoDecoder::Create()
{
    return std::make_unique<NullVideoDecoder>("this build has no video decoder");
}
bool VideoDecoder::Available() { return false; }
std::string VideoDecoder::LibraryError() { return {}; }

} // namespace eng
