#include "game/AutoPlayer.h"
#include "game/ScreenRect.h"

#include "gameplay/aim/TqTUTHand.h"
#include "gameplay/aim/TqTargetHandler.h"
#include "gameplay/aim/TqTargetMov.h"
#include "gameplay/level/TqLevelManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"
#include "engine/core/Settings.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/sdk/TestAdPresenter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "data/UserData.h"
#include "engine/core/Log.h"
#include "gameplay/level/TqLevelEntity.h"
#include "ui/UIHandler.h"
#include "ui/UIPage.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace {

bool Visible(const eng::GameObject* o) { return o && o->activeInHierarchy(); }

template <class T> bool Visible(const eng::Ref<T>& r)
{
    const T* t = r.Get();
    return t && t->gameObject().activeInHierarchy();
}

bool VisibleObject(const eng::Ref<eng::GameObject>& r) { return Visible(r.Get()); }

float HalfWidth(const eng::Transform& t)
{
    glm::vec2 lo, hi;
    return ScreenRect(t, lo, hi) ? 0.5f * std::min(hi.x - lo.x, hi.y - lo.y) : 0.0f;
}

// What a player answers on the pages met in play, in order of preference: the gift,
// the unlocked item, the end-of-level claim, a notice, and the way back from the skins
// page a gift opened. The character choice is answered first by a cell, then by its
// confirmation.
constexpr std::string_view PAGE_ANSWERS[] = {"CollectButton", "UseItButton", "ClaimButton", "GotItButton",
                                             "BackButton"};
constexpr std::string_view CLAIM_X3 = "ClaimX5Button"; // the claim with a reward video
constexpr std::string_view CHARACTER_CELL = "CharacterButton";
constexpr std::string_view CHARACTER_CONFIRM = "SelectedButton";
// A page takes touches once it is nearly shown; the bot waits until it is all there.
constexpr float PAGE_SHOWN = 0.99f;

glm::vec2 ScreenSize()
{
    return {static_cast<float>(eng::Screen::width), static_cast<float>(eng::Screen::height)};
}

} // namespace

AutoPlayer* AutoPlayer::Create(float missRate, uint64_t seed)
{
    eng::GameObject* o = eng::GameObject::Create("AutoPlayer");
    eng::DontDestroyOnLoad(o);
    AutoPlayer* bot = o->AddComponent<AutoPlayer>();
    bot->Configure(missRate, seed);
    return bot;
}

void AutoPlayer::Configure(float missRate, uint64_t seed)
{
    m_missRate = std::clamp(missRate, 0.0f, 1.0f);
    m_watchVideos = eng::Settings::GetBool("bot.watch_videos", true);
    // The bot's own stream, so that its choices never shift the game's random sequence.
    m_rngState = seed * 0x9E3779B97F4A7C15ull + 0xD1B54A32D192ED03ull;
}

double AutoPlayer::NextUniform()
{
    // splitmix64: small, portable, the same numbers on every platform.
    uint64_t z = (m_rngState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

void AutoPlayer::Start() { StartCoroutine(Watch()); }

eng::Routine AutoPlayer::Watch()
{
    for (;;) {
        // After rendering: the frame as the player sees it. Events queued now are
        // applied at the start of the next frame.
        co_await eng::WaitForEndOfFrame();
        Observe();
    }
}

void AutoPlayer::Observe()
{
    const int frame = eng::Time::frameCount;
    if (m_releaseAtFrame >= 0 && frame >= m_releaseAtFrame) {
        eng::Input::QueuePointer({eng::PointerPhase::Up, m_releasePos, 0});
        m_releaseAtFrame = -1;
        return;
    }
    if (m_releaseAtFrame >= 0)
        return; // a finger is on a button

    TqLevelManager* lm = TqLevelManager::I.Get();
    if (!lm) {
        m_status = "waiting for the game scene";
        m_scene = nullptr;
        m_phase = Phase::Idle;
        return;
    }
    if (m_scene != lm) {
        m_scene = lm;
        m_sceneFrames = 0;
        m_phase = Phase::Idle;
        m_samples.clear();
        m_lastCirclePos.clear();
        m_lastCircleFrame.clear();
    }
    ++m_sceneFrames;
    if (m_sceneFrames < SETTLE_FRAMES) {
        m_status = "waiting for the game scene to settle";
        return;
    }
    if (HandleAd())
        return;
    if (HandlePages())
        return;
    if (HandleTutorial())
        return;
    const TqTargetMov* aim = lm->m_targetMov.Get();
    if (aim && Visible(aim->m_target)) {
        HandleAim();
        return;
    }
    m_phase = Phase::Idle;
    m_samples.clear();
    HandleHome();
}

// A full-screen ad covers everything: it is closed once its close button shows; a
// reward video only once it says the reward was earned. The creative is a canvas of its
// own: the enabled canvases are a short list the interface keeps, no scene walk.
bool AutoPlayer::HandleAd()
{
    for (const eng::Canvas* canvas : eng::Canvas::allCanvases()) {
        const eng::GameObject& creative = canvas->gameObject();
        if (creative.name() != eng::TestAdPresenter::CREATIVE || !creative.activeInHierarchy())
            continue;
        const eng::Transform* close = creative.transform().Find(eng::TestAdPresenter::CLOSE_BUTTON);
        const eng::Transform* earned = creative.transform().Find(eng::TestAdPresenter::REWARD_EARNED);
        glm::vec2 lo, hi;
        if (!close || !close->gameObject().activeInHierarchy() || !ScreenRect(*close, lo, hi)) {
            m_status = "ad on screen: waiting for its close button";
            return true;
        }
        if (earned && !earned->gameObject().activeInHierarchy()) {
            m_status = "reward video: watching to the end";
            return true;
        }
        m_status = "ad on screen: closing it";
        if (eng::Time::frameCount - m_lastPagePress >= PAGE_PRESS_GAP)
            PressPageButton(close->gameObject().name(), 0.5f * (lo + hi));
        return true;
    }
    return false;
}

// The open pages, topmost first, down to the first modal one (nothing below it takes
// touches): a page with an answer is answered; a modal page without one is waited on.
bool AutoPlayer::HandlePages()
{
    const UIHandler* pages = UIHandler::I();
    if (!pages) {
        m_characterPickedOn = nullptr;
        return false;
    }
    using Shown = std::pair<std::string, glm::vec2>;
    for (const auto& ref : pages->ActivedMenus()) {
        const UIPage* page = ref.Get();
        if (!page || !page->gameObject().activeInHierarchy() || !page->IsEnabled() || page->m_dontUseRaycaster)
            continue;
        std::vector<Shown> shown;
        for (const auto& b : page->m_buttons) {
            const eng::Button* button = b.Get();
            glm::vec2 lo, hi;
            if (!button || !button->isActiveAndEnabled() || !button->IsInteractable() ||
                !ScreenRect(button->transform(), lo, hi) || hi.x <= lo.x || hi.y <= lo.y)
                continue;
            shown.emplace_back(button->gameObject().name(), 0.5f * (lo + hi));
        }
        const auto named = [&](std::string_view name) -> const Shown* {
            for (const Shown& s : shown)
                if (s.first == name)
                    return &s;
            return nullptr;
        };
        std::vector<const Shown*> cells;
        for (const Shown& s : shown)
            if (s.first.rfind(CHARACTER_CELL, 0) == 0)
                cells.push_back(&s);

        const Shown* answer = nullptr;
        const Shown* confirm = named(CHARACTER_CONFIRM);
        if (!cells.empty() && confirm) {
            if (m_characterPickedOn == page) {
                answer = confirm;
            } else {
                answer = named(m_pageButton); // the cell chosen earlier, still settling
                if (!answer || answer->first.rfind(CHARACTER_CELL, 0) != 0)
                    answer = cells[std::min(cells.size() - 1, static_cast<size_t>(NextUniform() * cells.size()))];
            }
        } else {
            if (m_watchVideos)
                answer = named(CLAIM_X3);
            for (std::string_view name : PAGE_ANSWERS)
                if (!answer && (answer = named(name)))
                    break;
        }
        if (answer) {
            m_status = "page \"" + page->gameObject().name() + "\": pressing " + answer->first;
            if (page->TransitionFactor() < PAGE_SHOWN || page->m_timer < PAGE_READ_SECONDS ||
                eng::Time::frameCount - m_lastPagePress < PAGE_PRESS_GAP)
                return true;
            if (PressPageButton(answer->first, answer->second) && answer != confirm && confirm)
                m_characterPickedOn = page;
            return true;
        }
        if (page->IsModalUI()) {
            m_status = "page \"" + page->gameObject().name() + "\" is open with nothing to answer";
            return true;
        }
    }
    m_characterPickedOn = nullptr;
    return false;
}

// Presses once the button has stood still since the last frame.
bool AutoPlayer::PressPageButton(const std::string& name, const glm::vec2& centre)
{
    const int frame = eng::Time::frameCount;
    const bool settled =
        name == m_pageButton && m_pageButtonFrame == frame - 1 && glm::length(centre - m_pageButtonPos) < 0.5f;
    m_pageButton = name;
    m_pageButtonPos = centre;
    m_pageButtonFrame = frame;
    if (!settled)
        return false;
    Press(centre);
    m_lastPagePress = frame;
    m_pageButtonFrame = -10;
    return true;
}

// A finger on the control: down now, up a few frames later.
void AutoPlayer::Press(const glm::vec2& centre)
{
    eng::Input::QueuePointer({eng::PointerPhase::Down, centre, 1});
    m_releasePos = centre;
    m_releaseAtFrame = eng::Time::frameCount + 3;
    ++m_taps;
}

// While the tutorial canvas is up the hand plays the taps; the bot waits for the
// canvas's control and presses it like a finger: down now, up a few frames later, so
// that the press is not also taken as a stop of the aim.
bool AutoPlayer::HandleTutorial()
{
    const TqLevelManager* lm = TqLevelManager::I.Get();
    const eng::GameObject* canvas = lm ? lm->m_tutCanvas.Get() : nullptr;
    if (!Visible(canvas)) {
        m_handShows = 0;
        m_handWasShown = false;
        return false;
    }
    // The control is for after the lesson: both taps shown by the hand.
    const TqTargetMov* aim = lm->m_targetMov.Get();
    const bool handShown = aim && Visible(aim->m_tutHand);
    if (handShown && !m_handWasShown)
        ++m_handShows;
    m_handWasShown = handShown;
    if (m_handShows < 2 || handShown) {
        m_status = "tutorial: watching the hand";
        return true;
    }
    for (eng::Button* button : canvas->GetComponentsInChildren<eng::Button>()) {
        if (!button->isActiveAndEnabled() || !button->IsInteractable())
            continue;
        glm::vec2 lo, hi;
        if (!ScreenRect(button->transform(), lo, hi) || hi.x <= lo.x || hi.y <= lo.y)
            continue;
        Press(0.5f * (lo + hi));
        m_status = "pressing the tutorial's end control";
        return true;
    }
    m_status = "tutorial: waiting for its end control to be shown";
    return true;
}

// The home view: the game scene is up, no aim, no panel over it. A tap starts play.
void AutoPlayer::HandleHome()
{
    const TqLevelManager* lm = TqLevelManager::I.Get();
    if (VisibleObject(lm->m_winPanel) || VisibleObject(lm->m_losePanel)) {
        m_status = "level over: waiting for the next attempt";
        return;
    }
    if (VisibleObject(lm->m_hudPanel)) {
        m_status = "playing: waiting for the aim marker";
        return;
    }
    m_status = "home view: tapping to play";
    const int frame = eng::Time::frameCount;
    if (frame - m_lastPlayTap < PLAY_TAP_INTERVAL)
        return;
    m_lastPlayTap = frame;
    eng::Input::QueueTap(ScreenSize() * glm::vec2(PLAY_TAP_X, PLAY_TAP_Y));
    ++m_taps;
}

void AutoPlayer::CollectCircles()
{
    const TqLevelManager* lm = TqLevelManager::I.Get();
    const TqTargetMov* aim = lm ? lm->m_targetMov.Get() : nullptr;
    m_circles.clear();
    if (!aim)
        return;
    const int frame = eng::Time::frameCount;
    const size_t n = aim->m_targetsHandler.size();
    m_lastCirclePos.resize(n, glm::vec2(0.0f));
    m_lastCircleFrame.resize(n, -10);
    for (size_t i = 0; i < n; ++i) {
        const TqTargetHandler* h = aim->m_targetsHandler[i].Get();
        if (!h || !h->gameObject().activeInHierarchy())
            continue;
        // A circle still fading in is not yet offered.
        if (eng::CanvasGroup::GetAlpha(h->transform()) < 0.99f)
            continue;
        if (eng::Transform* lock = h->transform().Find("LockIcon"); lock && lock->gameObject().activeInHierarchy())
            continue;
        const eng::Image* ring = h->m_normalTargetCircle.Get();
        if (!ring || !ring->gameObject().activeInHierarchy())
            continue;
        Circle c;
        c.index = static_cast<int>(i);
        c.pos = glm::vec2(h->transform().position());
        c.radius = HalfWidth(ring->transform());
        const eng::Transform* perfect = ring->transform().Find("PerfectRing");
        c.perfectRadius = perfect ? HalfWidth(*perfect) : 0.35f * c.radius;
        if (m_lastCircleFrame[i] == frame - 1) {
            c.prev = m_lastCirclePos[i];
            c.hasPrev = true;
        }
        m_lastCirclePos[i] = c.pos;
        m_lastCircleFrame[i] = frame;
        m_circles.push_back(c);
    }
}

const AutoPlayer::Circle* AutoPlayer::NearestColumn(float x) const
{
    const Circle* best = nullptr;
    for (const Circle& c : m_circles)
        if (!best || std::fabs(c.pos.x - x) < std::fabs(best->pos.x - x))
            best = &c;
    return best;
}

bool AutoPlayer::OutsideEveryCircle(const glm::vec2& p) const
{
    for (const Circle& c : m_circles)
        if (glm::length(p - c.pos) <= c.radius + 2.0f)
            return false;
    return true;
}

std::string AutoPlayer::LevelName()
{
    std::string line = "level " + std::to_string(UserData::GetCurrLevel() + 1);
    const TqLevelManager* lm = TqLevelManager::I.Get();
    if (const TqLevelEntity* level = lm ? lm->m_currLevel.Get() : nullptr) {
        std::string name = level->gameObject().name();
        if (const size_t clone = name.find("(Clone)"); clone != std::string::npos)
            name.erase(clone);
        line += " (" + name + ")";
    }
    return line;
}

void AutoPlayer::ResetSweepWatch()
{
    m_sweepDir = 0.0f;
    m_sweepTurns = 0;
    m_nearest = 1e9f;
    m_gaveUpReported = false;
    m_noCircleFrames = 0;
}

bool AutoPlayer::GiveUpWaiting(int axis, const Circle& c)
{
    const size_t n = m_samples.size();
    if (n < 2)
        return false;
    const float now = m_samples[n - 1].pos[axis];
    const float step = now - m_samples[n - 2].pos[axis];
    if (step != 0.0f) {
        const float dir = step > 0.0f ? 1.0f : -1.0f;
        if (m_sweepDir != 0.0f && dir != m_sweepDir)
            ++m_sweepTurns;
        m_sweepDir = dir;
    }
    float q1 = 0.0f, q2 = 0.0f;
    if (!Predict(axis, q1, q2))
        return false;
    const float distance = std::fabs(q1 - c.pos[axis]);
    if (m_sweepTurns < GIVE_UP_TURNS) {
        m_nearest = std::min(m_nearest, distance);
        return false;
    }
    // After three passes: the next frame that comes as near as any before.
    if (distance > m_nearest + 1.0f)
        return false;
    if (!m_gaveUpReported) {
        m_gaveUpReported = true;
        ++m_giveUps;
        const char* sweep = axis == 0 ? "X" : "Y";
        eng::Log::Error("autoplay: " + LevelName() + ": gave up waiting on the " + sweep + " sweep after " +
                        std::to_string(m_sweepTurns / 2) + " passes: circle " + std::to_string(c.index) + " at " +
                        std::to_string(static_cast<int>(c.pos[axis])) + " is " +
                        std::to_string(static_cast<int>(m_nearest)) +
                        " pixels beyond the sweep's nearest point; tapping anyway");
    }
    return true;
}

void AutoPlayer::StartAim()
{
    m_phase = Phase::SweepX;
    m_samples.clear();
    m_turnsSeen = 0;
    ResetSweepWatch();
    m_targetIndex = m_circles.empty() ? -1 : m_circles.front().index;
    m_missThisAim = m_missRate > 0.0f && NextUniform() < static_cast<double>(m_missRate);
    ++m_aims;
    if (m_missThisAim)
        ++m_plannedMisses;
}

void AutoPlayer::TapAim()
{
    eng::Input::QueueTap(ScreenSize() * glm::vec2(AIM_TAP_X, AIM_TAP_Y));
    m_tapFrame = eng::Time::frameCount;
    ++m_taps;
}

// The marker's position at the next two frames, extrapolated from consecutive samples
// (a parabola through the last three, a line through two).
bool AutoPlayer::Predict(int axis, float& q1, float& q2) const
{
    const size_t n = m_samples.size();
    if (n < 2)
        return false;
    const float s0 = m_samples[n - 1].pos[axis];
    const float s1 = m_samples[n - 2].pos[axis];
    if (n >= 3) {
        const float s2 = m_samples[n - 3].pos[axis];
        q1 = 3.0f * s0 - 3.0f * s1 + s2;
        q2 = 6.0f * s0 - 8.0f * s1 + 3.0f * s2;
    } else {
        q1 = 2.0f * s0 - s1;
        q2 = 3.0f * s0 - 2.0f * s1;
    }
    return true;
}

// Taps on the frame before the one where the marker lands nearest the circle's centre
// on this axis.
bool AutoPlayer::DecideHit(int axis, const Circle& c)
{
    float q1 = 0.0f, q2 = 0.0f;
    if (!Predict(axis, q1, q2))
        return false;
    const float v = c.hasPrev ? c.pos[axis] - c.prev[axis] : 0.0f;
    const float c0 = c.pos[axis];
    const float e0 = std::fabs(m_samples.back().pos[axis] - c0);
    const float e1 = std::fabs(q1 - (c0 + v));
    const float e2 = std::fabs(q2 - (c0 + 2.0f * v));
    const float step = std::fabs(q1 - m_samples.back().pos[axis]);
    const float tolerance = std::max(0.6f * c.perfectRadius, 0.55f * step);
    return e1 <= e0 && e1 <= e2 && e1 <= tolerance;
}

// A miss in X stops at a turning point of the sweep, as far beside the circles as the
// sweep goes.
bool AutoPlayer::DecideMissX()
{
    float q1 = 0.0f, q2 = 0.0f;
    if (m_samples.size() < 3 || !Predict(0, q1, q2))
        return false;
    const float s0 = m_samples.back().pos.x;
    if ((q1 - s0) * (q2 - q1) > 0.0f)
        return false;
    ++m_turnsSeen;
    float nearest = 1e9f, radius = 0.0f;
    for (const Circle& c : m_circles)
        if (std::fabs(c.pos.x - q1) < nearest) {
            nearest = std::fabs(c.pos.x - q1);
            radius = c.radius;
        }
    return nearest >= 0.5f * radius || m_turnsSeen > 4;
}

// A miss in Y stops at the top of the sweep (above the caps, over nothing), or at the
// bottom when the top is still inside a circle.
bool AutoPlayer::DecideMissY(float x)
{
    float q1 = 0.0f, q2 = 0.0f;
    if (m_samples.size() < 3 || !Predict(1, q1, q2))
        return false;
    const float s0 = m_samples.back().pos.y;
    if ((q1 - s0) * (q2 - q1) > 0.0f || q1 == s0)
        return false;
    ++m_turnsSeen;
    const bool top = q1 >= s0;
    if (OutsideEveryCircle({x, q1}))
        return top || m_turnsSeen > 2;
    return m_turnsSeen > 6; // no point of this sweep is outside: take what there is
}

void AutoPlayer::HandleAim()
{
    const TqLevelManager* lm = TqLevelManager::I.Get();
    const TqTargetMov* aim = lm->m_targetMov.Get();
    CollectCircles();
    const int frame = eng::Time::frameCount;
    const glm::vec2 marker(aim->m_target->position());
    // The horizontal guide line appears with the first stop.
    const bool yPhase = VisibleObject(aim->m_hLine);

    if (!yPhase) {
        if (m_phase == Phase::TappedX && frame > m_tapFrame)
            m_phase = Phase::SweepX; // the tap was not taken (not ready yet): try again
        if (m_phase != Phase::SweepX && m_phase != Phase::TappedX)
            StartAim();
    } else {
        if (m_phase == Phase::Idle || m_phase == Phase::SweepX || m_phase == Phase::TappedX) {
            m_phase = Phase::SweepY;
            m_samples.clear();
            m_turnsSeen = 0;
            ResetSweepWatch();
            const Circle* column = NearestColumn(marker.x);
            m_targetIndex = column ? column->index : -1;
        } else if (m_phase == Phase::TappedY || m_phase == Phase::Done) {
            const bool moved = !m_samples.empty() && m_samples.back().pos != marker;
            // A stop that shows no effect for a second was not taken (the marker may
            // stand still for other reasons): aim again; a stopped aim ignores taps.
            if ((moved && frame > m_tapFrame + 1) || frame > m_tapFrame + RETRY_FRAMES) {
                m_phase = Phase::SweepY; // still sweeping: the tap fell on a dead frame
                m_samples.clear();
                m_turnsSeen = 0;
                ResetSweepWatch();
            } else if (m_phase == Phase::TappedY && frame > m_tapFrame) {
                m_phase = Phase::Done;
            }
        }
    }

    if (!m_samples.empty() && m_samples.back().frame != frame - 1)
        m_samples.clear();
    m_samples.push_back({frame, marker});
    if (m_samples.size() > 3)
        m_samples.erase(m_samples.begin());

    if (m_circles.empty()) {
        m_status = "aiming: waiting for a target circle";
        // The marker sweeps over nothing: a player would tap at last. So does the bot.
        if (++m_noCircleFrames == GIVE_UP_FRAMES) {
            ++m_giveUps;
            eng::Log::Error("autoplay: " + LevelName() + ": gave up waiting for a target circle after " +
                            std::to_string(GIVE_UP_FRAMES) + " frames of sweeping; tapping anyway");
            TapAim();
        }
        return;
    }
    m_noCircleFrames = 0;
    const Circle* target = nullptr;
    for (const Circle& c : m_circles)
        if (c.index == m_targetIndex)
            target = &c;
    if (m_phase == Phase::SweepX) {
        if (!target)
            target = &m_circles.front();
        m_targetIndex = target->index;
        m_status = m_missThisAim ? "aiming: X sweep, placing a miss" : "aiming: X sweep";
        const bool giveUp = !m_missThisAim && GiveUpWaiting(0, *target);
        if (m_missThisAim ? DecideMissX() : (DecideHit(0, *target) || giveUp)) {
            TapAim();
            m_phase = Phase::TappedX;
        }
    } else if (m_phase == Phase::SweepY) {
        if (!target)
            target = NearestColumn(marker.x);
        m_targetIndex = target->index;
        m_status = m_missThisAim ? "aiming: Y sweep, placing a miss" : "aiming: Y sweep";
        const bool giveUp = !m_missThisAim && GiveUpWaiting(1, *target);
        if (m_missThisAim ? DecideMissY(marker.x) : (DecideHit(1, *target) || giveUp)) {
            TapAim();
            m_phase = Phase::TappedY;
        }
    } else if (m_phase == Phase::Done) {
        m_status = "aim stopped: waiting for the kick";
    }
}

void AutoPlayer::Reflect(eng::Fields& f) { f.Field("m_missRate", m_missRate); }

ENG_REGISTER_COMPONENT(AutoPlayer)
