#include "engine/sdk/TestAdPresenter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/sdk/TestAdNetwork.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextGraphic.h"

#include <cmath>

namespace eng {
namespace {

constexpr float APP_OPEN_CLOSE_SECONDS = 1.0f;
const AdReward TEST_REWARD{"Reward", 1.0};

const char* TemplateOf(TestAdState::Kind kind)
{
    switch (kind) {
    case TestAdState::Kind::Interstitial: return "UIs/TestAdInterstitial";
    case TestAdState::Kind::Rewarded: return "UIs/TestAdRewarded";
    case TestAdState::Kind::AppOpen: return "UIs/TestAdAppOpen";
    case TestAdState::Kind::Banner: return "UIs/TestAdBanner";
    }
    return "";
}

void SetShown(const Ref<GameObject>& o, bool on)
{
    if (GameObject* g = o.Get(); g && g->activeSelf() != on)
        g->SetActive(on);
}

// Off at once, gone at the end of the frame: a canvas marked for destruction must not be
// drawn in between (its graphics would find no canvas).
void Remove(GameObject* go)
{
    if (!go)
        return;
    go->SetActive(false);
    Destroy(go);
}

std::string Seconds(float s) { return std::to_string(static_cast<int>(std::ceil(std::max(0.0f, s)))); }

} // namespace

GameObject* TestAdPresenter::Creative(const char* templatePath, const char* name)
{
    GameObject* prefab = LoadTemplate(templatePath);
    if (!prefab) {
        Log::Error(std::string("test ads: no creative template ") + templatePath);
        return nullptr;
    }
    GameObject* go = Instantiate(*prefab);
    go->SetName(name);
    DontDestroyOnLoad(go);
    return go;
}

bool TestAdPresenter::ShowFullScreen(std::shared_ptr<TestAdState> ad)
{
    if (m_ad || !ad)
        return false;
    GameObject* go = Creative(TemplateOf(ad->kind), CREATIVE);
    if (!go)
        return false;
    // The creative's buttons need an event system, wherever the ad comes up.
    if (!EventSystem::current())
        go->AddComponent<EventSystem>();
    m_ad = std::move(ad);
    m_creative = go;
    m_elapsed = 0.0f;
    m_earned = false;
    Transform* close = go->transform().Find(CLOSE_BUTTON);
    Transform* earned = go->transform().Find(REWARD_EARNED);
    Transform* countdown = go->transform().Find("Countdown");
    m_closeButton = close ? &close->gameObject() : nullptr;
    m_earnedText = earned ? &earned->gameObject() : nullptr;
    m_countdown = countdown ? countdown->gameObject().GetComponent<TextGraphic>() : nullptr;
    if (close)
        if (Button* b = close->gameObject().GetComponent<Button>())
            b->onClick().AddListener([this] { CloseFullScreen(); });
    if (!m_closeButton)
        Log::Error(std::string("test ads: ") + TemplateOf(m_ad->kind) + " has no " + CLOSE_BUTTON);
    SetShown(m_earnedText, false);
    Update();
    return true;
}

void TestAdPresenter::CloseFullScreen()
{
    if (!m_ad)
        return;
    std::shared_ptr<TestAdState> ad = std::move(m_ad);
    m_ad = nullptr;
    ad->phase = TestAdState::Done;
    Remove(m_creative.Get());
    m_creative = nullptr;
    if (m_network && !m_network->options().silent)
        m_network->RaiseEvent(ad, [](const AdEvents& e) {
            if (e.onClosed)
                e.onClosed();
        });
}

void TestAdPresenter::SetBanner(std::shared_ptr<TestAdState> banner, AdPosition position)
{
    m_banner = std::move(banner);
    m_bannerPosition = position;
    UpdateBanner();
}

void TestAdPresenter::ShowBanner(bool show)
{
    m_bannerShown = show;
    UpdateBanner();
}

void TestAdPresenter::UpdateBanner()
{
    const bool visible = m_banner && m_bannerShown && !m_banner->destroyed.load() &&
                         m_banner->phase.load() == TestAdState::Loaded;
    if (visible && !m_bannerObject)
        m_bannerObject = Creative(TemplateOf(TestAdState::Kind::Banner), BANNER);
    GameObject* go = m_bannerObject.Get();
    if (!go)
        return;
    if (visible)
        if (Transform* strip = go->transform().Find("Strip"))
            if (auto* rect = dynamic_cast<RectTransform*>(strip)) {
                const int p = static_cast<int>(m_bannerPosition);
                const bool top = p == 0 || p == 2 || p == 3;
                const float y = p == 6 ? 0.5f : (top ? 1.0f : 0.0f);
                rect->SetAnchors({0.0f, y}, {1.0f, y});
                rect->SetPivot({0.5f, y});
                rect->SetAnchoredPosition({0.0f, 0.0f});
            }
    SetShown(m_bannerObject, visible);
}

void TestAdPresenter::Update()
{
    UpdateBanner(); // a banner asked for shows once its load has filled
    if (!m_ad)
        return;
    if (!m_creative) { // destroyed from outside (a test's reset): the ad ends as if closed
        CloseFullScreen();
        return;
    }
    m_elapsed += Time::unscaledDeltaTime;
    const TestAdNetwork::Options* o = m_network ? &m_network->options() : nullptr;
    std::string line;
    switch (m_ad->kind) {
    case TestAdState::Kind::Interstitial: {
        const float left = (o ? o->interstitialCloseSeconds : 0.0f) - m_elapsed;
        SetShown(m_closeButton, left <= 0.0f);
        line = left > 0.0f ? "You can close this ad in " + Seconds(left) : "";
        break;
    }
    case TestAdState::Kind::Rewarded: {
        const float left = (o ? o->videoSeconds : 0.0f) - m_elapsed;
        if (left <= 0.0f && !m_earned) {
            m_earned = true;
            SetShown(m_earnedText, true);
            if (m_network && !o->silent)
                m_network->RaiseEvent(m_ad, [](const AdEvents& e) {
                    if (e.onEarnedReward)
                        e.onEarnedReward(TEST_REWARD);
                });
        }
        line = m_earned ? "Reward earned" : "Reward in " + Seconds(left) + " s";
        break;
    }
    case TestAdState::Kind::AppOpen:
        SetShown(m_closeButton, m_elapsed >= APP_OPEN_CLOSE_SECONDS);
        break;
    case TestAdState::Kind::Banner: break;
    }
    if (TextGraphic* t = m_countdown.Get())
        t->SetText(line);
}

void TestAdPresenter::OnApplicationPause(bool paused)
{
    if (m_network)
        m_network->RaiseAppState(paused ? AppState::Background : AppState::Foreground);
}

void TestAdPresenter::OnDestroy()
{
    Remove(m_creative.Get());
    Remove(m_bannerObject.Get());
}

ENG_REGISTER_COMPONENT(TestAdPresenter)

} // namespace eng
