/*
 * Builds small physics scenes in code and steps them at a fixed rate. A test derives from
 * ObjectsTest, places its objects with the static builders, calls Frames to let them run and then
 * reads the objects or searches the captured log. The engine, preferences, physics settings and
 * asset directory are shared by the whole process, so SetUp brings them to a known state and
 * TearDown resets or restores them. The builders return plain pointers that the caller does not
 * delete.
 */
#pragma once
// Shared fixture of the bottle and obstacle tests: a clean engine on the real assets
// and physics settings, a ground, a main camera looking along +z at the bottles, and
// builders for small bottles made in code.
#include "data/UserData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "gameplay/objects/TqBottle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace objtest {

constexpr float FRAME = 1.0f / 60.0f;

class ObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::Engine::ResetAll();
        // Read before the directory is replaced, so that TearDown can put the old one back.
        m_oldAssets = eng::Resources::AssetDir();
        eng::Resources::SetAssetDir(std::string(VANTREL_SOURCE_DIR) + "/assets");
        eng::Physics::ResetSettings();
        // A failed assertion here makes gtest skip the test body but still run TearDown, which is
        // why the old asset directory is saved earlier.
        ASSERT_TRUE(eng::Physics::LoadSettings());
        eng::Prefs::DeleteAll();
        UserData::ResetCaches();
        // A fixed seed gives each test the same random sequence on every run.
        eng::Random::InitState(7);
        eng::Screen::SetSize(540, 960);
        // Lines of every level are kept, so tests can look for warnings and plain messages as well
        // as errors. The lambda holds a raw pointer to the fixture and must be removed before the
        // fixture is destroyed.
        eng::Log::SetSink([this](eng::LogLevel, std::string_view line) { m_log.emplace_back(line); });
    }
    void TearDown() override
    {
        // Removed first, so whatever the resets below log no longer lands in m_log.
        eng::Log::SetSink(nullptr);
        eng::Engine::ResetAll();
        eng::Physics::ResetSettings();
        eng::Prefs::DeleteAll();
        UserData::ResetCaches();
        eng::Resources::SetAssetDir(m_oldAssets);
    }

    // Sixty frames make one second of simulated time.
    static void Frames(int n) { eng::Engine::RunFrames(n, FRAME); }

    // A static floor whose top is at y = 0.
    static eng::GameObject* MakeGround()
    {
        eng::GameObject* g = eng::GameObject::Create("Ground");
        // The box is 1 high and centred at -0.5, so it spans y from -1 to 0; objects placed at y =
        // 0 rest on it.
        g->transform().SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
        g->AddComponent<eng::BoxCollider>()->SetSize(glm::vec3(40.0f, 1.0f, 40.0f));
        return g;
    }

    // The main camera, in front of the bottles and looking along +z.
    static eng::Camera* MakeCamera(const glm::vec3& position = glm::vec3(0.0f, 0.6f, -4.0f))
    {
        eng::GameObject* go = eng::GameObject::Create("Camera");
        go->SetTag(eng::Camera::MAIN_CAMERA_TAG);
        go->transform().SetPosition(position);
        auto* cam = go->AddComponent<eng::Camera>();
        cam->SetFieldOfView(60.0f);
        return cam;
    }

    static eng::Rigidbody* AddBody(eng::GameObject* go, float mass, bool kinematic)
    {
        auto* rb = go->AddComponent<eng::Rigidbody>();
        rb->SetMass(mass);
        rb->SetIsKinematic(kinematic);
        return rb;
    }

    // A plain bottle: a 0.8 high body of radius 0.15 standing at x, a cap on top with
    // the aim point at its centre, and the stand marker under a holder, 1 in front.
    template <class T = TqBottle>
    static T* MakeBottle(const std::string& name, float x = 0.0f, float bodyMass = 1.0f)
    {
        // The root stands at ground level, and the body and cap are siblings below it, each with
        // its own rigidbody, so the cap can part from the body.
        eng::GameObject* root = eng::GameObject::Create(name);
        root->transform().SetPosition(glm::vec3(x, 0.0f, 0.0f));
        eng::GameObject* body = eng::GameObject::Create("Body", &root->transform());
        body->SetTag("BottleBody");
        AddBody(body, bodyMass, false);
        auto* col = body->AddComponent<eng::CylinderCollider>();
        col->SetRadius(0.15f);
        col->SetHeight(0.8f);
        // Half of the 0.8 height, which puts the collider between y = 0 and y = 0.8 above the
        // root.
        col->SetCenter(glm::vec3(0.0f, 0.4f, 0.0f));
        eng::MeshDef def;
        def.shape = "cylinder";
        def.radius = 0.15f;
        def.height = 0.8f;
        eng::GameObject* look = eng::GameObject::Create("Look", &body->transform());
        look->transform().SetLocalPosition(glm::vec3(0.0f, 0.4f, 0.0f));
        look->AddComponent<eng::MeshFilter>()->SetShape(def);
        auto* renderer = look->AddComponent<eng::MeshRenderer>();

        eng::GameObject* cap = eng::GameObject::Create("Cap", &root->transform());
        cap->SetTag("BottleCap");
        // The cap starts at the top of the body. Its collider is 0.04 high and centred 0.02 up, so
        // it covers y from 0.8 to 0.84, and the aim point sits at 0.82.
        cap->transform().SetLocalPosition(glm::vec3(0.0f, 0.8f, 0.0f));
        AddBody(cap, 0.25f, false);
        auto* capCol = cap->AddComponent<eng::CylinderCollider>();
        capCol->SetRadius(0.07f);
        capCol->SetHeight(0.04f);
        capCol->SetCenter(glm::vec3(0.0f, 0.02f, 0.0f));
        eng::GameObject* aim = eng::GameObject::Create("AimTarget", &cap->transform());
        aim->transform().SetLocalPosition(glm::vec3(0.0f, 0.02f, 0.0f));

        eng::GameObject* holder = eng::GameObject::Create("PlayerPos", &root->transform());
        eng::GameObject* marker = eng::GameObject::Create("Marker", &holder->transform());
        marker->transform().SetLocalPosition(glm::vec3(0.0f, 0.0f, -1.0f));

        // T needs the members set below, as TqBottle or a class derived from it has. They are
        // assigned only after AddComponent returns, so T cannot rely on them while it is being
        // added.
        T* b = root->AddComponent<T>();
        b->m_bodyRgBody = body->GetComponent<eng::Rigidbody>();
        b->m_capRgBody = cap->GetComponent<eng::Rigidbody>();
        b->m_aimTarget = &aim->transform();
        b->m_playerPosMarker = &marker->transform();
        b->m_renderer = renderer;
        return b;
    }

    // Instantiates an object template from assets/Templates/Objects.
    static eng::GameObject* Spawn(const std::string& name, const glm::vec3& position = glm::vec3(0.0f))
    {
        // A template that does not load gives a null result, which the caller has to check before
        // using the object.
        eng::GameObject* tpl = eng::LoadTemplate("Templates/Objects/" + name);
        if (!tpl)
            return nullptr;
        eng::GameObject* go = eng::Instantiate(*tpl);
        go->transform().SetPosition(position);
        return go;
    }

    bool Logged(const std::string& part) const
    {
        // Matches any part of a line, with case counting, so a test can name just the telling
        // words of a message.
        for (const auto& l : m_log)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> m_log;
    std::string m_oldAssets;
};

} // namespace objtest
