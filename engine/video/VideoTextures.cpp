#include "engine/video/VideoTextures.h"

#include <map>

namespace eng {
namespace {
struct Registry {
    std::map<std::string, VideoTexture, std::less<>> textures;
    int next = 1;
};
Registry& Get()
{
    static Registry r;
    return r;
}
} // namespace

std::string VideoTextures::Create()
{
    Registry& r = Get();
    std::string name = PREFIX + std::to_string(r.next++);
    r.textures[name] = VideoTexture{};
    return name;
}

void VideoTextures::Remove(const std::string& name) { Get().textures.erase(name); }

VideoTexture* VideoTextures::Find(std::string_view name)
{
    auto& t = Get().textures;
    const auto it = t.find(name);
    return it == t.end() ? nullptr : &it->second;
}

void VideoTextures::Clear() { Get().textures.clear(); }

} // namespace eng
