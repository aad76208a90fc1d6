// A scene the game cannot load ends the run with a clear line, instead of a screen that
// never changes: here every level's bottles name a layer that a cut-short layer file
// no longer has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(MissingSceneTest, ASceneThatCannotLoadEndsTheRunWithItsName)
{
    std::string pattern = (fs::temp_directory_path() / "vantrel-scene-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    fs::copy(VANTREL_ASSETS, dir / "assets", fs::copy_options::recursive);
    std::string layers;
    {
        std::ifstream in(dir / "assets" / "layers.json");
        std::stringstream text;
        text << in.rdbuf();
        layers = text.str();
    }
    std::ofstream(dir / "assets" / "layers.json", std::ios::trunc) << layers.substr(0, layers.size() / 2);

    const std::string out = (dir / "out.txt").string();
    const std::string command = "cd '" + dir.string() + "' && ALSOFT_DRIVERS=null VANTREL_ASSETS='" +
                                (dir / "assets").string() + "' '" VANTREL_GAME "' --headless --frames 3000 --data-dir data >'" +
                                out + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << text.str();
    EXPECT_NE(text.str().find("the game cannot go on without scene \"IngameFirstLevelScene\""), std::string::npos)
        << text.str();
    std::error_code ec;
    fs::remove_all(dir, ec);
}
