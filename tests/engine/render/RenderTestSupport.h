/*
 * Engine, libraries, asset folder and log sink are process-wide, so SetUp brings them to a known
 * state and TearDown clears or restores them. Tests write the assets they need with WriteAsset
 * before loading them, or call UseShippedAssets to read the real ones. The Make helpers return
 * plain pointers to live objects, which a test may leave for Engine::ResetAll to clear.
 */
#pragma once
// Shared fixture of the render tests: a clean engine and libraries, a 540x960 screen, a
// temporary asset folder (or the shipped one) and the error lines logged meanwhile.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rendertest {

// Compares the distance between the points, not each component. A NaN makes the comparison false
// and so counts as a failure.
inline ::testing::AssertionResult Near(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-4f)
{
    if (glm::length(a - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::Engine::ResetAll();
        eng::Screen::SetSize(540, 960);
        eng::MaterialLibrary::Clear();
        eng::MeshLibrary::Clear();
        // Must be read before SetAssetDir replaces it, since TearDown restores this value.
        m_shippedAssets = eng::Resources::AssetDir();
        // The test's name keeps the folders of different tests apart.
        m_assets = std::filesystem::temp_directory_path() /
                   ("vantrel-render-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_assets);
        eng::Resources::SetAssetDir(m_assets.string());
        eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error)
                m_errors.emplace_back(line);
        });
    }
    void TearDown() override
    {
        eng::Engine::ResetAll();
        eng::MaterialLibrary::Clear();
        eng::MeshLibrary::Clear();
        // The sink captures this, so it has to go before the fixture does. Errors logged by the
        // resets above still reach m_errors.
        eng::Log::SetSink(nullptr);
        // The engine is pointed back at the shipped assets before the temporary folder is deleted.
        eng::Resources::SetAssetDir(m_shippedAssets);
        std::filesystem::remove_all(m_assets);
    }
    // WriteAsset still writes to the temporary folder after this, so files written there are not
    // found among the shipped ones.
    void UseShippedAssets() { eng::Resources::SetAssetDir(m_shippedAssets); }
    // Missing parent folders are created first, because ofstream does not make them:
    // "Templates/Rig.json" needs Templates. The temporary stream closes at the end of its
    // statement, so the file is complete when this returns.
    void WriteAsset(const std::string& relative, const std::string& text)
    {
        const auto path = m_assets / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    // A live camera object at pos with Euler angles (degrees).
    static eng::Camera* MakeCamera(const glm::vec3& pos = {}, const glm::vec3& euler = {}, const char* tag = "MainCamera")
    {
        eng::GameObject* go = eng::GameObject::Create("Camera");
        go->SetTag(tag);
        go->transform().SetPosition(pos);
        go->transform().SetEulerAngles(euler);
        return go->AddComponent<eng::Camera>();
    }
    // A live object drawing a shape with the given material names.
    static eng::MeshRenderer* MakeShape(const std::string& name, const std::string& shape, const glm::vec3& pos,
                                        std::vector<eng::MaterialPtr> materials = {})
    {
        eng::GameObject* go = eng::GameObject::Create(name);
        go->transform().SetPosition(pos);
        // Only the shape's name is set; the other fields of the definition keep their defaults.
        eng::MeshDef def;
        def.shape = shape;
        go->AddComponent<eng::MeshFilter>()->SetShape(def);
        auto* r = go->AddComponent<eng::MeshRenderer>();
        r->SetSharedMaterials(std::move(materials));
        return r;
    }

    std::filesystem::path m_assets;
    std::string m_shippedAssets;
    // Holds error lines only, so warnings do not affect a test that counts them.
    std::vector<std::string> m_errors;
};

} // namespace rendertest
