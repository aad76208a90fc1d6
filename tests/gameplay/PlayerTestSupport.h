#pragma once
// Shared fixture of the player character tests: a clean engine on the real assets and
// physics settings, a character instantiated from its shipped template at the origin
// (facing -z), caps and bottles built in code the way the object templates build them,
// and a contact sink that records what the striking colliders report.
#include "gameplay/aim/TqPlayer.h"
#include "gameplay/aim/TqPlayerCollision.h"
#include "gameplay/objects/TqBottle.h"

#include "data/UserData.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace playertest {

constexpr float FRAME = 1.0f / 60.0f;

// The numbers the character's content is built on (assets/Characters/README.md).
constexpr float FOOT_LOW = 0.35f;
constexpr float FOOT_HIGH = 1.50f;
constexpr float HAND_LOW = 0.60f;
constexpr float HAND_HIGH = 1.50f;
constexpr float KICK_STEP = (FOOT_HIGH - FOOT_LOW) / TqPlayer::KICK_COUNT;
constexpr float PUNCH_STEP = (HAND_HIGH - HAND_LOW) / TqPlayer::PUNCH_COUNT;

struct Contacts {
    std::vector<eng::GameObject*> caps;
    std::vector<eng::Rigidbody*> bodies;
    std::vector<glm::vec3> points;
};

// A kick target as the object templates build it: a body on layer "Bottle" with a neck,
// a cap body on top, and the cap's "PlayerTarget" trigger around the aim point.
struct Target {
    eng::GameObject* root = nullptr;
    eng::Rigidbody* body = nullptr;
    eng::Rigidbody* cap = nullptr;
    eng::GameObject* trigger = nullptr;
    TqBottle* bottle = nullptr;
};

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::Engine::ResetAll();
        m_oldAssets = eng::Resources::AssetDir();
        eng::Resources::SetAssetDir(std::string(VANTREL_SOURCE_DIR) + "/assets");
        eng::Physics::ResetSettings();
        ASSERT_TRUE(eng::Physics::LoadSettings());
        eng::Prefs::DeleteAll();
        UserData::ResetCaches();
        eng::Random::InitState(5);
        eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level != eng::LogLevel::Info)
                m_log.emplace_back(line);
        });
        TqPlayerCollision::SetContactSink({
            [this](eng::GameObject& cap) { m_contacts.caps.push_back(&cap); },
            [this](eng::Rigidbody& body, const glm::vec3& p) {
                m_contacts.bodies.push_back(&body);
                m_contacts.points.push_back(p);
            },
        });
    }
    void TearDown() override
    {
        TqPlayerCollision::ResetContactSink();
        eng::Log::SetSink(nullptr);
        eng::Engine::ResetAll();
        eng::Physics::ResetSettings();
        eng::Prefs::DeleteAll();
        UserData::ResetCaches();
        eng::Resources::SetAssetDir(m_oldAssets);
    }

    void Frames(int n) const { eng::Engine::RunFrames(n, m_frameTime); }

    // A live copy of a shipped character template, standing at the origin.
    TqPlayer* SpawnPlayer(const std::string& model = "Male")
    {
        eng::GameObject* tpl = eng::LoadTemplate("Characters/" + model);
        if (!tpl) {
            for (const std::string& line : m_log)
                ADD_FAILURE() << line;
            return nullptr;
        }
        eng::GameObject* go = eng::Instantiate(*tpl);
        return go ? go->GetComponent<TqPlayer>() : nullptr;
    }

    // A target whose aim point stands at height capY, distance in front of the origin
    // (along -z). The body is kinematic, as the aim leaves it after accepting a hit,
    // unless dynamicBody (a kick the aim did not accept).
    static Target MakeTarget(float capY, float distance, float triggerRadius = 0.0891f, bool dynamicBody = false)
    {
        Target t;
        const int layer = eng::Layers::NameToLayer("Bottle");
        const float capBase = capY - 0.017f;
        t.root = eng::GameObject::Create("Bottle");
        t.root->transform().SetPosition(glm::vec3(0.0f, 0.0f, -distance));
        t.root->SetLayer(layer);
        t.bottle = t.root->AddComponent<TqBottle>();

        eng::GameObject* body = eng::GameObject::Create("Body", &t.root->transform());
        body->SetTag("BottleBody");
        body->SetLayer(layer);
        t.body = body->AddComponent<eng::Rigidbody>();
        t.body->SetIsKinematic(!dynamicBody);
        t.body->SetUseGravity(false);
        auto* col = body->AddComponent<eng::CylinderCollider>();
        const float shoulder = capBase * 0.6f;
        col->SetRadius(0.16f);
        col->SetHeight(shoulder);
        col->SetCenter(glm::vec3(0.0f, shoulder * 0.5f, 0.0f));
        eng::GameObject* neck = eng::GameObject::Create("Neck", &body->transform());
        neck->SetLayer(layer);
        auto* neckCol = neck->AddComponent<eng::CylinderCollider>();
        neckCol->SetRadius(0.066f);
        neckCol->SetHeight(capBase - shoulder);
        neckCol->SetCenter(glm::vec3(0.0f, shoulder + (capBase - shoulder) * 0.5f, 0.0f));

        eng::GameObject* cap = eng::GameObject::Create("Cap", &t.root->transform());
        cap->SetTag("BottleCap");
        cap->SetLayer(layer);
        cap->transform().SetLocalPosition(glm::vec3(0.0f, capBase, 0.0f));
        t.cap = cap->AddComponent<eng::Rigidbody>();
        t.cap->SetMass(0.25f);
        t.cap->SetUseGravity(false);
        auto* capCol = cap->AddComponent<eng::CylinderCollider>();
        capCol->SetRadius(0.066f);
        capCol->SetHeight(0.034f);
        capCol->SetCenter(glm::vec3(0.0f, 0.017f, 0.0f));
        t.trigger = eng::GameObject::Create("Target", &cap->transform());
        t.trigger->SetTag("PlayerTarget");
        t.trigger->SetLayer(layer);
        t.trigger->transform().SetLocalPosition(glm::vec3(0.0f, 0.017f, 0.0f));
        auto* trig = t.trigger->AddComponent<eng::SphereCollider>();
        trig->SetRadius(triggerRadius);
        trig->SetIsTrigger(true);
        return t;
    }

    // Plays until the character is back in IDLE (at most seconds), counting frames.
    int PlayUntilIdle(TqPlayer& p, float seconds = 3.0f) const
    {
        const int most = static_cast<int>(seconds / m_frameTime);
        for (int i = 0; i < most; ++i) {
            Frames(1);
            if (p.m_animator->GetCurrentAnimatorStateInfo(0).IsName("IDLE") && !p.m_animator->IsInTransition(0))
                return i + 1;
        }
        return -1;
    }

    static std::string State(const TqPlayer& p) { return p.m_animator->GetCurrentAnimatorStateInfo(0).name; }

    float m_frameTime = FRAME;
    std::string m_oldAssets;
    std::vector<std::string> m_log;
    Contacts m_contacts;
};

} // namespace playertest
