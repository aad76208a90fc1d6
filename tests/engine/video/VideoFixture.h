#pragma once
// Small MP4 files for the video tests: one solid colour a frame, 10 frames a second.
#include "tools/promovideo/Mp4Writer.h"

namespace videotest {

inline bool WriteSolidVideo(const std::string& path, int width, int height, const std::vector<glm::ivec3>& colours,
                            int fps = 10)
{
    return promovideo::WriteVideo(path, width, height, static_cast<int>(colours.size()), fps,
                                  [&colours](int frame, int, int) { return colours[static_cast<size_t>(frame)]; });
}

} // namespace videotest
