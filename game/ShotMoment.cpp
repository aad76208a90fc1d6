#include "game/ShotMoment.h"

#include "game/TapScript.h"

#include "gameplay/aim/TqTargetMov.h"
#include "gameplay/level/TqLevelManager.h"
#include "ui/FadeOutScreen.h"
#include "ui/UIPage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/sdk/TestAdPresenter.h"
#include "engine/ui/Canvas.h"

#include <typeinfo>
#include <utility>

namespace {

// Frame times add up with rounding: a delay counts as passed a hair early.
constexpr float TIME_SLACK = 1e-4f;

// The reference may be empty or its object inactive; both count as not shown.
bool Shown(const eng::Ref<eng::GameObject>& r)
{
    const eng::GameObject* o = r.Get();
    return o && o->activeInHierarchy();
}

// Prefers the name in the type registry, the same registry Validate searches, so the requested
// name and the page's name compare alike. TypeName() serves for a class that is not registered.
std::string ClassOf(const UIPage& page)
{
    const eng::TypeInfo* info = eng::TypeRegistry::Find(typeid(page));
    return info ? info->name : std::string(page.TypeName());
}

} // namespace

ShotMoment::ShotMoment(ShotMomentRequest request, std::string screenshotPath)
    : m_request(std::move(request)), m_path(std::move(screenshotPath))
{
}

ShotMoment::~ShotMoment()
{
    if (m_attached)
        eng::Engine::RemoveSystem(this);
}

// Present does not call this. A page class that is not registered is reported here up front,
// instead of as a moment not reached after a whole run.
bool ShotMoment::Validate(std::string& error) const
{
    if (m_request.kind == ShotMomentKind::None) {
        error = "no moment given";
        return false;
    }
    if (m_request.kind == ShotMomentKind::Page && !eng::TypeRegistry::Find(m_request.pageClass)) {
        error = "moment " + m_request.text + ": no page class \"" + m_request.pageClass + "\" in this build";
        return false;
    }
    return true;
}

// May be called again to change the script waited for; the system is registered just once. The
// script is not owned and is read in Present, so it must outlive its use there.
void ShotMoment::Attach(const TapScript* after)
{
    m_after = after;
    if (!m_attached)
        eng::Engine::AddSystem(this);
    m_attached = true;
}

std::string ShotMoment::NotReachedMessage(int frames) const
{
    return "moment " + m_request.text + " not reached in " + std::to_string(frames) + " frames";
}

void ShotMoment::Present()
{
    // While the script is unfinished Look is not called, so no hold or event timer starts before
    // the last tap is done.
    if (reached() || (m_after && !m_after->Done()))
        return;
    if (Look() && !m_path.empty())
        eng::ScreenCapture::CaptureScreenshot(m_path);
}

bool ShotMoment::Look()
{
    if (reached())
        return true;
    bool now = false;
    switch (m_request.kind) {
    case ShotMomentKind::Home: now = HomeShown(); break;
    case ShotMomentKind::Aim: now = Aiming(); break;
    case ShotMomentKind::Hit: now = HitShown(); break;
    case ShotMomentKind::Win: now = EndShown(true); break;
    case ShotMomentKind::Loss: now = EndShown(false); break;
    case ShotMomentKind::Page: now = PageShown(); break;
    case ShotMomentKind::Ad: now = AdShown(); break;
    case ShotMomentKind::None: break;
    }
    if (now)
        m_reachedFrame = eng::Time::frameCount;
    return now;
}

// Returns how long the condition has been true without a break, 0 on the first call that finds it
// true and -1 when it is false. True at 10.0 s and still true at 10.5 s gives 0.5; one false call
// in between starts the count again. m_since is shared, which works because a request has a single
// kind.
float ShotMoment::Held(bool condition)
{
    if (!condition) {
        m_since = -1.0f;
        return -1.0f;
    }
    if (m_since < 0.0f)
        m_since = eng::Time::unscaledTime;
    return eng::Time::unscaledTime - m_since;
}

// Home means a level is loaded but neither started nor finished, with the fade nearly clear. No
// fade object, or no page at all, does not stand in the way.
bool ShotMoment::HomeShown()
{
    const TqLevelManager* lm = TqLevelManager::I.Get();
    bool home = lm && lm->m_currLevel && !lm->IsStarted() && !lm->IsFinished();
    // Looked up, not asked for: Instance() would create the fade.
    if (const FadeOutScreen* fade = home ? eng::FindObjectOfType<FadeOutScreen>() : nullptr)
        home = fade->m_fAlpha < FADE_CLEAR;
    // Every page on screen fully in; one fading out is not settled either.
    if (home)
        for (const UIPage* page : eng::FindObjectsOfType<UIPage>())
            if (!page->IsEnabled() || page->TransitionFactor() < PAGE_SHOWN) {
                home = false;
                break;
            }
    return Held(home) >= HOME_SETTLE - TIME_SLACK;
}

// Sweeping along either axis counts, but a look that finds neither sweep running restarts the
// hold.
bool ShotMoment::Aiming()
{
    const TqLevelManager* lm = TqLevelManager::I.Get();
    const TqTargetMov* aim = lm ? lm->m_targetMov.Get() : nullptr;
    const bool sweeping = aim && lm->IsStarted() && !lm->IsFinished() && aim->IsMarkerShown() &&
                          aim->gameObject().activeInHierarchy() && (aim->IsSweepingX() || aim->IsSweepingY());
    return Held(sweeping) >= AIM_SWEEP - TIME_SLACK;
}

bool ShotMoment::HitShown()
{
    const TqLevelManager* lm = TqLevelManager::I.Get();
    if (!lm) {
        m_manager = nullptr;
        return false;
    }
    // A new manager sets a new baseline, so points already there at the first look are no hit.
    // After that a rise, say from 3 to 5, starts the delay, and later hits do not restart it.
    if (m_manager != lm) {
        m_manager = lm;
        m_scoreSeen = lm->m_scoreInLevel;
        m_eventAt = -1.0f;
    }
    if (m_eventAt < 0.0f && lm->m_scoreInLevel > m_scoreSeen)
        m_eventAt = eng::Time::unscaledTime;
    m_scoreSeen = lm->m_scoreInLevel;
    return m_eventAt >= 0.0f && eng::Time::unscaledTime - m_eventAt >= HIT_DELAY - TIME_SLACK;
}

bool ShotMoment::EndShown(bool won)
{
    const TqLevelManager* lm = TqLevelManager::I.Get();
    if (!lm) {
        m_manager = nullptr;
        return false;
    }
    // Each manager is judged once; a new one clears the timer, the verdict and the remembered
    // pages.
    if (m_manager != lm) {
        m_manager = lm;
        m_eventAt = -1.0f;
        m_judged = false;
        m_openPages.clear();
    }
    if (!lm->IsFinished() || m_judged)
        return false;
    if (m_eventAt < 0.0f)
        m_eventAt = eng::Time::unscaledTime;
    // A quick player closes the end pages before END_DELAY, and the level reloads right
    // after: the frame a page closes is then the last one that shows the outcome.
    bool pageClosed = false;
    // Compares the pages open at the previous look with their state now, so this must come before
    // the list is refilled. Pages destroyed since then give null and do not count as closed.
    for (const auto& ref : m_openPages)
        if (const UIPage* page = ref.Get(); page && !page->IsEnabled())
            pageClosed = true;
    m_openPages.clear();
    for (UIPage* page : eng::FindObjectsOfType<UIPage>())
        if (page->IsEnabled())
            m_openPages.emplace_back(page);
    const float elapsed = eng::Time::unscaledTime - m_eventAt;
    if (elapsed < END_DELAY - TIME_SLACK && !(pageClosed && elapsed >= END_EARLIEST - TIME_SLACK))
        return false;
    // Only a win shows the win panel or the win effect; the loss sequence never does.
    const bool levelWon = Shown(lm->m_winPanel) || Shown(lm->m_winEffect);
    // Set whatever the outcome: when a win is wanted and the level was lost, this manager is not
    // looked at again and the wait goes on to the next one.
    m_judged = true;
    return levelWon == won;
}

// The class must match exactly; a page derived from the requested class has another name and does
// not count.
bool ShotMoment::PageShown()
{
    bool shown = false;
    for (const UIPage* page : eng::FindObjectsOfType<UIPage>())
        if (page->IsEnabled() && page->TransitionFactor() >= PAGE_SHOWN && ClassOf(*page) == m_request.pageClass) {
            shown = true;
            break;
        }
    return Held(shown) >= PAGE_SETTLE - TIME_SLACK;
}

bool ShotMoment::AdShown()
{
    bool shown = false;
    for (const eng::Canvas* canvas : eng::Canvas::allCanvases())
        shown = shown || (canvas->gameObject().activeInHierarchy() &&
                          canvas->gameObject().name() == eng::TestAdPresenter::CREATIVE);
    return Held(shown) >= AD_SETTLE - TIME_SLACK;
}
