#pragma once
// Shared fixture of the level tests: a clean engine and store, the game's assets, level
// trees built from JSON text as templates, and the error lines logged meanwhile.
#include "data/UserData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace leveltest {

class LevelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::Engine::ResetAll();
        eng::Prefs::DeleteAll();
        UserData::ResetCaches();
        eng::Random::InitState(7);
        eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error)
                m_errors.emplace_back(line);
        });
        m_oldAssets = eng::Resources::AssetDir();
        eng::Resources::SetAssetDir(std::string(VANTREL_SOURCE_DIR) + "/assets");
        eng::Physics::LoadSettings(); // the layer names the object templates use
    }
    void TearDown() override
    {
        eng::UnloadAllTemplates();
        eng::Engine::ResetAll();
        eng::Resources::SetAssetDir(m_oldAssets);
        eng::Log::SetSink(nullptr);
        eng::Prefs::DeleteAll();
        UserData::ResetCaches();
    }

    // A template tree from text (not live: nothing of it runs until instantiated).
    eng::GameObject* Template(const std::string& json, const std::string& file = "Levels/Test.json")
    {
        eng::LoadResult r = eng::ObjectFile::LoadTreeText(json, file, *eng::World::Get().templateScene());
        EXPECT_TRUE(r.ok()) << r.error;
        return r.ok() ? r.roots.front() : nullptr;
    }
    bool Logged(const std::string& part) const
    {
        for (const auto& e : m_errors)
            if (e.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::string Errors() const
    {
        std::string all;
        for (const auto& e : m_errors)
            all += e + "\n";
        return all;
    }

    std::vector<std::string> m_errors;
    std::string m_oldAssets;
};

} // namespace leveltest
