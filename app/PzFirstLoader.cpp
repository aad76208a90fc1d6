#include "app/PzFirstLoader.h"

#include "data/PzMusicSave.h"
#include "data/TimeManager.h"
#include "data/UserData.h"
#include "engine/core/Reflect.h"

namespace Pz {

void PzFirstLoader::Awake()
{
    PzMusicSave::Init();
    // Data of an older version starts again from the first level.
    if (UserData::IsOldVersion()) {
        UserData::SetCurrLevel(0);
        UserData::SetNewVersion();
    }
}

void PzFirstLoader::Start()
{
    TimeManager::Initialize();
    StartCoroutine(LoadLoadingScene());
}

eng::Routine PzFirstLoader::LoadLoadingScene()
{
    // Two whole frames of the first scene before the load starts.
    co_await eng::WaitForEndOfFrame();
    co_await eng::WaitForEndOfFrame();
    m_async = eng::SceneManager::LoadSceneAsync(LOADING_SCENE, eng::LoadSceneMode::Additive);
    m_async->allowSceneActivation = false;
    while (m_async->progress() <= ACTIVATE_PROGRESS)
        co_await eng::NextFrame();
    m_async->allowSceneActivation = true;
    m_async.reset();
}

} // namespace Pz

ENG_REGISTER_COMPONENT(Pz::PzFirstLoader)
