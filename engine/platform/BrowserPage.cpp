#include "engine/platform/BrowserPage.h"

#ifdef __EMSCRIPTEN__
#include "engine/core/Prefs.h"

#include "engine/platform/Sdl.h"
#include <emscripten.h>
#include <emscripten/html5.h>

namespace eng::BrowserPage {

bool Active() { return true; }

std::string DataDir() { return "/data"; }

void Flush()
{
    emscripten_run_script("Module.vantrelFlush && Module.vantrelFlush()");
}

namespace {
void OnCommit() { Flush(); }

// Hidden or closing: what is pending is committed, then copied.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*)
{
    if (e->hidden) {
        Prefs::Save();
        Flush();
    }
    return EM_FALSE;
}
} // namespace

void Init()
{
    Prefs::SetCommitListener(&OnCommit);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibility);
}

bool CanvasSize(int& width, int& height)
{
    double w = 0.0, h = 0.0;
    if (emscripten_get_element_css_size("#canvas", &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w < 1.0 || h < 1.0)
        return false;
    width = static_cast<int>(w + 0.5);
    height = static_cast<int>(h + 0.5);
    return true;
}

} // namespace eng::BrowserPage

// The page's back gesture (web/pre.js): the back key, as a phone's back button sends it.
extern "C" EMSCRIPTEN_KEEPALIVE void vantrel_back()
{
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDLK_AC_BACK;
        e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        eng::Sdl().SDL_PushEvent(&e);
    }
}

// Called by the page when it is about to go (pagehide).
extern "C" EMSCRIPTEN_KEEPALIVE void vantrel_flush()
{
    eng::Prefs::Save();
    eng::BrowserPage::Flush();
}

#else

namespace eng::BrowserPage {
bool Active() { return false; }
std::string DataDir() { return {}; }
void Init() {}
void Flush() {}
bool CanvasSize(int&, int&) { return false; }
} // namespace eng::BrowserPage

#endif
