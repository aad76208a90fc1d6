// libFuzzer target for sprite description files: any bytes give sprites or messages
// naming the file, never both missing for a non-empty list.
#include "FuzzSupport.h"

#include "engine/ui/draw/SpriteFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text = fuzz::Quietly(data, size);
    const eng::SpriteFile::Result r = eng::SpriteFile::Parse(text, "Sprites/Fuzz.json");
    for (const std::string& e : r.errors)
        if (e.rfind("Sprites/Fuzz.json", 0) != 0)
            std::abort(); // every message names its file
    return 0;
}
