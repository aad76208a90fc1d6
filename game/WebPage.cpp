#include "game/WebPage.h"

#ifdef __EMSCRIPTEN__
#include "data/UserData.h"
#include "game/RunReport.h"
#include "game/TapScript.h"
#include "gameplay/aim/TqTargetMov.h"
#include "gameplay/level/TqLevelManager.h"
#include "ui/UIHandler.h"
#include "ui/UIPage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <string>

namespace WebPage {
namespace {
std::function<bool()> g_step;
std::function<int()> g_finish;
bool g_running = false;

void Frame()
{
    if (g_step())
        return;
    emscripten_cancel_main_loop();
    const int status = g_finish();
    g_running = false;
    const std::string call = "Module.vantrelEnded && Module.vantrelEnded(" + std::to_string(status) + ")";
    emscripten_run_script(call.c_str());
}

const char* Reply(const nlohmann::json& j)
{
    static std::string text;
    text = j.dump();
    return text.c_str();
}
} // namespace

bool Active() { return true; }

int RunFrameLoop(std::function<bool()> step, std::function<int()> finish)
{
    g_step = std::move(step);
    g_finish = std::move(finish);
    g_running = true;
    emscripten_set_main_loop(&Frame, 0, 1);
    return 0; // not reached
}

} // namespace WebPage

// What a test needs to see of the game, as JSON: the scene, whether the loading screen
// is up, the level and diamonds,
// the aim's phase, the open pages. Coordinates are drawable pixels from the bottom left.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vantrel_state()
{
    nlohmann::json j;
    const eng::Scene* scene = eng::SceneManager::GetActiveScene();
    j["running"] = WebPage::g_running;
    j["frame"] = eng::Time::frameCount;
    j["scene"] = scene ? scene->name() : "";
    // The loading screen is a scene of its own, shown until a game scene takes over.
    j["loading"] = eng::SceneManager::GetSceneByName("LoadingScene") != nullptr &&
                   !(scene && RunReport::IsGameScene(scene->name()));
    j["level"] = UserData::GetCurrLevel();
    j["diamonds"] = UserData::GetDiamonds();
    j["screen"] = {eng::Screen::width, eng::Screen::height};
    std::string aim = "none";
    if (const TqLevelManager* lm = TqLevelManager::I.Get()) {
        aim = "idle";
        if (const TqTargetMov* mov = lm->m_targetMov.Get(); mov && mov->IsMarkerShown())
            aim = mov->IsSweepingX() ? "x" : mov->IsSweepingY() ? "y" : "stopped";
    }
    j["aim"] = aim;
    nlohmann::json pages = nlohmann::json::array();
    if (const UIHandler* ui = UIHandler::I())
        for (const auto& ref : ui->ActivedMenus())
            if (const UIPage* page = ref.Get(); page && page->gameObject().activeInHierarchy())
                pages.push_back(page->gameObject().name());
    j["pages"] = pages;
    return WebPage::Reply(j);
}

// The centre of a button a finger can press now (TapScript's rule; "NAME*" for a
// prefix), or null.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vantrel_button(const char* pattern)
{
    glm::vec2 centre;
    if (!pattern || !TapScript::FindPressable(pattern, centre))
        return WebPage::Reply(nullptr);
    return WebPage::Reply({centre.x, centre.y});
}

#else

namespace WebPage {
bool Active() { return false; }
int RunFrameLoop(std::function<bool()>, std::function<int()>) { return 1; }
} // namespace WebPage

#endif
