#pragma once
// NullVideoDecoder: opens nothing, saying why (the build has no decoder library, or the
// machine lacks it).
#include "engine/video/VideoDecoder.h"

#include <utility>

namespace eng {

class NullVideoDecoder final : public VideoDecoder {
public:
    explicit NullVideoDecoder(std::string reason) : m_reason(std::move(reason)) {}
    bool Open(const std::string&, const VideoLimits&, std::string& error) override
    {
        error = m_reason;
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

private:
    std::string m_reason;
};

} // namespace eng
