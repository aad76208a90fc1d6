/*
 * Holds the process-wide pause and quit flags and passes links to an installed handler; Quit only
 * records a request, which stays set until ResetQuit.
 */
#include "engine/core/Application.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"

namespace eng {
namespace {
bool g_paused = false;
bool g_quit = false;
} // namespace

void Application::SetPaused(bool paused)
{
    if (g_paused == paused)
        return;
    // Set before the notification, so hooks that ask isPaused already see the new state.
    g_paused = paused;
    World::Get().ApplicationPause(paused);
    Prefs::Save();
}

bool Application::isPaused() { return g_paused; }
void Application::Quit() { g_quit = true; }
bool Application::quitRequested() { return g_quit; }
void Application::ResetQuit() { g_quit = false; }

void Application::OpenURL(const std::string& url)
{
    if (openUrlHandler)
        openUrlHandler(url);
    else
        Log::Info("open url: " + url);
}

} // namespace eng
