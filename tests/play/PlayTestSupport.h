#pragma once
// Shared fixture of the level play tests: the real game scenes run headless with
// in-memory preferences; levels are built from the object templates and handed to the
// game scene the way a level-loader scene does; a small aim helper taps the aim marker
// onto a chosen point of a target circle.
#include "tests/app/AppTestSupport.h"

#include "data/DailyReward.h"
#include "data/TimeManager.h"
#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "gameplay/aim/TqPlayer.h"
#include "gameplay/aim/TqTargetHandler.h"
#include "gameplay/aim/TqTargetMov.h"
#include "gameplay/level/TqBonusBar.h"
#include "gameplay/level/TqLevelEntity.h"
#include "gameplay/level/TqLevelLoader.h"
#include "gameplay/level/TqLevelManager.h"
#include "gameplay/level/TqLvlPlayerMarker.h"
#include "gameplay/objects/TqBottle.h"
#include "gameplay/objects/TqBottleBehaviourShowOnOut.h"
#include "ui/UIHandler.h"
#include "ui/UIPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace playtest {

constexpr float FRAME = 1.0f / 60.0f;

class LevelPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ResetRunState(true);
        TqLevelManager::ResetRunState();
        DailyReward::ResetRunState();
        TqLevelLoader::m_level = nullptr;
        eng::Settings::Clear();
        ASSERT_TRUE(eng::Settings::LoadDefault());
        ASSERT_TRUE(eng::Physics::LoadSettings()); // the named layers the templates use
        eng::Random::InitState(11);
        eng::Screen::SetSize(540, 960);
        eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error)
                m_errors.emplace_back(line);
            m_log.emplace_back(line);
        });
        m_sceneToken = eng::SceneManager::AddSceneLoaded(
            [this](eng::Scene& scene, eng::LoadSceneMode) { m_loaded.push_back(scene.name()); });
        // A returning player: character chosen, tutorial seen, today's daily gift counted.
        UserData::SetCurrCharacter(0);
        UserData::SetTUTShown();
        UserData::SetLastDay(DailyReward::TodayKey());
        UserData::SetNewVersion();
    }
    void TearDown() override
    {
        eng::SceneManager::RemoveSceneLoaded(m_sceneToken);
        apptest::ResetRunState(true);
        TqLevelManager::ResetRunState();
        DailyReward::ResetRunState();
        TqLevelLoader::m_level = nullptr;
        eng::Settings::Clear();
        eng::Log::SetSink(nullptr);
    }

    // ---- levels ----

    struct Placed {
        std::string templatePath;
        glm::vec3 position{0.0f};
        int groupId = -1;
        int companionOf = -1; // shown in place of that earlier object when it goes out
    };

    // A level of the given objects in play order, kept across the scene change, in the
    // loader's slot: the next game scene takes it over. A level made while another is
    // still played stands elsewhere (origin), so that their objects do not meet.
    TqLevelEntity* MakeLevel(const std::vector<Placed>& objects, const glm::vec3& origin = glm::vec3(0.0f))
    {
        eng::GameObject* root = eng::GameObject::Create("Level99");
        root->transform().SetPosition(origin);
        root->SetActive(false); // the entity collects its objects when it wakes
        TqLevelEntity* level = root->AddComponent<TqLevelEntity>();
        eng::GameObject* floor = eng::GameObject::Create("Floor", &root->transform());
        floor->transform().SetLocalPosition(glm::vec3(0.0f, -0.05f, 0.0f));
        floor->AddComponent<eng::BoxCollider>()->SetSize(glm::vec3(30.0f, 0.1f, 30.0f));
        eng::GameObject* marker = eng::GameObject::Create("PlayerMarker", &root->transform());
        level->m_playerMarker = marker->AddComponent<TqLvlPlayerMarker>();
        level->m_homeView.LocalPos = glm::vec3(0.0f, 1.9f, -3.4f);
        level->m_homeView.LocalAngle = glm::vec3(14.0f, 0.0f, 0.0f);
        level->m_winView = level->m_homeView;
        std::vector<eng::GameObject*> made;
        for (const Placed& p : objects) {
            eng::GameObject* t = eng::LoadTemplate(p.templatePath);
            EXPECT_NE(t, nullptr) << p.templatePath;
            if (!t) {
                made.push_back(nullptr);
                continue;
            }
            eng::GameObject* o = eng::Instantiate(*t, &root->transform());
            o->transform().SetLocalPosition(p.position);
            if (TqBottle* b = o->GetComponent<TqBottle>())
                b->m_groupID = p.groupId;
            if (p.companionOf >= 0 && static_cast<size_t>(p.companionOf) < made.size() && made[static_cast<size_t>(p.companionOf)])
                made[static_cast<size_t>(p.companionOf)]->AddComponent<TqBottleBehaviourShowOnOut>()->m_obj = o;
            made.push_back(o);
        }
        root->SetActive(true);
        eng::DontDestroyOnLoad(root);
        TqLevelLoader::m_level = level;
        return level;
    }

    // Bottles in a row in front of the character, taken one after the other.
    TqLevelEntity* MakeBottleRow(int count, const glm::vec3& origin = glm::vec3(0.0f),
                                 const std::string& templatePath = "Templates/Objects/BottleClassic")
    {
        std::vector<Placed> objects;
        for (int i = 0; i < count; ++i)
            objects.push_back({templatePath, glm::vec3(1.2f * static_cast<float>(i), 0.0f, 0.9f)});
        return MakeLevel(objects, origin);
    }

    // Loads the game scene and runs frames until its level manager has woken.
    TqLevelManager* StartGameScene(const std::string& scene = "IngameScene")
    {
        eng::SceneManager::LoadScene(scene);
        for (int i = 0; i < 5 && !Manager(); ++i)
            Frame();
        return Manager();
    }

    static TqLevelManager* Manager() { return TqLevelManager::I.Get(); }
    static TqTargetMov* Aim() { return Manager() ? Manager()->m_targetMov.Get() : nullptr; }

    void Frame()
    {
        eng::Engine::Frame(FRAME);
        if (m_onFrame)
            m_onFrame();
    }
    // Runs frames until done() holds; false when it did not within maxFrames.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 1200)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }

    // Starts play from the home view with a tap in the middle of the screen.
    bool TapToPlay()
    {
        return RunUntil([&] {
            TqLevelManager* lm = Manager();
            if (lm && lm->IsStarted())
                return true;
            if (lm && lm->m_timer > 0.3f)
                eng::Input::QueueTap(glm::vec2(270.0f, 300.0f));
            return false;
        });
    }

    // ---- pages ----

    // The page manager with the given page templates as its pages, the way the boot
    // creates it from its template (the lead's template lists the shipped pages).
    UIHandler* MakePages(const std::vector<std::string>& pageTemplates)
    {
        eng::GameObject* manager = eng::LoadTemplate("UIs/UIHandler");
        EXPECT_NE(manager, nullptr);
        if (!manager)
            return nullptr;
        UIHandler* pages = eng::Instantiate(*manager)->GetComponent<UIHandler>();
        for (const std::string& path : pageTemplates) {
            eng::GameObject* t = eng::LoadTemplate(path);
            EXPECT_NE(t, nullptr) << path;
            if (!t)
                continue;
            UIPage* page = eng::Instantiate(*t, &pages->transform())->GetComponent<UIPage>();
            EXPECT_NE(page, nullptr) << path;
            if (!page)
                continue;
            page->SetIndex(static_cast<int>(pages->m_menus.size()));
            pages->m_menus.emplace_back(page);
        }
        return pages;
    }

    // A player's press on the page's button of that name: down on its centre, up three
    // frames later. False when no such button is shown.
    bool PressButton(const UIPage& page, const std::string& name)
    {
        for (const auto& ref : page.m_buttons) {
            const eng::Button* b = ref.Get();
            const auto* rect = b ? dynamic_cast<const eng::RectTransform*>(&b->transform()) : nullptr;
            if (!rect || !b->isActiveAndEnabled() || b->gameObject().name() != name)
                continue;
            const auto corners = rect->GetWorldCorners();
            const glm::vec2 centre = 0.5f * (glm::vec2(corners[0]) + glm::vec2(corners[2]));
            eng::Input::QueuePointer({eng::PointerPhase::Down, centre, 1});
            for (int i = 0; i < 3; ++i)
                Frame();
            eng::Input::QueuePointer({eng::PointerPhase::Up, centre, 0});
            Frame();
            return true;
        }
        return false;
    }

    // ---- aiming ----

    // Where the marker will stand in the next frame's aim step (the tap is seen there).
    static glm::vec2 NextMarkerPosition(const TqTargetMov& aim)
    {
        const float cx = (aim.m_centerX.x + aim.m_centerX.y) * 0.5f + aim.m_offset.x;
        const float cy = (aim.m_centerY.x + aim.m_centerY.y) * 0.5f + aim.m_offset.y;
        const float width = std::fabs(aim.m_centerX.x - aim.m_centerX.y);
        const float height = std::fabs(aim.m_centerY.x - aim.m_centerY.y);
        const float wave = std::sin(eng::PI * aim.m_timer) * 0.5f;
        return {cx + width * aim.m_dir.x * wave, cy + height * aim.m_dir.y * wave};
    }

    static TqTargetHandler* FirstCircleInUse(const TqTargetMov& aim)
    {
        for (const auto& t : aim.m_targetsHandler)
            if (t && t->IsInUse())
                return t.Get();
        return nullptr;
    }

    // Stops the sweeps so that the marker lands within `tolerance` pixels of the circle's
    // centre plus `offset` (screen pixels): X first, then Y. False when the aim did not
    // get there in time.
    bool AimAt(glm::vec2 offset, float tolerance, int maxFrames = 1200)
    {
        int stage = 0; // 0 waiting for the X sweep, 1 X tapped, 2 Y sweep, 3 Y tapped
        return RunUntil(
            [&] {
                TqLevelManager* lm = Manager();
                TqTargetMov* aim = Aim();
                if (!lm || !aim || lm->IsFinished())
                    return stage == 3;
                TqTargetHandler* circle = FirstCircleInUse(*aim);
                if (stage == 3) {
                    if (!aim->IsSweepingY())
                        return true; // the Y stop was taken
                    stage = 2;       // the tap went unseen: aim again
                }
                if (!circle || !lm->IsReadyToKick() || !aim->IsMarkerShown())
                    return false;
                const glm::vec3 c = circle->transform().position();
                const glm::vec2 next = NextMarkerPosition(*aim);
                // Tap on the frame that lands nearest: within half a frame's travel.
                const glm::vec3 now = aim->m_target ? aim->m_target->position() : glm::vec3(next, 0.0f);
                const float reach = std::max(tolerance, 0.51f * glm::length(next - glm::vec2(now)));
                if (stage == 0 && aim->IsSweepingX() && aim->m_skipCount == 0) {
                    if (std::fabs(next.x - (c.x + offset.x)) <= reach) {
                        eng::Input::QueueTap(glm::vec2(270.0f, 100.0f));
                        stage = 1;
                    }
                } else if (stage == 1) {
                    stage = aim->IsSweepingY() ? 2 : 0;
                } else if (stage == 2 && aim->IsSweepingY() && aim->m_skipCount == 0) {
                    if (std::fabs(next.y - (c.y + offset.y)) <= reach) {
                        eng::Input::QueueTap(glm::vec2(270.0f, 100.0f));
                        stage = 3;
                    }
                }
                return false;
            },
            maxFrames);
    }

    // A player looks before tapping: waits until the character faces the objects in
    // front of it (it turns slowly while the aim runs).
    bool WaitFacing(float degrees = 3.0f)
    {
        return RunUntil(
            [&] {
                TqLevelManager* lm = Manager();
                TqTargetMov* aim = Aim();
                if (!lm || !aim || !lm->m_playerHolder || !lm->IsReadyToKick() || lm->m_needSPawnBottle)
                    return false;
                const glm::vec3 p = aim->GetCenterTargetWorldPos();
                glm::vec3 d = lm->m_playerHolder->position() - p;
                d.y = 0.0f;
                if (glm::dot(d, d) < 1e-8f)
                    return true;
                return eng::Angle(lm->m_playerHolder->rotation(), eng::LookRotation(d)) < degrees;
            },
            300);
    }

    // A perfect stop: on the circle's centre.
    bool AimPerfect() { return WaitFacing() && AimAt(glm::vec2(0.0f), 2.0f); }
    // A hit that is not perfect: half way between the perfect and the outer ring.
    bool AimNormal()
    {
        TqTargetHandler* c = WaitFacing() && Aim() ? FirstCircleInUse(*Aim()) : nullptr;
        if (!c)
            return false;
        const float r = 0.5f * (c->GetPerfectDistance() + c->GetDistance());
        return AimAt(glm::vec2(r, 0.0f), 1.0f);
    }
    // A bad kick: below the circle, on the bottle's body.
    bool AimBadKick()
    {
        TqTargetHandler* c = WaitFacing() && Aim() ? FirstCircleInUse(*Aim()) : nullptr;
        return c && AimAt(glm::vec2(0.0f, -(c->GetDistance() + 30.0f)), 1.0f);
    }
    // A clean miss: beside and above the cap, near the ends of the sweeps, over nothing.
    bool AimMiss()
    {
        TqTargetMov* aim = WaitFacing() ? Aim() : nullptr;
        TqTargetHandler* c = aim ? FirstCircleInUse(*aim) : nullptr;
        if (!c)
            return false;
        // The sweeps reach past the circle by a margin that grows with the level; near
        // their ends the marker is beside the bottle and above its cap.
        const float x = 0.45f * std::fabs(aim->m_centerX.y - aim->m_centerX.x);
        const float y = 0.45f * std::fabs(aim->m_centerY.y - aim->m_centerY.x);
        return AimAt(glm::vec2(x, y), 1.0f);
    }

    // Runs until the game scene has been loaded again `times` more times.
    bool WaitForReload(int times = 1, int maxFrames = 1200)
    {
        const auto count = [&] { return std::count(m_loaded.begin(), m_loaded.end(), std::string("IngameScene")); };
        const auto target = count() + times;
        return RunUntil([&] { return count() >= target; }, maxFrames);
    }

    // Runs until the current object has been hit (the count of cleared objects grows) or
    // the level ends.
    bool WaitForHit(int countBefore, int maxFrames = 240)
    {
        return RunUntil(
            [&] {
                TqLevelManager* lm = Manager();
                return !lm || lm->m_bottleCount > countBefore || lm->IsFinished();
            },
            maxFrames);
    }

    std::string Errors() const
    {
        std::string all;
        for (const auto& e : m_errors)
            all += e + "\n";
        return all;
    }
    bool Loaded(const std::string& scene) const
    {
        return std::find(m_loaded.begin(), m_loaded.end(), scene) != m_loaded.end();
    }

    std::vector<std::string> m_log;
    std::vector<std::string> m_errors;
    std::vector<std::string> m_loaded;
    std::function<void()> m_onFrame;
    int m_sceneToken = 0;
};

} // namespace playtest
