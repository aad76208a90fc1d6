#pragma once
// Shared fixture of the aim tests: a clean engine on a 540x960 screen (canvas scale 0.5),
// a perspective main camera, the shipped aim canvas, a level entity with bottles, and a
// level manager that is never activated, so the test steps the aim itself and reads what
// the aim did.
#include "app/PzHaptics.h"
#include "gameplay/aim/TqTargetHandler.h"
#include "gameplay/aim/TqTargetMov.h"
#include "gameplay/level/TqBonusBar.h"
#include "gameplay/level/TqLevelEntity.h"
#include "gameplay/level/TqLevelManager.h"
#include "gameplay/objects/TqBottle.h"
#include "gameplay/objects/TqDependBottles.h"

#include "data/UserData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshBuilders.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace aimtest {

// Steps the aim once per frame, as the level manager does during play.
class AimDriver : public eng::Behaviour {
public:
    eng::Ref<TqTargetMov> m_aim;
    void Update() override
    {
        if (TqTargetMov* aim = m_aim.Get())
            aim->OnUpdate();
    }
};

class AimTest : public ::testing::Test {
protected:
    static constexpr float DT = 1.0f / 60.0f;
    static constexpr const char* TEMPLATE = "Templates/UI/AimCanvas";

    void SetUp() override
    {
        eng::Engine::ResetAll();
        eng::Screen::SetSize(540, 960);
        m_haptics.clear();
        m_errors.clear();
        m_aim = nullptr;
        eng::Prefs::DeleteAll();
        UserData::ResetCaches();
        eng::Random::InitState(7);
        eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error)
                m_errors.emplace_back(line);
        });
        m_oldAssets = eng::Resources::AssetDir();
        eng::Resources::SetAssetDir(std::string(VANTREL_SOURCE_DIR) + "/assets");
        Pz::PzHaptics::Install([this](Pz::PzHaptics::Pattern p) { m_haptics.push_back(p); }, nullptr);
        UserData::SetTUTShown();
        UserData::SetCurrLevel(4);

        eng::GameObject* cam = eng::GameObject::Create("Main Camera");
        cam->SetTag(eng::Camera::MAIN_CAMERA_TAG);
        cam->AddComponent<eng::Camera>();
        cam->transform().SetPosition(glm::vec3(0.0f, 1.0f, -10.0f));

        eng::GameObject* levelObj = eng::GameObject::Create("Level");
        m_level = levelObj->AddComponent<TqLevelEntity>();
        m_level->m_bottles.clear();

        eng::GameObject* lmObj = eng::GameObject::Create("LevelManager");
        lmObj->SetActive(false);
        m_lm = lmObj->AddComponent<TqLevelManager>();
        TqLevelManager::I = m_lm;
        m_lm->m_isReadyToKick = true;
        m_lm->m_currLevel = m_level;
        eng::GameObject* barObj = eng::GameObject::Create("BonusBar", &lmObj->transform());
        m_bar = barObj->AddComponent<TqBonusBar>();
        m_lm->m_bonusBar = m_bar;
    }

    void TearDown() override
    {
        TqLevelManager::I = nullptr;
        eng::UnloadAllTemplates();
        eng::Engine::ResetAll();
        eng::Resources::SetAssetDir(m_oldAssets);
        eng::Log::SetSink(nullptr);
        Pz::PzHaptics::Install(nullptr, nullptr);
        eng::Prefs::DeleteAll();
        UserData::ResetCaches();
    }

    // The shipped aim canvas, created after the user data of the test is in place.
    void BuildAim()
    {
        eng::GameObject* tpl = eng::LoadTemplate(TEMPLATE);
        ASSERT_NE(tpl, nullptr) << Errors();
        eng::GameObject* canvas = eng::Instantiate(*tpl);
        ASSERT_NE(canvas, nullptr);
        m_aim = canvas->GetComponent<TqTargetMov>();
        ASSERT_NE(m_aim, nullptr);
        m_lm->m_targetMov = m_aim;
        auto* driver = eng::GameObject::Create("AimDriver")->AddComponent<AimDriver>();
        driver->m_aim = m_aim;
        Frame(); // canvas laid out against the screen
    }

    // A bottle standing at (x, 0, z): a 0.3 x 2 x 0.3 body, aim point on top (y 2.1).
    TqBottle* AddBottle(float x, const std::string& name = "Bottle", float z = 0.0f, float aimHeight = 2.1f)
    {
        eng::GameObject* root = eng::GameObject::Create(name, &m_level->transform());
        root->transform().SetPosition(glm::vec3(x, 0.0f, z));
        eng::GameObject* body = eng::GameObject::Create("Body", &root->transform());
        body->transform().SetLocalPosition(glm::vec3(0.0f, 1.0f, 0.0f));
        body->AddComponent<eng::MeshFilter>()->SetSharedMesh(eng::BuildBox(glm::vec3(0.3f, 2.0f, 0.3f)));
        auto* renderer = body->AddComponent<eng::MeshRenderer>();
        eng::GameObject* aimPoint = eng::GameObject::Create("Aim", &root->transform());
        aimPoint->transform().SetLocalPosition(glm::vec3(0.0f, aimHeight, 0.0f));
        auto* bottle = root->AddComponent<TqBottle>();
        bottle->m_aimTarget = &aimPoint->transform();
        bottle->m_renderer = renderer;
        m_level->m_bottles.emplace_back(bottle);
        return bottle;
    }

    // `dependent` stands on `locked`: while it stands, `locked` may not be kicked.
    static void Depend(TqBottle* dependent, TqBottle* locked)
    {
        auto* record = dependent->gameObject().AddComponent<TqDependBottles>();
        record->m_list.emplace_back(locked);
        dependent->m_dependBottles = record;
    }

    // The level manager's road to an aim: the bottles become current (OnReady, which
    // hides locked circles), the character arrives (SetTargetsActive), and 0.25 s later
    // the manager's MoveTarget starts the sweep.
    void BeginAim(std::initializer_list<TqBottle*> bottles)
    {
        for (TqBottle* b : bottles)
            m_lm->OnReady(b);
        m_aim->SetTargetsActive();
        for (int i = 0; i < 60 && !m_aim->IsMarkerShown(); ++i)
            Frame();
        ASSERT_TRUE(m_aim->IsMarkerShown());
    }
    // Circles take about 1/3 s to shrink to their size; radii are read after that.
    static void WaitForCircles() { Frames(25); }

    TqTargetHandler* CircleOf(const TqBottle* b) const
    {
        for (const auto& ref : m_aim->m_targetsHandler)
            if (ref && ref->Bottle() == b)
                return ref.Get();
        return nullptr;
    }

    static void Frame() { eng::Engine::Frame(DT); }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    static void Tap()
    {
        eng::Input::QueueTap(glm::vec2(270.0f, 200.0f));
        Frame();
    }

    float CenterX() const { return (m_aim->m_centerX.x + m_aim->m_centerX.y) * 0.5f + m_aim->m_offset.x; }
    float CenterY() const { return (m_aim->m_centerY.x + m_aim->m_centerY.y) * 0.5f + m_aim->m_offset.y; }
    float Width() const { return std::fabs(m_aim->m_centerX.x - m_aim->m_centerX.y); }
    float Height() const { return std::fabs(m_aim->m_centerY.x - m_aim->m_centerY.y); }

    // Puts the running sweep at the phase where the marker reaches v on its axis in the
    // next frame.
    void AimAt(float v)
    {
        if (m_aim->IsSweepingX())
            m_aim->m_timer = TqTargetMov::GetTimerForTarget(v - CenterX(), Width());
        else
            m_aim->m_timer = TqTargetMov::GetTimerForTarget(v - CenterY(), Height());
    }
    // Both stops, the first at x and the second at y.
    void StopAt(const glm::vec2& p)
    {
        AimAt(p.x);
        Tap();
        AimAt(p.y);
        Tap();
    }
    glm::vec3 Marker() const { return m_aim->m_target->position(); }
    glm::vec4 MarkerColour() const { return m_aim->m_targetImage->color(); }
    static glm::vec2 Screen(const TqTargetHandler* h) { return glm::vec2(h->transform().position()); }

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

    TqTargetMov* m_aim = nullptr;
    TqLevelManager* m_lm = nullptr;
    TqLevelEntity* m_level = nullptr;
    TqBonusBar* m_bar = nullptr;
    std::vector<Pz::PzHaptics::Pattern> m_haptics; // the patterns the aim asked for
    std::vector<std::string> m_errors;
    std::string m_oldAssets;
};

} // namespace aimtest
