#include "gameplay/aim/TqTargetMov.h"

#include "gameplay/aim/TqArrows.h"
#include "gameplay/aim/TqPlayer.h"
#include "gameplay/aim/TqTUTHand.h"
#include "gameplay/aim/TqTargetHandler.h"
#include "gameplay/level/TqBonusBar.h"
#include "gameplay/level/TqLevelEntity.h"
#include "gameplay/level/TqLevelManager.h"
#include "gameplay/objects/TqBottle.h"

#include "app/PzAudioManager.h"
#include "app/PzHaptics.h"
#include "data/UserData.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextGraphic.h"
#include "ui/PzTextPopupHandler.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float PI = 3.14159265358979f;
constexpr glm::vec4 MARKER_IDLE{0.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 MARKER_HIT{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 MARKER_WRONG{1.0f, 0.0f, 1.0f, 1.0f};
constexpr const char* SOUND_LOCKED = "TargetLocked";
constexpr const char* SOUND_WRONG = "Incorrect";

using Haptic = Pz::PzHaptics::Pattern;
// The aim's haptic pulses follow the player's vibration switch (PzHaptics).
void HapticPulse(Haptic pattern) { Pz::PzHaptics::Play(pattern); }

TqLevelManager* LevelManager() { return TqLevelManager::I.Get(); }

void SetShown(eng::GameObject* o, bool shown)
{
    if (o)
        o->SetActive(shown);
}

// Depth is dropped, so circles and marker at different z still compare by their place on the
// screen.
float PlaneDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a) - glm::vec2(b)); }

// A press on an interface control belongs to that control: its click handler may
// already have restarted the aim this very frame (the tutorial's end control does).
bool PressTouchedNoControl()
{
    eng::EventSystem* es = eng::EventSystem::current();
    return !es || es->currentSelectedGameObject() == nullptr;
}

// 0 counts as positive, as the tutorial's crossing test needs.
bool IsNonNegative(float v) { return v >= 0.0f; }

} // namespace

// ---------------------------------------------------------------- creation

void TqTargetMov::Awake()
{
    // The state is already the horizontal sweep, but with the marker hidden below OnUpdate stops
    // early until StartMove shows it.
    m_dir.x = 1.0f;
    if (eng::Transform* marker = m_target.Get())
        marker->gameObject().SetActive(false);
    if (eng::TextGraphic* missed = m_missedText.Get())
        missed->gameObject().SetActive(false);

    float speedFactor = 1.0f;
    float sizeFactor = 1.0f;
    // The speed goes into the phase rate in AdvancePhase, the size to each circle in the loop
    // below.
    TqLevelManager::GetAnimSpeed(UserData::GetCurrLevel(), speedFactor, sizeFactor);
    m_speedFactor = speedFactor;
    for (const auto& ref : m_targetsHandler) {
        if (TqTargetHandler* h = ref.Get()) {
            // SetTarget hands out only inactive circles, so the pool has to start switched off.
            h->gameObject().SetActive(false);
            h->SetSizeFactor(sizeFactor);
        }
    }
    SetHandShown(false);
    if (TqArrows* arrows = m_arrows.Get())
        arrows->gameObject().SetActive(false);
    m_shouldShowTUT = !UserData::IsTUTShown();
    m_targeting.clear();
}

// ---------------------------------------------------------------- circles

void TqTargetMov::OnReady(TqBottle* b)
{
    if (b)
        SetTarget(b);
}

void TqTargetMov::SetTarget(TqBottle* b)
{
    // A bottle that already has a circle keeps it, so repeated calls do not use up the pool. A
    // null b matches an empty circle here and returns too, as long as one is empty.
    for (const auto& ref : m_targetsHandler)
        if (const TqTargetHandler* h = ref.Get(); h && h->Bottle() == b)
            return;
    for (const auto& ref : m_targetsHandler) {
        TqTargetHandler* h = ref.Get();
        // A free circle must be both inactive and without a bottle; the bottle is set before Ready
        // plays the appearance.
        if (h && !h->gameObject().activeSelf() && !h->Bottle()) {
            h->SetCurrentBottle(b);
            h->Ready();
            return;
        }
    }
    // Each circle is taken, so this bottle gets none and cannot be aimed at.
    eng::Log::Error("GetTarget FAILED");
}

void TqTargetMov::RemoveTarget(TqBottle* b)
{
    if (!b)
        return;
    for (const auto& ref : m_targetsHandler) {
        TqTargetHandler* h = ref.Get();
        if (!h || h->Bottle() != b)
            continue;
        // The circle leaves m_targeting before it loses its bottle; otherwise IsTargeting would
        // stay true for a circle that holds nothing.
        std::erase_if(m_targeting, [h](const eng::Ref<TqTargetHandler>& t) { return t.Get() == h; });
        h->SetCurrentBottle(nullptr);
    }
}

std::vector<TqTargetHandler*> TqTargetMov::GetActiveTargets() const
{
    std::vector<TqTargetHandler*> out;
    for (const auto& ref : m_targetsHandler)
        if (TqTargetHandler* h = ref.Get(); h && h->Bottle() && h->gameObject().activeSelf())
            out.push_back(h);
    return out;
}

std::vector<TqTargetHandler*> TqTargetMov::GetUnActiveTargets() const
{
    std::vector<TqTargetHandler*> out;
    for (const auto& ref : m_targetsHandler)
        if (TqTargetHandler* h = ref.Get(); h && h->Bottle() && !h->gameObject().activeSelf())
            out.push_back(h);
    return out;
}

void TqTargetMov::SetTargetsActive()
{
    for (const auto& ref : m_targetsHandler)
        if (TqTargetHandler* h = ref.Get(); h && h->gameObject().activeSelf())
            h->Active();
    // A second call within the wait replaces the pending routine, so MoveTarget runs once, a
    // quarter second after the last call.
    if (m_targetsActiveRoutine)
        StopCoroutine(m_targetsActiveRoutine);
    m_targetsActiveRoutine = StartCoroutine(OnTargetsActive());
}

void TqTargetMov::SetBottlesActive()
{
    // GetActiveTargets lists only circles that hold a bottle, so Bottle() needs no null check
    // here.
    for (TqTargetHandler* h : GetActiveTargets())
        h->Bottle()->ActiveCap();
}

bool TqTargetMov::HasTarget() const
{
    return std::any_of(m_targetsHandler.begin(), m_targetsHandler.end(),
                       [](const eng::Ref<TqTargetHandler>& h) { return h && h->IsInUse(); });
}

TqTargetHandler* TqTargetMov::GetFirstTarget() const
{
    for (const auto& ref : m_targetsHandler)
        if (TqTargetHandler* h = ref.Get(); h && h->IsInUse())
            return h;
    // With no circle in use this falls back to the first of the pool, which may hold no bottle, or
    // to null; callers have to test the result.
    return m_targetsHandler.empty() ? nullptr : m_targetsHandler.front().Get();
}

glm::vec2 TqTargetMov::GetXRange() const
{
    // The result holds the lowest x in its x and the highest in its y. With no circle in use it
    // stays inverted, which is why UpdateXRange asks HasTarget before using it.
    glm::vec2 range(1000000.0f, -1000000.0f);
    for (const auto& ref : m_targetsHandler) {
        if (const TqTargetHandler* h = ref.Get(); h && h->IsInUse()) {
            const float x = h->transform().position().x;
            range = glm::vec2(std::min(range.x, x), std::max(range.y, x));
        }
    }
    return range;
}

glm::vec2 TqTargetMov::GetYRange() const
{
    // Here the vector's x is the lowest screen y and its y the highest: circles at heights 300 and
    // 700 give (300, 700).
    glm::vec2 range(1000000.0f, -1000000.0f);
    for (const auto& ref : m_targetsHandler) {
        if (const TqTargetHandler* h = ref.Get(); h && h->IsInUse()) {
            const float y = h->transform().position().y;
            range = glm::vec2(std::min(range.x, y), std::max(range.y, y));
        }
    }
    return range;
}

TqTargetHandler* TqTargetMov::ClosestXTarget(const glm::vec3& pos) const
{
    TqTargetHandler* best = nullptr;
    float bestDistance = 0.0f;
    for (const auto& ref : m_targetsHandler) {
        TqTargetHandler* h = ref.Get();
        if (!h || !h->IsInUse())
            continue;
        const float d = std::fabs(h->transform().position().x - pos.x);
        if (!best || d < bestDistance) { // strict: the earlier circle keeps a tie
            best = h;
            bestDistance = d;
        }
    }
    return best;
}

std::vector<eng::Ref<TqTargetHandler>> TqTargetMov::GetClosestXTarget(const glm::vec3& pos) const
{
    std::vector<eng::Ref<TqTargetHandler>> out;
    if (TqTargetHandler* best = ClosestXTarget(pos))
        out.emplace_back(best);
    return out;
}

// Measures on both axes, as StopY knows the whole point by then. The result can therefore differ
// from the circle that StopX put into m_targeting.
TqTargetHandler* TqTargetMov::GetClosestTarget(const glm::vec3& pos) const
{
    TqTargetHandler* best = nullptr;
    float bestDistance = 0.0f;
    for (const auto& ref : m_targetsHandler) {
        TqTargetHandler* h = ref.Get();
        if (!h || !h->IsInUse())
            continue;
        const float d = PlaneDistance(h->transform().position(), pos);
        if (!best || d < bestDistance) {
            best = h;
            bestDistance = d;
        }
    }
    return best;
}

// Averages the world aim points of the circles picked by StopX, or of all circles in use while
// none is picked. Bottles without an aim point are left out of both sum and count; if nothing
// counts, the result is the origin.
glm::vec3 TqTargetMov::GetCenterTargetWorldPos() const
{
    glm::vec3 sum(0.0f);
    int count = 0;
    auto add = [&](const TqTargetHandler* h) {
        const TqBottle* b = h ? h->Bottle() : nullptr;
        if (b && b->m_aimTarget) {
            sum += b->m_aimTarget->position();
            ++count;
        }
    };
    if (!m_targeting.empty()) {
        for (const auto& ref : m_targeting)
            add(ref.Get());
    } else {
        for (const auto& ref : m_targetsHandler)
            if (const TqTargetHandler* h = ref.Get(); h && h->IsInUse())
                add(h);
    }
    return count > 0 ? sum / static_cast<float>(count) : glm::vec3(0.0f);
}

glm::vec3 TqTargetMov::GetCenterTargetPos() const
{
    glm::vec3 sum(0.0f);
    int count = 0;
    for (const auto& ref : m_targetsHandler) {
        if (const TqTargetHandler* h = ref.Get(); h && h->IsInUse()) {
            sum += h->transform().position();
            ++count;
        }
    }
    return count > 0 ? sum / static_cast<float>(count) : glm::vec3(0.0f);
}

// A point on any circle's bottle is not a miss. Only when all of those are passed by is the level
// manager asked about its bottles, and without a manager the point counts as missed.
bool TqTargetMov::IsAimMissed(const glm::vec3& pos) const
{
    for (const auto& ref : m_targetsHandler)
        if (const TqTargetHandler* h = ref.Get(); h && h->Bottle() && !h->IsMissed(pos))
            return false;
    const TqLevelManager* lm = LevelManager();
    return !lm || lm->IsMissedBottles(pos);
}

// ---------------------------------------------------------------- sweep

float TqTargetMov::ScaleFactor() const
{
    // Turns design pixels into screen pixels, the unit of marker and circle positions; 1 when
    // there is no canvas.
    const eng::Canvas* canvas = m_canvas.Get();
    return canvas ? canvas->scaleFactor() : 1.0f;
}

float TqTargetMov::MarginFactor() const
{
    // Level 2 gives 0.75 + 0.25 * 0.5 = 0.875, so the X margin is 157.5 of its 180 design pixels.
    const float level = static_cast<float>(UserData::GetCurrLevel());
    return 0.75f + 0.25f * std::clamp(0.25f * level, 0.0f, 1.0f);
}

void TqTargetMov::UpdateXRange()
{
    const glm::vec2 range = GetXRange();
    const float margin = MarginFactor() * X_OFFSET_TARGET * ScaleFactor();
    // A missing limit marker becomes a value so far out that the circle's own margin wins in the
    // min and max below.
    const float left = m_leftMarker ? m_leftMarker->position().x : -1000000.0f;
    const float right = m_rightMarker ? m_rightMarker->position().x : 1000000.0f;
    // Without a circle in use the empty range would fling the marker a million pixels
    // off the screen; it sweeps between the limits instead (taps are ignored anyway).
    if (!HasTarget()) {
        m_centerX = glm::vec2(left, right);
        return;
    }
    // The sweep passes the outer circles by the margin but stops at the limit markers. At level 4
    // and scale 1, circles at x 400 and 600 give 220 to 780, if the limits lie further out.
    m_centerX = glm::vec2(std::max(left, range.x - margin), std::min(right, range.y + margin));
}

void TqTargetMov::UpdateYRange()
{
    const glm::vec2 range = GetYRange();
    const float margin = MarginFactor() * Y_OFFSET_TARGET * ScaleFactor();
    const float bottom = m_bottomMarker ? m_bottomMarker->position().y : -1000000.0f;
    const float top = m_topMarker ? m_topMarker->position().y : 1000000.0f;
    if (!HasTarget()) {
        m_centerY = glm::vec2(bottom, top);
        return;
    }
    m_centerY = glm::vec2(std::max(bottom, range.x - margin), std::min(top, range.y + margin));
}

// Inverts the sweep formula in OnUpdate, offset = rangDis * 0.5 * sin(PI * phase). An offset of
// 100 in a range of 400 gives asin(0.5) / PI, about 0.167. The result lies between -0.5 and 0.5,
// the part of the wave that moves towards larger coordinates.
float TqTargetMov::GetTimerForTarget(float offset, float rangDis)
{
    const float half = rangDis * 0.5f;
    if (half == 0.0f)
        return 0.0f;
    // A target just outside the range (rounding) is met at the sweep's end, not at NaN.
    return std::asin(std::clamp(offset / half, -1.0f, 1.0f)) / PI;
}

bool TqTargetMov::IsMarkerShown() const
{
    const eng::Transform* marker = m_target.Get();
    return marker && marker->gameObject().activeSelf();
}

bool TqTargetMov::IsHandShown() const
{
    const TqTUTHand* hand = m_tutHand.Get();
    return hand && hand->gameObject().activeSelf();
}

void TqTargetMov::SetHandShown(bool shown)
{
    if (TqTUTHand* hand = m_tutHand.Get())
        hand->gameObject().SetActive(shown);
}

// Switching the image off and on again makes whatever is tied to its activation start over.
void TqTargetMov::RestartMarkerImage()
{
    if (eng::Image* image = m_targetImage.Get()) {
        image->gameObject().SetActive(false);
        image->gameObject().SetActive(true);
    }
}

void TqTargetMov::SetMarkerColour(const glm::vec4& c)
{
    if (eng::Image* image = m_targetImage.Get())
        image->SetColor(c);
}

// ResetMe comes first because it puts back the X direction and phase 0; the ranges are then ready
// for the next OnUpdate. m_isMissX is cleared here and not in ResetMe, so a bare reset keeps a
// sweep that was waited out on record.
void TqTargetMov::StartMove()
{
    ResetMe(glm::vec3(0.0f));
    if (eng::Transform* marker = m_target.Get())
        marker->gameObject().SetActive(true);
    m_isMissX = false;
    UpdateXRange();
    UpdateYRange();
}

void TqTargetMov::HideMoveTarget()
{
    if (eng::Transform* marker = m_target.Get())
        marker->gameObject().SetActive(false);
}

void TqTargetMov::HideAim()
{
    HideMoveTarget();
    SetShown(m_vLine.Get(), false);
    SetShown(m_hLine.Get(), false);
    for (const eng::Ref<TqTargetHandler>& circle : m_targetsHandler)
        if (circle)
            circle->gameObject().SetActive(false);
}

void TqTargetMov::ResetMe(const glm::vec3& pos)
{
    // OnUpdate recomputes x and y from the ranges on its next sweeping frame, so only the z given
    // here lasts.
    if (eng::Transform* marker = m_target.Get())
        marker->SetPosition(pos);
    // Phase 0 is the middle of the range, and with the offsets cleared the sweep is centred on it
    // again.
    m_timer = 0.0f;
    m_dir = glm::vec3(1.0f, 0.0f, 0.0f);
    m_offset = glm::vec3(0.0f);
    SetMarkerColour(MARKER_IDLE);
    // The vertical line goes with the X sweep; StopX adds the horizontal one for the Y sweep.
    SetShown(m_vLine.Get(), true);
    SetShown(m_hLine.Get(), false);
    m_targeting.clear();
    for (const auto& ref : m_targetsHandler) {
        if (TqTargetHandler* h = ref.Get()) {
            h->ResetGlow();
            SetShown(h->m_perfectText.Get(), false);
        }
    }
}

void TqTargetMov::SetTUTShown()
{
    // The flag falls before the restart, so an AutoResetTargetForTUT still waiting sees it and
    // leaves the new aim alone.
    m_shouldShowTUT = false;
    ResetMe(glm::vec3(0.0f));
    if (TqLevelManager* lm = LevelManager())
        lm->MoveTarget();
    SetHandShown(false);
}

void TqTargetMov::OnBottleSkinChange(int bottle)
{
    // An index outside the sprite list keeps the present sprite.
    if (bottle < 0 || bottle >= static_cast<int>(m_targetSkinSprs.size()))
        return;
    if (eng::Image* image = m_targetImage.Get())
        image->SetOverrideSprite(m_targetSkinSprs[static_cast<size_t>(bottle)]);
}

// ---------------------------------------------------------------- the frame

void TqTargetMov::OnUpdate()
{
    const int skin = UserData::GetCurrentBottle();
    if (skin != m_currBottleSkin) {
        m_currBottleSkin = skin;
        OnBottleSkinChange(skin);
    }
    // The circles follow their bottles first, since the ranges below are built from their
    // positions.
    for (const auto& ref : m_targetsHandler)
        if (TqTargetHandler* h = ref.Get())
            h->UpdateTargetPos();
    // During the Y sweep the X range stays frozen: m_offset.x was measured from its centre, and a
    // range that moved would carry the marker off the x the player chose.
    if (IsSweepingX()) {
        UpdateXRange();
        UpdateYRange();
    } else if (IsSweepingY()) {
        UpdateYRange();
    }
    eng::Transform* marker = m_target.Get();
    if (m_dir == glm::vec3(0.0f) || !IsMarkerShown())
        return;

    // In the tutorial the player's own presses are ignored and the hand's finished gesture counts
    // as the tap, so no tap can come before the hand is shown.
    bool tap = false;
    if (!m_shouldShowTUT)
        tap = eng::Input::GetMouseButtonDown(0) && PressTouchedNoControl();
    else if (IsHandShown())
        tap = m_tutHand->IsFinished();

    // The offsets shift the centre to the stopped coordinate, so an axis that no longer sweeps
    // stays where it was stopped.
    const float cx = (m_centerX.x + m_centerX.y) * 0.5f + m_offset.x;
    const float cy = (m_centerY.x + m_centerY.y) * 0.5f + m_offset.y;
    const float width = std::fabs(m_centerX.x - m_centerX.y);
    const float height = std::fabs(m_centerY.x - m_centerY.y);
    glm::vec3 pos = marker->position();
    if (TqArrows* arrows = m_arrows.Get())
        arrows->transform().SetPosition(glm::vec3(cx, cy, pos.z + m_offset.z));
    // Half a sine makes the swing reach exactly the range's ends: phase 0 is the centre, 0.5 the
    // upper end, 1 the centre again and 1.5 the lower end. For a range of 220 to 780 the marker is
    // at 780 at phase 0.5 and at 220 at 1.5.
    const float wave = std::sin(PI * m_timer) * 0.5f;
    pos.x = cx + width * m_dir.x * wave;
    pos.y = cy + height * m_dir.y * wave;
    marker->SetPosition(pos);

    TqLevelManager* lm = LevelManager();
    // Waiting past the lower end ends the strike mode, but not before the first X stop has been
    // made. m_isMissX limits this to once per StartMove and also withholds the strike in StopY.
    if (!m_firstTap && !m_isMissX && m_timer > MISS_PHASE) {
        if (lm)
            lm->ResetStrireMode();
        m_isMissX = true;
    }

    if (m_shouldShowTUT)
        TutorialGuide(cx, cy, width, height);
    // Stored after TutorialGuide, which compares it with this frame's position to find a crossing,
    // and read back from the marker because the guide may have moved it.
    m_oldTargetPos = marker->position();

    if (tap && lm && lm->IsReadyToKick() && (!m_shouldShowTUT || IsHandShown()) && HasTarget()) {
        // One tap stops one sweep. StopX sets the Y direction, so without the else the same tap
        // would go on into StopY.
        if (IsSweepingX())
            StopX(cx);
        else if (IsSweepingY())
            StopY(cy);
    }

    // The phase stands still while the hand is shown, which holds the marker on the circle until
    // the gesture is done.
    if (!IsHandShown() && IsMarkerShown())
        AdvancePhase(width, height);
}

// Halts the marker on the first circle and brings in the hand. It waits until the phase has passed
// 0.5 on X or 0.25 on Y, so the player sees the marker move first.
void TqTargetMov::TutorialGuide(float cx, float cy, float width, float height)
{
    const bool sweepX = IsSweepingX() && m_timer > 0.5f;
    const bool sweepY = !IsSweepingX() && IsSweepingY() && m_timer > 0.25f;
    TqTargetHandler* first = GetFirstTarget();
    eng::Transform* marker = m_target.Get();
    if (!(sweepX || sweepY) || !first || !marker)
        return;
    const int axis = sweepX ? 0 : 1;
    const float circle = first->transform().position()[axis];
    glm::vec3 pos = marker->position();
    // Equal signs mean the marker is still on the same side of the circle. With the circle at 500,
    // a step from 510 to 495 changes the sign and the marker is set to 500.
    if (IsNonNegative(m_oldTargetPos[axis] - circle) == IsNonNegative(pos[axis] - circle))
        return;
    if (!IsHandShown()) {
        SetHandShown(true);
        m_tutHand->SetTUT(sweepX);
    }
    pos[axis] = circle;
    marker->SetPosition(pos);
    // The phase has to match the new position, or the next OnUpdate would move the marker off the
    // circle again. A circle 140 right of the centre in a width of 560 gives about 0.167.
    m_timer = sweepX ? GetTimerForTarget(circle - cx, width) : GetTimerForTarget(circle - cy, height);
}

void TqTargetMov::StopX(float cx)
{
    eng::Transform* marker = m_target.Get();
    glm::vec3 pos = marker->position();
    if (IsHandShown()) {
        if (const TqTargetHandler* first = GetFirstTarget())
            pos.x = first->transform().position().x;
        marker->SetPosition(pos);
    }
    m_offset.x = pos.x - cx;
    m_offset.y = 0.0f;
    m_dir = glm::vec3(0.0f, 1.0f, 0.0f);
    m_timer = 0.0f;
    RestartMarkerImage();
    Pz::PzAudioManager::Play(SOUND_LOCKED);
    HapticPulse(Haptic::Light);
    m_skipCount = SKIP_FRAMES;
    m_firstTap = false;
    SetShown(m_hLine.Get(), true);
    SetHandShown(false);
    m_targeting.clear(); // GetClosestXTarget, into the list's own buffer: a stop allocates nothing
    if (TqTargetHandler* closest = ClosestXTarget(marker->position()))
        m_targeting.emplace_back(closest);
    UpdateYRange();
    if (TqLevelManager* lm = LevelManager())
        if (TqPlayer* player = lm->m_player.Get())
            player->PreKick();
}

void TqTargetMov::StopY(float cy)
{
    eng::Transform* marker = m_target.Get();
    TqLevelManager* lm = LevelManager();
    // The hand has to be checked before it is hidden below, as its presence decides whether the
    // marker is put onto the circle.
    if (IsHandShown()) {
        if (const TqTargetHandler* first = GetFirstTarget()) {
            const glm::vec3 c = first->transform().position();
            marker->SetPosition(glm::vec3(c.x, c.y, marker->position().z));
        }
    }
    SetHandShown(false);
    // With no direction left OnUpdate returns early and the marker rests on the chosen point until
    // ResetMe starts a new aim.
    m_dir = glm::vec3(0.0f);
    const glm::vec3 pos = marker->position();
    m_offset.y = pos.y - cy;
    m_timer = 0.0f;
    RestartMarkerImage();

    TqTargetHandler* target = GetClosestTarget(pos);
    if (!target)
        return;
    HapticPulse(Haptic::Medium);
    const TqLevelEntity* level = lm->m_currLevel.Get();
    // A bottle for which CheckDepend answers true must not be hit yet, even by an exact aim.
    const bool locked = level && level->CheckDepend(target->Bottle());
    const bool inside = target->IsInTarget(pos);

    if (locked || !inside) {
        lm->ResetHitCap();
        // A stop that still touches a bottle, or lies inside a locked circle, becomes a bad kick
        // and the level is being lost. One that touches no bottle is a plain miss, which OnMissed
        // settles.
        if (!IsAimMissed(pos) || (locked && inside)) {
            RestartMarkerImage();
            SetMarkerColour(MARKER_WRONG);
            Pz::PzAudioManager::Play(SOUND_WRONG);
            HapticPulse(Haptic::Failure);
            lm->KickBottle(target, false, true);
            lm->Losing();
        } else {
            if (m_missedRoutine)
                StopCoroutine(m_missedRoutine);
            m_missedRoutine = StartCoroutine(OnMissed(MISSED_TEXT));
            Pz::PzAudioManager::Play(SOUND_WRONG);
            HapticPulse(Haptic::Failure);
        }
        return;
    }

    const bool perfect = target->IsInPerfect(pos);
    Pz::PzAudioManager::Play(SOUND_LOCKED);
    SetMarkerColour(MARKER_HIT);
    if (eng::GameObject* label = target->m_perfectText.Get()) {
        label->transform().SetLocalScale(glm::vec3(1.0f));
        label->SetActive(perfect);
    }
    target->Glow(perfect);
    // A tutorial hit kicks nothing; the aim only starts over after a second.
    if (m_shouldShowTUT) {
        StartCoroutine(AutoResetTargetForTUT());
    } else {
        lm->KickBottle(target, perfect, false);
        lm->HitCap(perfect, target->GetDistanceFactor(pos));
    }
    // The strike grows only if no sweep of this aim was waited out.
    if (!m_isMissX)
        if (TqBonusBar* bar = lm->m_bonusBar.Get())
            bar->IncreaseStrike();
}

void TqTargetMov::AdvancePhase(float width, float height)
{
    if (m_skipCount > 0) {
        --m_skipCount;
        return;
    }
    // The rate follows the reference length over the range length, so wide ranges have a slower
    // phase. At scale 1 a width of 560 gives r of about 0.92 and c of about 0.96. A zero range
    // takes r = 5 instead of dividing by zero.
    const float s = ScaleFactor();
    float c = 1.0f;
    if (IsSweepingX()) {
        const float r = width > 0.0f ? s * RATE_REFERENCE / width : 5.0f;
        // The floor joins the slope without a jump, as r = 0.1 gives 1 - 0.45 = 0.55. The Y case
        // runs 0.1 higher throughout.
        c = r < 0.1f ? 0.55f : 1.0f + (std::min(r, 5.0f) - 1.0f) * 0.5f;
    } else if (IsSweepingY()) {
        const float r = height > 0.0f ? s * RATE_REFERENCE / height : 5.0f;
        c = r < 0.1f ? 0.65f : 1.1f + (std::min(r, 5.0f) - 1.0f) * 0.5f;
    }
    // The cap applies after the level's speed factor. With a factor of 1 it takes hold on X from r
    // = 1.9, a width of about 271 at scale 1.
    m_timer += eng::Time::deltaTime * std::min(c * m_speedFactor, MAX_RATE);
}

// ---------------------------------------------------------------- routines

eng::Routine TqTargetMov::OnTargetsActive()
{
    co_await eng::WaitForSeconds(0.25f);
    // Cleared before MoveTarget, so a SetTargetsActive called from there does not try to stop this
    // routine.
    m_targetsActiveRoutine = {};
    if (TqLevelManager* lm = LevelManager())
        lm->MoveTarget();
}

eng::Routine TqTargetMov::AutoResetTargetForTUT()
{
    co_await eng::WaitForSeconds(1.0f);
    // The tutorial may have ended during the wait; its aim has been restarted for real
    // play then, and resetting it again would undo the player's stops (and a wind-up
    // after the kick cuts the kick off before it lands).
    if (!m_shouldShowTUT)
        co_return;
    ResetMe(glm::vec3(0.0f));
    if (TqLevelManager* lm = LevelManager())
        lm->MoveTarget();
}

// The text is taken by value because the coroutine may outlive the caller's string.
eng::Routine TqTargetMov::OnMissed(std::string missed)
{
    if (TqLevelManager* lm = LevelManager()) {
        // The strike mode and the life go before the wait; Lose follows once the word has been
        // shown for half a second.
        lm->ResetStrireMode();
        lm->RemoveLife();
    }
    if (eng::TextGraphic* label = m_missedText.Get()) {
        if (const eng::Transform* marker = m_target.Get())
            label->transform().SetPosition(marker->position());
    }
    RestartMarkerImage();
    if (eng::TextGraphic* label = m_missedText.Get()) {
        label->gameObject().SetActive(true);
        label->SetText(missed);
    } else if (Pz::PzTextPopupHandler* popups = Pz::PzTextPopupHandler::I.Get()) {
        // Without a label of its own the aim shows the word as a floating text.
        if (const eng::Transform* marker = m_target.Get())
            popups->ShowText(glm::vec3(glm::vec2(marker->position()), 0.0f), missed, MISSED_POPUP_SPEED);
    }
    SetMarkerColour(MARKER_WRONG);
    co_await eng::WaitForSeconds(0.5f);
    if (eng::TextGraphic* label = m_missedText.Get())
        label->gameObject().SetActive(false);
    // The handle is dropped before Lose, so a later miss does not stop a routine that is already
    // ending.
    m_missedRoutine = {};
    if (TqLevelManager* lm = LevelManager())
        lm->Lose(true);
}

// m_targeting, m_swipeControl and the routine handles are not listed; StopX fills m_targeting anew
// for each aim.
void TqTargetMov::Reflect(eng::Fields& f)
{
    f.Field("m_target", m_target);
    f.Field("m_targetImage", m_targetImage);
    f.Field("m_leftMarker", m_leftMarker);
    f.Field("m_rightMarker", m_rightMarker);
    f.Field("m_topMarker", m_topMarker);
    f.Field("m_bottomMarker", m_bottomMarker);
    f.Field("m_dir", m_dir);
    f.Field("m_centerPos", m_centerPos);
    f.Field("m_offset", m_offset);
    f.Field("m_timer", m_timer);
    f.Field("m_canvas", m_canvas);
    f.Field("m_missedText", m_missedText);
    f.Field("m_targetsHandler", m_targetsHandler);
    f.Field("m_skipCount", m_skipCount);
    f.Field("m_speedFactor", m_speedFactor);
    f.Field("m_isMissX", m_isMissX);
    f.Field("m_firstTap", m_firstTap);
    f.Field("m_hLine", m_hLine);
    f.Field("m_vLine", m_vLine);
    f.Field("m_tutHand", m_tutHand);
    f.Field("m_arrows", m_arrows);
    f.Field("m_shouldShowTUT", m_shouldShowTUT);
    f.Field("m_targetSkinSprs", m_targetSkinSprs);
    f.Field("m_currBottleSkin", m_currBottleSkin);
    f.Field("m_oldTargetPos", m_oldTargetPos);
    f.Field("m_centerX", m_centerX);
    f.Field("m_centerY", m_centerY);
}

ENG_REGISTER_COMPONENT(TqTargetMov)
