#pragma once
// TqLevelLoader: which level is played for the current level number and which scene
// is loaded for it. 45 fixed levels in three maps of 15, then levels drawn at random
// from 15..44, avoiding recent ones; the draw is stored so that a retry replays it.
// It is also the component of every level-loader scene.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

class TqLevelEntity;
class TqLevelResources;

class TqLevelLoader : public eng::Behaviour {
public:
    static constexpr int LEVELS_PER_MAP = 15;
    static constexpr int FIXED_LEVELS = 45;
    static constexpr int FIRST_RANDOM_LEVEL = 15; // random ids: 15..44
    static constexpr int LAST_RANDOM_LEVEL = 44;

    static constexpr const char* FIRST_LEVEL_SCENE = "IngameFirstLevelScene";
    static constexpr const char* GAME_SCENE = "IngameScene";
    static constexpr const char* MAP_SCENE_FORMAT = "LoadLevelMap{0}Scene"; // {0} = 1..3
    static constexpr const char* MAP2_RANDOM_SCENE = "IngameMap2RandomScene";
    static constexpr const char* MAP3_RANDOM_SCENE = "IngameMap3RandomScene";

    static constexpr const char* LEVELS_FOLDER = "Levels/"; // level templates: Levels/Level<id + 1>

    // The instantiated level waiting for the level manager, which clears it on taking it.
    static inline eng::Ref<TqLevelEntity> m_level;
    // Written by the loading scene and the loader; read by nothing.
    static inline bool IsFirstLoad = true;

    // True when a level is waiting; otherwise loads GetLoadLevelScene() in place of the
    // current scene and returns false.
    static bool CheckLevel();

    // The level id to play: the current level below 45, else the stored or a newly drawn
    // (and stored) random level.
    static int GetLevel();
    // The scene to load for the current level.
    static std::string GetLoadLevelScene();

    // Whether a drawn random level may be played now: not of the form 3k + 2 and not
    // among the recent ones.
    static bool IsRandomLevelAllowed(int level);

    // Instantiates the template for id from resources (the copy is kept across scene
    // loads) and returns it. A template that fails the level check is not used: the
    // message names the file and the object, and the next sound template of the list is
    // taken instead. Only the templates tried are read from their files.
    static TqLevelEntity* InstantiateLevel(const TqLevelResources& resources, int id);

    // Level-loader scene: instantiates the chosen level and loads the game scene.
    void Awake() override;

private:
    static int CurrentLevel();
    static int DrawRandomLevel();
};
