/*
 * Gives each physics test an empty engine, loaded settings and empty logs, and puts the previous
 * asset directory back afterwards. A test builds its scene with the static helpers, advances it
 * with Steps, and reads what happened. ContactRecorder components write into two process-wide
 * logs, one of text lines and one of full collision records. Take empties only the text log, so
 * collision records pile up until the next SetUp.
 */
#pragma once
// Shared fixture of the physics tests: a clean engine with the game's physics settings,
// fixed steps of 0.02 s, and helpers to build bodies and to record contact callbacks.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace phystest {

constexpr float DT = 0.02f;

// One line per callback: "<receiver object>.<hook>(<other collider's object>)".
inline std::vector<std::string>& Events()
{
    // Being a local static of an inline function, this is one vector shared by every test file in
    // the program, so SetUp has to clear it.
    static std::vector<std::string> events;
    return events;
}

inline std::vector<eng::Collision>& Collisions()
{
    static std::vector<eng::Collision> collisions;
    return collisions;
}

class ContactRecorder : public eng::Behaviour {
public:
    void OnTriggerEnter(eng::Collider& other) override
    {
        Events().push_back(gameObject().name() + ".OnTriggerEnter(" + other.gameObject().name() + ")");
    }
    void OnCollisionEnter(const eng::Collision& c) override
    {
        Events().push_back(gameObject().name() + ".OnCollisionEnter(" + c.collider->gameObject().name() + ")");
        Collisions().push_back(c);
    }
};

class PhysicsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        eng::Engine::ResetAll();
        // Saved before it is overwritten, so that TearDown can restore it.
        m_oldAssets = eng::Resources::AssetDir();
        eng::Resources::SetAssetDir(std::string(VANTREL_SOURCE_DIR) + "/assets");
        eng::Physics::ResetSettings();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with settings
        // that did not load.
        ASSERT_TRUE(eng::Physics::LoadSettings());
        Events().clear();
        Collisions().clear();
    }
    void TearDown() override
    {
        eng::Engine::ResetAll();
        eng::Physics::ResetSettings();
        eng::Resources::SetAssetDir(m_oldAssets);
    }

    // Frames of exactly one fixed step each.
    static void Steps(int n) { eng::Engine::RunFrames(n, DT); }

    static eng::GameObject* Make(const std::string& name, const glm::vec3& position, eng::Transform* parent = nullptr)
    {
        eng::GameObject* go = eng::GameObject::Create(name, parent);
        // The position is a world position even under a parent: a child made at y = 1.5 below a
        // parent at y = 2 stands at 1.5, not 3.5.
        go->transform().SetPosition(position);
        return go;
    }
    template <class C> static C* WithCollider(eng::GameObject* go) { return go->AddComponent<C>(); }
    static eng::Rigidbody* Body(eng::GameObject* go, float mass = 1.0f, bool kinematic = false)
    {
        auto* rb = go->AddComponent<eng::Rigidbody>();
        rb->SetMass(mass);
        rb->SetIsKinematic(kinematic);
        return rb;
    }
    // A wide static floor whose top face is at y = 0.
    static eng::GameObject* Ground()
    {
        eng::GameObject* g = Make("Ground", glm::vec3(0, -0.5f, 0));
        g->AddComponent<eng::BoxCollider>()->SetSize(glm::vec3(40, 1, 40));
        return g;
    }
    static std::vector<std::string> Take()
    {
        // Swapping with an empty vector hands over the lines and clears the log in one go, so the
        // next Take sees only newer events.
        std::vector<std::string> out;
        out.swap(Events());
        return out;
    }

    std::string m_oldAssets;
};

} // namespace phystest
