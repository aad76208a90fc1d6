#pragma once
// TqLevelChecker: validates level templates before they are played (and in the content
// tool and tests): ids, groups, dependencies, markers, camera views and the minimums of
// random layouts; apart from those, the faults of the look (CheckLook). Every problem is one line that names the file and the object.
#include <string>
#include <vector>

namespace eng {
class GameObject;
}
class TqLevelEntity;

class TqLevelChecker {
public:
    static constexpr const char* LEVELS_FOLDER = "Levels";
    static constexpr int LEVEL_COUNT = 45;
    // A group comes into play at once and needs a target circle per bottle.
    static constexpr int MAX_GROUP_SIZE = 4;
    // A random layout draws up to 4 other objects and needs one more to finish the draw.
    static constexpr int MIN_RANDOM_OTHERS = 5;

    // Problems of a loaded level template; file names it in the messages
    // ("Levels/Level3.json").
    static std::vector<std::string> Check(const TqLevelEntity& level, const std::string& file);
    // Faults of how a level looks that do not stop it being played (the loader logs
    // them as errors and plays it): a floor that casts a blob shadow.
    static std::vector<std::string> CheckLook(const TqLevelEntity& level, const std::string& file);
    // Problems of the template at an asset path ("Levels/Level3"), loading it first:
    // Check and CheckLook.
    static std::vector<std::string> CheckTemplate(const std::string& path);
    // The asset paths of the shipped levels, "Levels/Level1" .. "Levels/Level45".
    static std::vector<std::string> LevelPaths();
    // The asset paths ("Levels/<stem>") of every .json file in a levels folder, sorted.
    static std::vector<std::string> ListLevelFiles(const std::string& levelsDir);
    // A problem for each shipped level ("Levels/Level1" .. "Levels/Level45") missing from paths.
    static std::vector<std::string> MissingLevels(const std::vector<std::string>& paths);
    // Problems of the level-loader scenes: each holds a TqLevelLoader with a
    // TqLevelResources listing its map's 15 templates in order (element k of map m is
    // Level<15m + k + 1>).
    static std::vector<std::string> CheckLoaderScenes();
    static std::vector<std::string> CheckLoaderScene(const std::string& sceneName, int map);

    // The file name used in messages for a template path or level root name.
    static std::string FileOf(const std::string& pathOrName);
};
