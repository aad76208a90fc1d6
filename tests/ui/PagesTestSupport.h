#pragma once
// Shared fixture of the page framework tests: a clean engine on a 1080x1920 screen
// (canvas units are pixels), the real event system, and builders for pages, buttons
// and managers made in code.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteCatalog.h"
#include "ui/RadiusRaycaster.h"
#include "ui/UIHandler.h"
#include "ui/UIPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pagestest {

inline const glm::vec2 CENTRE(540, 960);

class PagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::Engine::ResetAll();
        eng::Screen::SetSize(1080, 1920);
        eng::SpriteCatalog::Clear();
        eng::FontMetrics::SetCurrent(nullptr);
        m_oldAssets = eng::Resources::AssetDir();
        m_log.clear();
        eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            m_log.emplace_back(std::string(level == eng::LogLevel::Error ? "E " : "I ") + std::string(line));
        });
    }
    void TearDown() override
    {
        eng::Engine::ResetAll();
        eng::Resources::SetAssetDir(m_oldAssets);
        eng::Screen::SetSize(540, 960);
        eng::Log::SetSink(nullptr);
    }

    static void UseGameAssets() { eng::Resources::SetAssetDir(VANTREL_SOURCE_DIR "/assets"); }

    static eng::RectTransform* MakeRect(const std::string& name, eng::Transform& parent, glm::vec2 position,
                                        glm::vec2 size, glm::vec2 anchor = glm::vec2(0.5f))
    {
        eng::RectTransform* rt = eng::RectTransform::Create(name, &parent);
        rt->SetAnchors(anchor, anchor);
        rt->SetAnchoredPosition(position);
        rt->SetSizeDelta(size);
        return rt;
    }
    static eng::Image* MakeImage(const std::string& name, eng::Transform& parent, glm::vec2 position, glm::vec2 size)
    {
        return MakeRect(name, parent, position, size)->gameObject().AddComponent<eng::Image>();
    }
    static eng::Button* MakeButton(const std::string& name, eng::Transform& parent, glm::vec2 position, glm::vec2 size)
    {
        return MakeImage(name, parent, position, size)->gameObject().AddComponent<eng::Button>();
    }
    // A full-screen backdrop that takes touches, which makes its page modal.
    static eng::Image* MakeDarkPanel(eng::Transform& page)
    {
        eng::RectTransform* rt = eng::RectTransform::Create(UIPage::DARK_PANEL, &page);
        rt->SetAnchors(glm::vec2(0.0f), glm::vec2(1.0f));
        rt->SetSizeDelta(glm::vec2(0.0f));
        auto* image = rt->gameObject().AddComponent<eng::Image>();
        rt->gameObject().AddComponent<eng::Button>();
        return image;
    }

    // The canvas object of a page, with everything a page needs except the page
    // component (which goes last, once the children exist).
    static eng::RectTransform* MakePageRoot(const std::string& name, eng::Transform* parent, int sortingOrder = 0)
    {
        eng::RectTransform* rt = eng::RectTransform::Create(name, parent);
        eng::GameObject& go = rt->gameObject();
        go.AddComponent<eng::Canvas>()->SetSortingOrder(sortingOrder);
        go.AddComponent<eng::CanvasScaler>();
        go.AddComponent<eng::CanvasGroup>();
        go.AddComponent<RadiusRaycaster>();
        return rt;
    }

    // A manager object, inactive until Activate: pages built under it are created
    // together with it, as when its template is instantiated.
    static eng::GameObject* MakeManagerObject()
    {
        eng::GameObject* go = eng::GameObject::Create("UIHandler");
        go->SetActive(false);
        go->AddComponent<UIHandler>();
        return go;
    }

    static eng::EventSystem* MakeEventSystem()
    {
        return eng::GameObject::Create("EventSystem")->AddComponent<eng::EventSystem>();
    }

    static void Frame() { eng::Engine::Frame(1.0f / 60.0f); }
    static void Frames(int n) { eng::Engine::RunFrames(n, 1.0f / 60.0f); }
    static void Tap(const glm::vec2& p)
    {
        eng::Input::QueueTap(p);
        Frame();
    }
    static void BackKey()
    {
        eng::Input::QueueKey(eng::KeyCode::Escape, true);
        Frame();
        eng::Input::QueueKey(eng::KeyCode::Escape, false);
        Frame();
    }

    std::string m_oldAssets;
    std::vector<std::string> m_log; // "I line" / "E line"
};

} // namespace pagestest
