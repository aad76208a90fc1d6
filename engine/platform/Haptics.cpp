#include "engine/platform/Haptics.h"

#include "engine/core/Log.h"

#include "engine/platform/Sdl.h"

#include <string>

namespace eng {
namespace {
struct Pattern {
    const char* name;
    float strength;
    int ms;
};
// Close to what phones play for the same impact styles and notifications.
constexpr Pattern PATTERNS[] = {
    {"light", 0.30f, 20}, {"medium", 0.55f, 35}, {"heavy", 1.00f, 60},
    {"success", 0.70f, 90}, {"failure", 0.90f, 140}, {"vibrate", 1.00f, 400},
};

// At most one of haptic and controller is set, because Init looks for a controller only while both
// are null. subsystems records a successful SDL_InitSubSystem, which SDL counts, so that Shutdown
// makes exactly one matching quit.
struct Device {
    SDL_Haptic* haptic = nullptr;
    SDL_GameController* controller = nullptr;
    bool subsystems = false;
};
Device& D()
{
    static Device d;
    return d;
}

const Pattern& Of(HapticPattern p)
{
    const auto i = static_cast<size_t>(p);
    return PATTERNS[i < std::size(PATTERNS) ? i : 0];
}
} // namespace

void Haptics::Init()
{
    Shutdown();
    Device& d = D();
    if (!TrySdl()) {
        Log::Info("haptics: none (" + SdlUnavailable() + ")");
        return;
    }
    if (Sdl().SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Info(std::string("haptics: none (") + Sdl().SDL_GetError() + ")");
        return;
    }
    d.subsystems = true;
    std::string name;
    for (int i = 0; i < Sdl().SDL_NumHaptics() && !d.haptic; ++i) {
        SDL_Haptic* h = Sdl().SDL_HapticOpen(i);
        if (h && Sdl().SDL_HapticRumbleSupported(h) == SDL_TRUE && Sdl().SDL_HapticRumbleInit(h) == 0) {
            d.haptic = h;
            name = Sdl().SDL_HapticName(i) ? Sdl().SDL_HapticName(i) : "device";
        } else if (h)
            Sdl().SDL_HapticClose(h);
    }
    for (int i = 0; i < Sdl().SDL_NumJoysticks() && !d.haptic && !d.controller; ++i) {
        if (!Sdl().SDL_IsGameController(i))
            continue;
        SDL_GameController* c = Sdl().SDL_GameControllerOpen(i);
        if (c && Sdl().SDL_GameControllerHasRumble(c) == SDL_TRUE) {
            d.controller = c;
            name = Sdl().SDL_GameControllerName(c) ? Sdl().SDL_GameControllerName(c) : "controller";
        } else if (c)
            Sdl().SDL_GameControllerClose(c);
    }
    if (!name.empty())
        Log::Info("haptics: " + name);
}

void Haptics::Shutdown()
{
    Device& d = D();
    if (d.haptic)
        Sdl().SDL_HapticClose(d.haptic);
    if (d.controller)
        Sdl().SDL_GameControllerClose(d.controller);
    if (d.subsystems)
        Sdl().SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
    d = Device();
}

bool Haptics::hasDevice() { return D().haptic || D().controller; }

void Haptics::Play(HapticPattern pattern)
{
    const Pattern& p = Of(pattern);
    Device& d = D();
    if (d.haptic && Sdl().SDL_HapticRumblePlay(d.haptic, p.strength, static_cast<Uint32>(p.ms)) == 0)
        return;
    if (d.controller) {
        const auto low = static_cast<Uint16>(p.strength * 0xFFFF);
        const auto high = static_cast<Uint16>(p.strength * 0xC000);
        if (Sdl().SDL_GameControllerRumble(d.controller, low, high, static_cast<Uint32>(p.ms)) == 0)
            return;
    }
    Log::Info(std::string("haptic: ") + p.name);
}

const char* Haptics::Name(HapticPattern pattern) { return Of(pattern).name; }
float Haptics::Strength(HapticPattern pattern) { return Of(pattern).strength; }
int Haptics::Milliseconds(HapticPattern pattern) { return Of(pattern).ms; }

} // namespace eng
