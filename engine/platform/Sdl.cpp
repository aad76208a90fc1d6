#include "engine/platform/Sdl.h"

namespace eng {
namespace {

#ifndef __EMSCRIPTEN__
// SDL's soname is its major version and "-2.0.so.0" since 2.0.0.
constexpr const char* SDL_SONAME = "libSDL" ENG_SHARED_STRINGIFY(SDL_MAJOR_VERSION) "-2.0.so.0";
#endif

using SdlLoad = LoadedLibrary<SdlApi>;

const SdlLoad& Load()
{
    static const SdlLoad load = [] {
        SdlLoad l;
#ifdef __EMSCRIPTEN__
#define SDL_DIRECT(fn) l.api.fn = &::fn;
        ENG_SDL_FUNCTIONS(SDL_DIRECT)
#undef SDL_DIRECT
        l.loaded = true;
#else
#define SDL_SLOT(fn) ENG_SHARED_SLOT(l.api, fn)
        const SharedSymbol symbols[] = {ENG_SDL_FUNCTIONS(SDL_SLOT)};
#undef SDL_SLOT
        l.loaded = LoadSharedLibrary(SDL_SONAME, symbols, l.error);
#endif
        return l;
    }();
    return load;
}

} // namespace

const SdlApi* TrySdl()
{
    const SdlLoad& l = Load();
    return l.loaded ? &l.api : nullptr;
}

const std::string& SdlUnavailable() { return Load().error; }

} // namespace eng
