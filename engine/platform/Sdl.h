#pragma once
// SDL2 through a table of the functions the platform layer calls, opened the first time
// something needs it (a window, an offscreen picture, a link, the clipboard) instead of
// linked: a headless run maps neither it nor the fifty display, sound and input
// libraries it links. The browser build links SDL (the table then holds its functions).
#include "engine/dynlib/SharedLibrary.h"

#include <SDL.h>

#include <string>

namespace eng {

#define ENG_SDL_FUNCTIONS(X) X(SDL_CreateWindow) X(SDL_Delay) X(SDL_DestroyWindow) X(SDL_GL_CreateContext) \
    X(SDL_GL_DeleteContext) X(SDL_GL_GetDrawableSize) X(SDL_GL_MakeCurrent) X(SDL_GL_ResetAttributes) \
    X(SDL_GL_SetAttribute) X(SDL_GL_SetSwapInterval) X(SDL_GL_SwapWindow) X(SDL_GameControllerClose) \
    X(SDL_GameControllerHasRumble) X(SDL_GameControllerName) X(SDL_GameControllerOpen) \
    X(SDL_GameControllerRumble) X(SDL_GetCurrentVideoDriver) X(SDL_GetDisplayDPI) X(SDL_GetError) \
    X(SDL_GetPrefPath) X(SDL_GetWindowSize) X(SDL_HapticClose) X(SDL_HapticName) X(SDL_HapticOpen) \
    X(SDL_HapticRumbleInit) X(SDL_HapticRumblePlay) X(SDL_HapticRumbleSupported) X(SDL_InitSubSystem) \
    X(SDL_IsGameController) X(SDL_NumHaptics) X(SDL_NumJoysticks) X(SDL_OpenURL) X(SDL_PollEvent) \
    X(SDL_PushEvent) X(SDL_Quit) X(SDL_QuitSubSystem) X(SDL_SetClipboardText) X(SDL_SetHint) \
    X(SDL_SetWindowSize) X(SDL_WasInit) X(SDL_free) X(SDL_getenv) X(SDL_strcasecmp)

struct SdlApi {
    ENG_SDL_FUNCTIONS(ENG_SHARED_FUNCTION)
};

// The table, loading SDL2 on the first call (on the main thread); null when it cannot
// be loaded, and SdlUnavailable() is then one line naming the library and what failed.
const SdlApi* TrySdl();
const std::string& SdlUnavailable();

// The table where SDL is known to be loaded: after a successful TrySdl() (a window, a
// subsystem or an event that came from SDL).
inline const SdlApi& Sdl() { return *TrySdl(); }

} // namespace eng
