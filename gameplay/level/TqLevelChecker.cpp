#include "gameplay/level/TqLevelChecker.h"

#include "engine/core/GameObject.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "gameplay/level/TqFloor.h"
#include "gameplay/level/TqLevelEntity.h"
#include "gameplay/level/TqLevelLoader.h"
#include "gameplay/level/TqLevelResources.h"
#include "gameplay/level/TqLvlPlayerMarker.h"
#include "gameplay/objects/TqBottle.h"
#include "gameplay/objects/TqBottleBehaviourHideOnIn.h"
#include "gameplay/objects/TqBottleBehaviourShowOnOut.h"
#include "gameplay/objects/TqBottleBridge.h"
#include "gameplay/objects/TqDependBottles.h"
#include "gameplay/objects/TqObjView.h"
#include "gameplay/objects/TqRandomObjView.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace {

// Puts the file and the object's path in front of each problem, so that the checks in Check state
// only what is wrong.
class Report {
public:
    Report(std::string file, std::vector<std::string>& out) : m_file(std::move(file)), m_out(out) {}
    void Add(const eng::GameObject& where, const std::string& problem)
    {
        m_out.push_back(m_file + ": object \"" + where.Path() + "\": " + problem);
    }

private:
    std::string m_file;
    // The list belongs to the caller and must outlive the report.
    std::vector<std::string>& m_out;
};

// The root counts as inside itself, so a reference to the level's own root object passes as part
// of the level.
bool Inside(const eng::GameObject& obj, const eng::GameObject& root)
{
    return &obj == &root || obj.transform().IsChildOf(&root.transform());
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

} // namespace

// Accepts both forms: "Level3" gets the folder and the extension and becomes "Levels/Level3.json",
// while a path that already has them comes back unchanged.
std::string TqLevelChecker::FileOf(const std::string& pathOrName)
{
    std::string path = pathOrName;
    if (path.find('/') == std::string::npos)
        path = std::string(LEVELS_FOLDER) + "/" + path;
    // The size test comes first because size() - 5 is unsigned and would wrap on a shorter path,
    // making compare throw.
    if (path.size() < 5 || path.compare(path.size() - 5, 5, ".json") != 0)
        path += ".json";
    return path;
}

// Later sections rely on the maps built by earlier ones, so the order of the sections matters:
// order and groupArrival must be complete before any object is compared with another.
std::vector<std::string> TqLevelChecker::Check(const TqLevelEntity& level, const std::string& file)
{
    std::vector<std::string> problems;
    Report report(file, problems);
    const eng::GameObject& root = level.gameObject();

    // The name is the level's number (GetLvlIDByName) and must match the file.
    const std::string stem = std::filesystem::path(file).stem().string();
    if (root.name() != stem)
        report.Add(root, "the level's name must be the file's name " + Quoted(stem));
    // The id counts from 0: "Level45" gives 44 and passes, "Level46" gives 45 and is reported, and
    // "Level0" or a name without a number gives -1.
    const int id = level.GetLvlIDByName();
    if (id < 0 || id >= LEVEL_COUNT)
        report.Add(root, "the name must be \"Level\" and a number from 1 to " + std::to_string(LEVEL_COUNT));

    // Markers and camera poses.
    const std::vector<TqLvlPlayerMarker*> markers = root.GetComponentsInChildren<TqLvlPlayerMarker>(true);
    // The search above takes in inactive objects too, so a hidden second marker is still counted.
    // The reference is compared only when there is exactly one marker to compare it with.
    if (markers.size() != 1)
        report.Add(root, "needs exactly one TqLvlPlayerMarker, has " + std::to_string(markers.size()));
    else if (!level.m_playerMarker || level.m_playerMarker.Get() != markers.front())
        report.Add(root, "m_playerMarker must be the level's TqLvlPlayerMarker");
    if (level.m_homeView.IsDefault())
        report.Add(root, "m_homeView is not set");
    if (level.m_winView.IsDefault())
        report.Add(root, "m_winView is not set");

    // The objects in play order, as the level collects them.
    const std::vector<TqBottle*> objects = root.GetComponentsInChildren<TqBottle>(false);
    if (objects.empty()) {
        report.Add(root, "has no active TqBottle to play");
        // Everything below works on the objects, so without one the check ends here with the
        // problems found so far.
        return problems;
    }
    // An object's place in this map is its turn in play. The map also answers whether a bottle is
    // an active object of the level at all.
    std::map<const TqBottle*, size_t> order;
    for (size_t i = 0; i < objects.size(); ++i)
        order[objects[i]] = i;
    // When an object comes into play: a bottle of a group with the group's first member.
    std::map<int, size_t> groupArrival;
    std::map<int, int> groupSize;
    for (size_t i = 0; i < objects.size(); ++i)
        if (const TqBottle* b = objects[i]; b->m_groupID != -1 && b->IsBottle()) {
            // emplace keeps the first index it is given, so a group with members at 2 and 5
            // arrives at 2, while the size below still counts both.
            groupArrival.emplace(b->m_groupID, i);
            ++groupSize[b->m_groupID];
        }
    // Takes only bottles from objects, since at() throws for others; callers test order.count
    // first when the bottle comes from a reference.
    auto arrival = [&](const TqBottle* b) {
        if (b->m_groupID != -1 && b->IsBottle())
            return groupArrival.at(b->m_groupID);
        return order.at(b);
    };

    // Holds the first owner of each id, so a duplicate can name the object it clashes with. Unset
    // ids are not entered and are therefore not reported as duplicates of each other.
    std::map<int, const TqBottle*> ids;
    for (const TqBottle* b : objects) {
        const eng::GameObject& go = b->gameObject();
        if (b->m_id < 0)
            report.Add(go, "m_id is not set");
        else if (auto [it, fresh] = ids.emplace(b->m_id, b); !fresh)
            report.Add(go, "m_id " + std::to_string(b->m_id) + " is also used by " + Quoted(it->second->gameObject().Path()));
        if (!b->m_aimTarget)
            report.Add(go, "m_aimTarget is not set");
        if (!b->m_bodyRgBody)
            report.Add(go, "m_bodyRgBody is not set");
        if (b->IsBottle() && !b->m_capRgBody)
            report.Add(go, "m_capRgBody is not set");
        if (!b->m_playerPosMarker)
            report.Add(go, "m_playerPosMarker is not set");
        else if (!b->m_playerPosMarker->parent() || !Inside(b->m_playerPosMarker->gameObject(), go))
            report.Add(go, "m_playerPosMarker must be a grandchild of the object (its parent follows the cap)");
        // The branches run from the widest rule to the narrowest, so an object gets at most one
        // message about its group. The size is reported only at the group's first member: five
        // bottles in one group give one line, not five.
        if (b->m_groupID != -1) {
            if (level.m_isRandomMap)
                report.Add(go, "objects of a random layout come one at a time; m_groupID must be -1");
            else if (!b->IsBottle())
                report.Add(go, "only bottles come in groups; m_groupID must be -1");
            else if (groupSize[b->m_groupID] > MAX_GROUP_SIZE && groupArrival[b->m_groupID] == order[b])
                report.Add(go, "group " + std::to_string(b->m_groupID) + " has " + std::to_string(groupSize[b->m_groupID]) +
                                   " bottles; at most " + std::to_string(MAX_GROUP_SIZE) + " come in together");
        }
        // These behaviours are optional. An object without one passes, but one that is present
        // must have its references and views filled in.
        if (const auto* view = go.GetComponent<TqObjView>(); view && view->m_view.IsDefault())
            report.Add(go, "TqObjView m_view is not set");
        if (const auto* view = go.GetComponent<TqRandomObjView>();
            view && (view->m_homeView.IsDefault() || view->m_winView.IsDefault()))
            report.Add(go, "TqRandomObjView needs m_homeView and m_winView");
        if (const auto* hide = go.GetComponent<TqBottleBehaviourHideOnIn>()) {
            if (!hide->m_obj)
                report.Add(go, "TqBottleBehaviourHideOnIn m_obj is not set");
            else if (!Inside(*hide->m_obj, root))
                report.Add(go, "TqBottleBehaviourHideOnIn m_obj lies outside the level");
        }
        // The entity hides a companion until its owner goes out, so in a fixed layout a companion
        // that is itself played must have a later turn: owner at 4 and companion at 1 is reported.
        // Random layouts skip this test because a companion is chosen right after its owner there.
        // order.count comes before order[] so that the lookup does not add a stranger to the map.
        if (const auto* show = go.GetComponent<TqBottleBehaviourShowOnOut>()) {
            if (!show->m_obj)
                report.Add(go, "TqBottleBehaviourShowOnOut m_obj is not set");
            else if (!Inside(*show->m_obj, root) || show->m_obj.Get() == &go)
                report.Add(go, "TqBottleBehaviourShowOnOut m_obj must be another object of the level");
            else if (const TqBottle* companion = show->m_obj->GetComponent<TqBottle>();
                     companion && !level.m_isRandomMap && order.count(companion) && order[companion] < order[b])
                report.Add(go, "its companion " + Quoted(show->m_obj->Path()) + " must come into play after it");
        }
    }

    // Dependencies: every bottle depended on is in the level and arrives no earlier than
    // the bottle that locks it, and no two lock each other (play could not go on).
    std::map<const TqBottle*, std::vector<const TqBottle*>> locks;
    for (const TqBottle* x : objects) {
        const auto* depend = x->GetComponent<TqDependBottles>();
        if (!depend)
            continue;
        const eng::GameObject& go = x->gameObject();
        if (level.m_isRandomMap) {
            report.Add(go, "a random layout draws its objects in any order; it cannot hold dependencies");
            // Indexes in a random layout say nothing about the order of play, so comparing
            // arrivals would be meaningless.
            continue;
        }
        if (depend->m_list.empty())
            report.Add(go, "TqDependBottles m_list is empty");
        for (size_t i = 0; i < depend->m_list.size(); ++i) {
            // Arrival is compared, not the plain index. If x stands alone at 4 and b sits at 6 in
            // a group whose first member is at 2, b arrives at 2 and is reported. An equal arrival
            // is accepted, as within one group.
            const TqBottle* b = depend->m_list[i].Get();
            const std::string entry = "TqDependBottles m_list[" + std::to_string(i) + "]";
            if (!b)
                report.Add(go, entry + " is not set");
            else if (b == x)
                report.Add(go, entry + " is the object itself");
            else if (!order.count(b))
                report.Add(go, entry + " " + Quoted(b->gameObject().Path()) + " is not an active object of the level");
            else if (arrival(b) < arrival(x))
                report.Add(go, entry + " " + Quoted(b->gameObject().Path()) +
                                   " comes into play before this object and would be locked with nothing to kick");
            else
                locks[x].push_back(b);
        }
        // The bridge is optional; its body is looked at only once the bridge is known to belong to
        // the level.
        if (depend->m_bridge) {
            if (!Inside(depend->m_bridge->gameObject(), root))
                report.Add(go, "TqDependBottles m_bridge lies outside the level");
            else if (!depend->m_bridge->m_rgBody)
                report.Add(go, "TqDependBottles m_bridge has no m_rgBody");
        }
    }
    // A depth-first search: onPath holds the chain being followed, done the objects whose chains
    // have ended without a circle. If A locks B and B locks A, the walk goes A, B and then meets A
    // on the path again. Edges never lead to an earlier arrival, so a circle can only lie within
    // one group.
    std::set<const TqBottle*> done, onPath;
    std::function<bool(const TqBottle*)> cyclic = [&](const TqBottle* x) {
        if (onPath.count(x))
            return true;
        if (done.count(x))
            return false;
        onPath.insert(x);
        // This lookup may insert an empty entry while outer calls are still looping over theirs.
        // std::map keeps references to its elements valid on insertion; a container that moves its
        // elements would break the loops.
        for (const TqBottle* b : locks[x])
            if (cyclic(b))
                return true;
        onPath.erase(x);
        done.insert(x);
        return false;
    };
    for (const TqBottle* x : objects)
        if (!done.count(x) && cyclic(x)) {
            // The object named is where the search began, which may lead into the circle without
            // being part of it. The loop has to end here because a found circle leaves its objects
            // in onPath, and a further search would take them for a new one.
            report.Add(x->gameObject(), "its dependencies lock each other in a circle");
            break;
        }

    if (level.m_isRandomMap) {
        // The pool is built just as the level builds it, so companions are already left out of
        // others and do not count towards the minimum.
        const TqLevelEntity::RandomPool pool = TqLevelEntity::MakeRandomPool(objects);
        if (pool.bottles.empty())
            report.Add(root, "a random layout needs at least one bottle");
        if (pool.others.size() < static_cast<size_t>(MIN_RANDOM_OTHERS))
            report.Add(root, "a random layout needs at least " + std::to_string(MIN_RANDOM_OTHERS) +
                                 " objects that are not bottles and not companions, has " +
                                 std::to_string(pool.others.size()));
    }
    return problems;
}

std::vector<std::string> TqLevelChecker::CheckLook(const TqLevelEntity& level, const std::string& file)
{
    std::vector<std::string> problems;
    Report report(file, problems);
    // The floor is the ground itself: a blob under it would be as large as the level,
    // darken all of it and swallow the blobs of what stands on it.
    for (const TqFloor* floor : level.gameObject().GetComponentsInChildren<TqFloor>(true))
        for (const eng::Renderer* r : floor->gameObject().GetComponentsInChildren<eng::Renderer>(true))
            if (r->castShadows())
                report.Add(r->gameObject(), "the floor casts a blob shadow; set its renderer's castShadows to false");
    return problems;
}

std::vector<std::string> TqLevelChecker::CheckTemplate(const std::string& path)
{
    const std::string file = FileOf(path);
    const auto resolved = eng::Resources::Resolve(path, {".json"});
    if (!resolved)
        return {file + ": not found under the asset folder"};
    eng::LoadResult loaded = eng::ObjectFile::LoadTree(*resolved, *eng::World::Get().templateScene());
    if (!loaded.ok())
        return {loaded.error};
    std::vector<std::string> problems;
    eng::GameObject* root = loaded.roots.front();
    if (const TqLevelEntity* level = root->GetComponent<TqLevelEntity>()) {
        problems = Check(*level, file);
        for (std::string& p : CheckLook(*level, file))
            problems.push_back(std::move(p));
    }
    else
        problems.push_back(file + ": object " + Quoted(root->Path()) + ": has no TqLevelEntity");
    for (eng::GameObject* go : loaded.roots)
        eng::DestroyImmediate(go);
    return problems;
}

std::vector<std::string> TqLevelChecker::LevelPaths()
{
    std::vector<std::string> paths;
    for (int i = 1; i <= LEVEL_COUNT; ++i)
        paths.push_back(std::string(LEVELS_FOLDER) + "/Level" + std::to_string(i));
    return paths;
}

// Compares whole strings, so paths must have the form that ListLevelFiles returns: "Levels/Level3"
// matches, "Levels/Level3.json" does not.
std::vector<std::string> TqLevelChecker::MissingLevels(const std::vector<std::string>& paths)
{
    std::vector<std::string> problems;
    for (const std::string& shipped : LevelPaths())
        if (std::find(paths.begin(), paths.end(), shipped) == paths.end())
            problems.push_back(FileOf(shipped) + ": missing; the game ships " + std::to_string(LEVEL_COUNT) + " levels");
    return problems;
}

std::vector<std::string> TqLevelChecker::CheckLoaderScenes()
{
    std::vector<std::string> problems;
    // The number is the map counted from 0. The two random scenes share maps 1 and 2 with the
    // plain ones and must list the same levels.
    const std::pair<const char*, int> scenes[] = {{"LoadLevelMap1Scene", 0}, {"LoadLevelMap2Scene", 1},
                                                  {"LoadLevelMap3Scene", 2}, {"IngameMap2RandomScene", 1},
                                                  {"IngameMap3RandomScene", 2}};
    for (const auto& [name, map] : scenes) {
        const std::vector<std::string> found = CheckLoaderScene(name, map);
        problems.insert(problems.end(), found.begin(), found.end());
    }
    return problems;
}

std::vector<std::string> TqLevelChecker::CheckLoaderScene(const std::string& sceneName, int map)
{
    const std::string file = "scenes/" + sceneName + ".json";
    const auto resolved = eng::Resources::Resolve("scenes/" + sceneName, {".json"});
    if (!resolved)
        return {file + ": not found under the asset folder"};
    eng::LoadResult loaded = eng::ObjectFile::LoadScene(*resolved, *eng::World::Get().templateScene());
    if (!loaded.ok())
        return {loaded.error};
    std::vector<std::string> problems;
    const TqLevelResources* resources = nullptr;
    const eng::GameObject* owner = nullptr;
    for (const eng::GameObject* root : loaded.roots)
        if (root->GetComponent<TqLevelLoader>()) {
            owner = root;
            resources = root->GetComponent<TqLevelResources>();
        }
    if (!owner) {
        problems.push_back(file + ": no object carries a TqLevelLoader");
    } else if (!resources) {
        problems.push_back(file + ": object \"" + owner->Path() + "\": TqLevelResources must sit beside TqLevelLoader");
    } else if (resources->m_levels.empty()) {
        problems.push_back(file + ": object \"" + owner->Path() + "\": TqLevelResources m_levels is empty");
    } else {
        const auto& list = resources->m_levels.front().m_levels;
        if (list.size() != static_cast<size_t>(TqLevelLoader::LEVELS_PER_MAP))
            problems.push_back(file + ": object \"" + owner->Path() + "\": m_levels[0].m_levels lists " +
                               std::to_string(list.size()) + " templates, a map has " +
                               std::to_string(TqLevelLoader::LEVELS_PER_MAP));
        for (size_t k = 0; k < list.size(); ++k) {
            const std::string expected = "Level" + std::to_string(map * TqLevelLoader::LEVELS_PER_MAP + static_cast<int>(k) + 1);
            const TqLevelEntity* level = list[k].Get(); // checking the map reads all of its levels
            const std::string got = level ? level->gameObject().name() : "none";
            if (got != expected)
                problems.push_back(file + ": object \"" + owner->Path() + "\": m_levels[0].m_levels[" + std::to_string(k) +
                                   "] is " + got + ", expected " + expected);
        }
    }
    for (eng::GameObject* go : loaded.roots)
        eng::DestroyImmediate(go);
    return problems;
}

// Subfolders are not searched. A folder that cannot be opened sets ec and gives an empty list
// instead of an exception, which MissingLevels then turns into one problem for each shipped level.
std::vector<std::string> TqLevelChecker::ListLevelFiles(const std::string& levelsDir)
{
    std::vector<std::string> paths;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(levelsDir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            paths.push_back(std::string(LEVELS_FOLDER) + "/" + entry.path().stem().string());
    // Directory order is unspecified, so sorting makes the result repeatable. The order is by
    // text: "Level10" comes before "Level2".
    std::sort(paths.begin(), paths.end());
    return paths;
}
