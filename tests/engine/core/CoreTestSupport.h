/*
 * Gives each test a freshly reset engine and a way to assert on the order of lifecycle hooks.
 * Recorder appends to the single list behind Calls, and tests drain it with Take between steps, so
 * an expectation covers only what happened since the previous one. EngineTest points Resources at
 * a folder of its own, which WriteAsset fills, and puts the old folder back afterwards.
 */
#pragma once
// Shared fixture of the engine core tests: a clean engine, a temporary asset folder,
// and a component that records every hook it receives.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace coretest {

// An inline function shares its static across translation units, so the recorder and each test
// source see the same list.
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Records "<object>.<hook>" for every lifecycle call.
class Recorder : public eng::Behaviour {
public:
    int m_value = 0;
    eng::Ref<eng::GameObject> m_target;
    eng::Ref<Recorder> m_peer;
    std::vector<int> m_list;
    void Reflect(eng::Fields& f) override
    {
        // These strings are the keys that the JSON object files use to set the fields.
        f.Field("m_value", m_value);
        f.Field("m_target", m_target);
        f.Field("m_peer", m_peer);
        f.Field("m_list", m_list);
    }
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnOverlay() override { Log("OnOverlay"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    // Reads the object's name at the time of the call, so a clone logs under its own name, as in
    // \"Bottle(Clone).Awake\".
    void Log(const char* hook) { Calls().push_back(gameObject().name() + "." + hook); }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::Engine::ResetAll();
        // Comes after the reset, so that hooks run by tearing down old objects do not show up in
        // the new test.
        Calls().clear();
        m_assets = std::filesystem::temp_directory_path() /
                   ("vantrel-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_assets / "scenes");
        m_oldAssets = eng::Resources::AssetDir();
        eng::Resources::SetAssetDir(m_assets.string());
    }
    void TearDown() override
    {
        // Objects go first, while the temporary folder still exists and is still the asset folder.
        eng::Engine::ResetAll();
        eng::Resources::SetAssetDir(m_oldAssets);
        std::filesystem::remove_all(m_assets);
    }
    void WriteAsset(const std::string& relative, const std::string& text)
    {
        const auto path = m_assets / relative;
        // SetUp creates only the scenes folder; others, such as Templates, appear when first
        // written to.
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk when the
        // caller goes on to load it.
        std::ofstream(path) << text;
    }
    // Calls recorded since the last Take, then cleared.
    static std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(Calls());
        return out;
    }

    std::filesystem::path m_assets;
    std::string m_oldAssets;
};

} // namespace coretest
