/*
 * Gives the animation tests a rig to move and two ways to supply clips: Slide builds them in
 * memory, and WriteAsset puts files below the asset folder that SetUp redirects. SetUp resets the
 * engine before it creates the rig, so a derived fixture must call it before touching any part.
 * TearDown undoes the global changes, among them the log sink and the asset folder.
 */
#pragma once
// Shared fixture of the animation tests: a clean engine and clip caches, a temporary
// asset folder, captured log lines, and a small rig ("Char" with Hips, Hips/LegL,
// Hips/LegL/FootL) built fresh for every test.
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace animtest {

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::Engine::ResetAll();
        eng::AnimationClip::ClearCache();
        eng::AnimatorController::ClearCache();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name keep tests out of each other's folders. Removing the folder first
        // clears what an aborted run left behind.
        m_assets = std::filesystem::temp_directory_path() /
                   (std::string("vantrel-anim-") + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(m_assets);
        std::filesystem::create_directories(m_assets / "anims" / "controllers");
        m_oldAssets = eng::Resources::AssetDir();
        eng::Resources::SetAssetDir(m_assets.string());
        // Every level other than Error lands in m_warnings, so a test that counts warnings counts
        // those lines too.
        eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            (level == eng::LogLevel::Error ? m_errors : m_warnings).emplace_back(line);
        });
        m_root = eng::GameObject::Create("Char");
        m_hips = eng::GameObject::Create("Hips", &m_root->transform());
        m_leg = eng::GameObject::Create("LegL", &m_hips->transform());
        m_foot = eng::GameObject::Create("FootL", &m_leg->transform());
    }
    void TearDown() override
    {
        // The sink captures this fixture and must not outlive it.
        eng::Log::SetSink(nullptr);
        eng::Engine::ResetAll();
        eng::AnimationClip::ClearCache();
        eng::AnimatorController::ClearCache();
        eng::Resources::SetAssetDir(m_oldAssets);
        std::filesystem::remove_all(m_assets);
    }
    void WriteAsset(const std::string& relative, const std::string& text)
    {
        const auto path = m_assets / relative;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and can be loaded by the next one.
        std::ofstream(path) << text;
    }

    // A clip moving one part linearly between two positions over length seconds.
    static eng::ClipPtr Slide(const std::string& name, const std::string& path, glm::vec3 from, glm::vec3 to,
                              float length, bool loop)
    {
        auto clip = std::make_shared<eng::AnimationClip>();
        clip->m_name = name;
        clip->m_loop = loop;
        clip->AddPositionKey(path, 0.0f, from).AddPositionKey(path, length, to);
        clip->Finish();
        return clip;
    }

    glm::vec3 Hips() const { return m_hips->transform().localPosition(); }

    std::filesystem::path m_assets;
    std::string m_oldAssets;
    std::vector<std::string> m_errors;
    std::vector<std::string> m_warnings;
    // Nothing resets these pointers when a test destroys a part, so such a pointer must not be
    // used afterwards.
    eng::GameObject* m_root = nullptr;
    eng::GameObject* m_hips = nullptr;
    eng::GameObject* m_leg = nullptr;
    eng::GameObject* m_foot = nullptr;
};

inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace animtest
