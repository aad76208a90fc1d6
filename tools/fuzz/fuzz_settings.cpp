// libFuzzer target for the settings file: any bytes load or are refused with one line,
// and typed reads of whatever loaded stay in range.
#include "FuzzSupport.h"

#include "engine/core/Settings.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text = fuzz::Quietly(data, size);
    eng::Settings::Clear();
    if (eng::Settings::LoadText(text, "settings.json")) {
        for (const char* key : {"a", "game.start_scene", "clock.seed", "a.b", "ui.font"}) {
            eng::Settings::GetString(key);
            eng::Settings::GetInt(key, 3);
            if (!std::isfinite(eng::Settings::GetFloat(key, 1.0f)))
                std::abort();
            eng::Settings::GetBool(key, true);
        }
    }
    // The same bytes as a command-line override.
    eng::Settings::ApplyOverride(text);
    return 0;
}
