// levelcheck: validates level templates.
//   levelcheck                      every file in <assets>/Levels, the 45 shipped levels and the loader scenes
//   levelcheck Levels/Level7 ...    only the named templates (asset paths or .json files under the asset folder)
// Prints one line per problem ("<file>: object \"<path>\": <what>") and, with --verbose,
// one line per sound level with its object count beside the designer's length curve.
#include "data/Randomizer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Resources.h"
#include "engine/physics/Physics.h"
#include "gameplay/level/TqLevelChecker.h"
#include "gameplay/level/TqLevelEntity.h"
#include "gameplay/objects/TqBottle.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* USAGE =
    "usage: levelcheck [--assets DIR] [--verbose] [TEMPLATE...]\n"
    "\n"
    "  TEMPLATE     an asset path (\"Levels/Level7\") or a .json file inside the asset folder;\n"
    "               without any, every file in DIR/Levels, the 45 shipped levels and the\n"
    "               level-loader scenes are checked\n"
    "  --assets D   the asset folder (default: VANTREL_ASSETS or the build's default)\n"
    "  --verbose    also list each sound level with its objects and the length guide\n"
    "\n"
    "Exit status 0 when everything is sound, 1 when a problem was found, 2 on bad usage.\n";

// "assets/Levels/Level7.json" or "Levels/Level7" -> "Levels/Level7".
std::string AssetPath(const std::string& arg, const std::string& assets)
{
    std::filesystem::path p(arg);
    if (p.extension() == ".json") {
        std::error_code ec;
        const auto abs = std::filesystem::weakly_canonical(p, ec);
        const auto root = std::filesystem::weakly_canonical(assets, ec);
        const auto rel = abs.lexically_relative(root);
        if (!rel.empty() && *rel.begin() != "..")
            p = rel;
        p.replace_extension();
    }
    return p.generic_string();
}

// Object count and the length guide of a template that loads.
void PrintLength(const std::string& path)
{
    eng::GameObject* root = eng::LoadTemplate(path);
    const TqLevelEntity* level = root ? root->GetComponent<TqLevelEntity>() : nullptr;
    if (!level)
        return;
    const size_t objects = root->GetComponentsInChildren<TqBottle>(false).size();
    const int id = level->GetLvlIDByName();
    std::printf("ok   %s: %zu objects%s, guide %d\n", TqLevelChecker::FileOf(path).c_str(), objects,
                level->m_isRandomMap ? " (random layout)" : "", Randomizer::GetBottleLenght(id));
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> targets;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (a == "--verbose") {
            verbose = true;
        } else if (a == "--assets" && i + 1 < argc) {
            eng::Resources::SetAssetDir(argv[++i]);
        } else if (!a.empty() && a.front() == '-') {
            std::fputs(USAGE, stderr);
            return 2;
        } else {
            targets.emplace_back(a);
        }
    }
    eng::Physics::LoadSettings(); // the layer names the object templates use
    // Load failures arrive through the checker's own lines; keep the log quiet.
    eng::Log::SetSink([](eng::LogLevel, std::string_view) {});

    const std::string assets = eng::Resources::AssetDir();
    std::vector<std::string> problems;
    std::vector<std::string> paths;
    if (targets.empty()) {
        paths = TqLevelChecker::ListLevelFiles(assets + "/" + TqLevelChecker::LEVELS_FOLDER);
        for (const std::string& p : TqLevelChecker::MissingLevels(paths))
            problems.push_back(p);
        for (const std::string& p : TqLevelChecker::CheckLoaderScenes())
            problems.push_back(p);
    } else {
        for (const std::string& t : targets)
            paths.push_back(AssetPath(t, assets));
    }
    for (const std::string& path : paths) {
        const std::vector<std::string> found = TqLevelChecker::CheckTemplate(path);
        problems.insert(problems.end(), found.begin(), found.end());
        if (verbose && found.empty())
            PrintLength(path);
    }
    for (const std::string& p : problems)
        std::printf("%s\n", p.c_str());
    std::printf("levelcheck: %zu template(s), %zu problem(s)\n", paths.size(), problems.size());
    return problems.empty() ? 0 : 1;
}
