// libFuzzer target for the icon images, read as the sprite atlas reads them: the
// header first, then the pixels only for a size an icon slot can take.
#include "FuzzSupport.h"

#include "engine/ui/draw/ImageCheck.h"

// The decoder is compiled here, so that it carries the fuzzer's instrumentation.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!eng::CheckPng(fuzz::Quietly(data, size)).empty())
        return 0;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels))
        return 0;
    if (w <= 0 || h <= 0 || w > 512 || h > 512)
        return 0;
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    stbi_image_free(pixels);
    return 0;
}
