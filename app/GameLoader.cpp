#include "app/GameLoader.h"

#include "data/TimeManager.h"
#include "data/UserStorage.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"

void GameLoader::Awake()
{
    eng::Input::multiTouchEnabled = false;
    PzGameLoader::Awake();
    TimeManager::Initialize();
    // Created at boot so that every run is counted, not only runs that reach a loss.
    UserStorage::Initialize();
}

ENG_REGISTER_COMPONENT(GameLoader)
