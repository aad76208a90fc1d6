#pragma once
// VideoTextures: the pictures video players draw into, by texture name ("video/1"), for
// the interface renderer to upload when their version changes. Main thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct VideoTexture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // rows top first
    uint32_t version = 0;      // changes with every new frame
};

class VideoTextures {
public:
    static bool IsVideoName(std::string_view name) { return name.rfind(PREFIX, 0) == 0; }
    // A new name for a player; its texture exists from then on (empty until a frame).
    static std::string Create();
    static void Remove(const std::string& name);
    static VideoTexture* Find(std::string_view name);
    static void Clear();

    static constexpr const char* PREFIX = "video/";
};

} // namespace eng
