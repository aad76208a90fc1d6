// The optional back ends' libraries are mapped only once they are used: a program
// linking the video, web, sound and platform layers (as the game does) starts without
// them.
#include "engine/audio/OpenALBackend.h"
#include "engine/net/CurlWebBackend.h"
#include "engine/platform/Sdl.h"
#include "engine/video/VideoDecoder.h"

#include <gtest/gtest.h>

#include <link.h>

#include <string>

namespace {

bool Mapped(const std::string& prefix)
{
    struct Search {
        const std::string* prefix;
        bool found;
    } search{&prefix, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            const size_t slash = name.rfind('/');
            s->found = s->found || name.compare(slash == std::string::npos ? 0 : slash + 1, s->prefix->size(), *s->prefix) == 0;
            return 0;
        },
        &search);
    return search.found;
}

TEST(OnFirstUse, FfmpegAndLibcurlAreMappedWhenTheirBackEndIsFirstMade)
{
    const char* const ffmpeg[] = {"libavformat.so.", "libavcodec.so.", "libswscale.so.", "libavutil.so."};
    for (const char* lib : ffmpeg)
        EXPECT_FALSE(Mapped(lib)) << lib << " at start";
    EXPECT_FALSE(Mapped("libcurl.so.")) << "at start";
    EXPECT_FALSE(Mapped("libssl.so.")) << "at start";

    eng::CurlWebBackend web;
    EXPECT_TRUE(Mapped("libcurl.so."));
    EXPECT_TRUE(Mapped("libssl.so."));
    auto decoder = eng::VideoDecoder::Create();
    if (!eng::VideoDecoder::Available())
        GTEST_SKIP() << "a build without ffmpeg";
    for (const char* lib : ffmpeg)
        EXPECT_TRUE(Mapped(lib)) << lib;
}

TEST(OnFirstUse, OpenALIsMappedWhenTheFirstSoundDeviceIsOpened)
{
    EXPECT_FALSE(Mapped("libopenal.so.")) << "at start";
    std::string why;
    // Whether this machine has a device or not, the library was needed to ask.
    auto device = eng::OpenALBackend::Open("No Such Sound Card", why);
    EXPECT_EQ(device, nullptr);
    EXPECT_TRUE(Mapped("libopenal.so."));
}

TEST(OnFirstUse, SdlIsMappedWhenThePlatformFirstNeedsIt)
{
    EXPECT_FALSE(Mapped("libSDL2-2.0.so.")) << "at start";
    ASSERT_NE(eng::TrySdl(), nullptr) << eng::SdlUnavailable();
    EXPECT_TRUE(Mapped("libSDL2-2.0.so."));
}

} // namespace
