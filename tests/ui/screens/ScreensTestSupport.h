#pragma once
// Shared fixture of the screen tests: a clean engine on a 1080x1920 screen, preferences
// in memory, the game's resources table and a game manager holding it, and the game's
// page manager with the page templates a test asks for. Buttons are pressed the way a
// player presses them: a tap at the button's centre on the screen, routed by the real
// event system and the pages' raycasters.
#include "../PagesTestSupport.h"

#include "app/PzAudioManager.h"
#include "data/PzMusicSave.h"
#include "data/UserData.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/ui/TextGraphic.h"
#include "gameplay/level/TqGameManager.h"
#include "gameplay/level/TqResourcesManager.h"
#include "ui/UITextPopupMenu.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace screenstest {

class ScreensTest : public pagestest::PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        UseGameAssets();
        ClearPlayerData();
        eng::GameObject* table = eng::LoadTemplate(TqResourcesManager::TEMPLATE_PATH);
        ASSERT_NE(table, nullptr);
        m_resources = eng::Instantiate(*table)->GetComponent<TqResourcesManager>();
        ASSERT_NE(m_resources, nullptr);
        m_gameManager = eng::GameObject::Create("GameManager")->AddComponent<TqGameManager>();
        m_gameManager->m_rsManager = m_resources;
    }
    void TearDown() override
    {
        UITextPopupMenu::showVideoAds = nullptr;
        PagesTest::TearDown();
        ClearPlayerData();
    }

    static void ClearPlayerData()
    {
        eng::Prefs::DeleteAll();
        UserData::ResetCaches();
        Pz::PzMusicSave::ResetCaches();
    }

    // The game's page manager (with its message box and text pop-up) plus the given page
    // templates as its further children, in order, created together as in the game.
    // Runs one frame so that every page has started.
    UIHandler* StartPages(std::initializer_list<const char*> pageTemplates)
    {
        eng::GameObject* holder = eng::GameObject::Create("PagesHolder");
        holder->SetActive(false);
        eng::GameObject* tpl = eng::LoadTemplate("UIs/UIHandler");
        EXPECT_NE(tpl, nullptr);
        if (!tpl)
            return nullptr;
        eng::GameObject* manager = eng::Instantiate(*tpl, &holder->transform());
        for (const char* path : pageTemplates) {
            eng::GameObject* page = eng::LoadTemplate(path);
            EXPECT_NE(page, nullptr) << path;
            if (page)
                eng::Instantiate(*page, &manager->transform());
        }
        manager->SetActive(false);
        manager->transform().SetParent(nullptr, false);
        manager->SetActive(true);
        eng::DestroyImmediate(holder);
        Frame();
        return UIHandler::I();
    }

    // The active object named `name` that carries a button (the first in hierarchy
    // order), or nullptr.
    static eng::Button* FindButton(const std::string& name)
    {
        for (eng::Button* b : eng::FindObjectsOfType<eng::Button>())
            if (b->gameObject().name() == name && b->gameObject().activeInHierarchy())
                return b;
        return nullptr;
    }
    // The centre of an element on the screen, in pixels from the bottom-left.
    static glm::vec2 ScreenCentre(const eng::Component& c)
    {
        const eng::RectTransform* rt = eng::RectTransform::Cast(&c.transform());
        if (!rt)
            return glm::vec2(c.transform().position());
        const auto corners = rt->GetWorldCorners();
        return glm::vec2(corners[0] + corners[2]) * 0.5f;
    }
    // Taps the centre of the active button named `name` and runs that frame; false (and
    // a test failure) when there is no such button.
    static bool Press(const std::string& name)
    {
        eng::Button* b = FindButton(name);
        EXPECT_NE(b, nullptr) << "no active button " << name;
        if (!b)
            return false;
        Tap(ScreenCentre(*b));
        return true;
    }
    // A finger put down at `from`, moved to `to` over `steps` frames, then lifted.
    static void Drag(const glm::vec2& from, const glm::vec2& to, int steps = 10)
    {
        eng::Input::QueuePointer({eng::PointerPhase::Down, from, 1});
        Frame();
        for (int i = 1; i <= steps; ++i) {
            eng::Input::QueuePointer({eng::PointerPhase::Move, from + (to - from) * (float(i) / float(steps)), 1});
            Frame();
        }
        eng::Input::QueuePointer({eng::PointerPhase::Up, to, 0});
        Frame();
    }
    // Enough frames for a page to fade in or out and for pop-ins to settle.
    static void Settle() { Frames(40); }

    static bool Shown(const eng::GameObject* go) { return go && go->activeInHierarchy(); }
    static std::string TextOf(const eng::GameObject* go)
    {
        const eng::TextGraphic* t = go ? go->GetComponentInChildren<eng::TextGraphic>(true) : nullptr;
        return t ? t->text() : std::string();
    }

    TqResourcesManager* m_resources = nullptr;
    TqGameManager* m_gameManager = nullptr;
};

} // namespace screenstest
