// levelcheck: validates level templates.
//   levelcheck                      every file in <assets>/Levels, the 45 shipped levels and the loader scenes
//   levelcheck Levels/Level7 ...    only the named templates (asset paths or .json files under the asset folder)
// Each template that passes the data checks is then played in the game scene
// (LayoutCheck: overlaps at rest, circles inside the sweep, strikes that reach), unless
// --static. Prints one line per problem ("<file>: object \"<path>\": <what>") and, with
// --verbose, one line per sound level with its object count beside the designer's
// length curve.
#include "data/Randomizer.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/physics/Physics.h"
#include "gameplay/level/TqLevelChecker.h"
#include "gameplay/level/TqLevelEntity.h"
#include "gameplay/objects/TqBottle.h"
#include "tools/levelcheck/LayoutCheck.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* USAGE =
    "usage: levelcheck [--assets DIR] [--static] [--seed S] [--verbose] [TEMPLATE...]\n"
    "\n"
    "  TEMPLATE     an asset path (\"Levels/Level7\") or a level's .json file (inside the\n"
    "               asset folder or anywhere else, e.g. a draft); without any, every file\n"
    "               in DIR/Levels, the 45 shipped levels and the level-loader scenes are\n"
    "               checked\n"
    "  --assets D   the asset folder (default: VANTREL_ASSETS or the build's default)\n"
    "  --static     only the data checks; the layouts are not played\n"
    "  --seed S     the random seed of the layout runs (default 1)\n"
    "  --verbose    also list each sound level with its objects and the length guide\n"
    "\n"
    "Exit status 0 when everything is sound, 1 when a problem was found, 2 on bad usage.\n";

// "assets/Levels/Level7.json" or "Levels/Level7" -> "Levels/Level7"; none for a .json
// file outside the asset folder.
std::optional<std::string> AssetPath(const std::string& arg, const std::string& assets)
{
    std::filesystem::path p(arg);
    if (p.extension() == ".json") {
        std::error_code ec;
        const auto abs = std::filesystem::weakly_canonical(p, ec);
        const auto root = std::filesystem::weakly_canonical(assets, ec);
        const auto rel = abs.lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..")
            return std::nullopt;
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
    bool layouts = true;
    levelcheck::LayoutOptions layoutOptions;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (a == "--verbose") {
            verbose = true;
        } else if (a == "--static") {
            layouts = false;
        } else if (a == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            layoutOptions.seed = std::strtoull(argv[++i], &end, 10);
            if (!end || *end != '\0') {
                std::fputs(USAGE, stderr);
                return 2;
            }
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
    eng::Settings::LoadDefault(); // the game scene's settings, for the layout runs
    eng::Application::isHeadless = true;
    // Load failures arrive through the checker's own lines; keep the log quiet.
    eng::Log::SetSink([](eng::LogLevel, std::string_view) {});

    const std::string assets = eng::Resources::AssetDir();
    std::vector<std::string> problems;
    std::vector<std::string> paths;
    std::vector<std::string> files; // outside the asset folder
    if (targets.empty()) {
        paths = TqLevelChecker::ListLevelFiles(assets + "/" + TqLevelChecker::LEVELS_FOLDER);
        for (const std::string& p : TqLevelChecker::MissingLevels(paths))
            problems.push_back(p);
        for (const std::string& p : TqLevelChecker::CheckLoaderScenes())
            problems.push_back(p);
    } else {
        for (const std::string& t : targets) {
            if (const auto path = AssetPath(t, assets))
                paths.push_back(*path);
            else
                files.push_back(t);
        }
    }
    std::vector<std::string> notes;
    const auto add = [&](const levelcheck::Findings& found) {
        problems.insert(problems.end(), found.problems.begin(), found.problems.end());
        notes.insert(notes.end(), found.notes.begin(), found.notes.end());
    };
    for (const std::string& file : files) {
        if (std::filesystem::is_regular_file(file))
            add(levelcheck::CheckFile(file, file, layouts, layoutOptions));
        else
            problems.push_back(file + ": no such file");
    }
    for (const std::string& path : paths) {
        levelcheck::Findings found;
        found.problems = TqLevelChecker::CheckTemplate(path);
        if (found.problems.empty() && layouts)
            if (const auto file = eng::Resources::Resolve(path, {".json"}))
                found = levelcheck::CheckLayout(*file, TqLevelChecker::FileOf(path), layoutOptions);
        add(found);
        if (verbose && found.problems.empty())
            PrintLength(path);
    }
    for (const std::string& n : notes)
        std::printf("note: %s\n", n.c_str());
    for (const std::string& p : problems)
        std::printf("%s\n", p.c_str());
    std::printf("levelcheck: %zu template(s), %zu problem(s)\n", paths.size() + files.size(), problems.size());
    return problems.empty() ? 0 : 1;
}
