// TqLevelManager's fair-play rules: a hit is only ever scored from the foot's or fist's
// contact with the cap (TqLevelManager.cpp, OnPlayerHitBottleCap). What happens when
// that contact never comes is decided here:
// - an accepted kick whose strike ends without meeting its cap is a content fault (the
//   cap is out of the character's reach): it is logged, nothing is scored and nothing
//   is lost, and the aim starts again; a second such kick at the same object clears it
//   without points, so that a broken layout cannot trap the player;
// - a cap that leaves its bottle without a kick (knocked by another body, or pushed by
//   the solver), or an object that falls below the floor, clears that object without
//   points; a body below the floor leaves play (it would fall for ever). When it
//   happens before anything was struck in the attempt, only the layout can have moved
//   it: that is a content fault too.
#include "gameplay/level/TqLevelManager.h"

#include "data/TimeManager.h"
#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/aim/TqPlayer.h"
#include "gameplay/aim/TqTargetMov.h"
#include "gameplay/level/TqLevelEntity.h"
#include "gameplay/level/TqLvlPlayerMarker.h"
#include "gameplay/objects/TqBottle.h"
#include "gameplay/objects/TqBottleBehaviourShowOnOut.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// An object's name as its file gives it.
std::string FileName(std::string name)
{
    if (const size_t clone = name.find("(Clone)"); clone != std::string::npos)
        name.erase(clone);
    return name;
}

std::string Metres(float m)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f m", static_cast<double>(m));
    return text;
}

} // namespace

std::string TqLevelManager::Describe(const TqBottle& b) const
{
    const std::string level = m_currLevel ? FileName(m_currLevel->gameObject().name()) : std::string("no level");
    return "level " + std::to_string(UserData::GetCurrLevel() + 1) + " (" + level + ") object \"" +
           FileName(b.gameObject().name()) + "\"";
}

void TqLevelManager::CheckKickEnd()
{
    TqBottle* b = m_targetingBottle.Get();
    if (!b || !m_hitCap || m_hit || m_isLosing) {
        m_kickTime = 0.0f;
        return;
    }
    m_kickTime += eng::Time::deltaTime;
    if ((m_kickTime >= KICK_MIN_TIME && StrikeOver()) || m_kickTime >= KICK_MAX_TIME)
        KickReachedNothing(*b);
}

void TqLevelManager::KickReachedNothing(TqBottle& b)
{
    const bool again = m_unreachedBottle.Get() == &b;
    std::string where;
    if (const eng::Transform* marker = m_currLevel && m_currLevel->m_playerMarker
                                           ? &m_currLevel->m_playerMarker->transform()
                                           : nullptr;
        marker && b.m_aimTarget) {
        glm::vec3 d = b.m_aimTarget->position() - marker->position();
        d.y = 0.0f;
        where = " (the cap is " + Metres(glm::length(d)) + " from where the character stood)";
    }
    eng::Log::Error("level manager: content fault: " + Describe(b) + ": the accepted kick reached no cap" + where +
                    (again ? "; a second time, so it counts as cleared, without points"
                           : "; nothing is scored or lost, the aim starts again"));
    m_kickTime = 0.0f;
    m_targetingBottle = nullptr;
    m_hitCap = false;
    b.CancelHitCap();
    TimeManager::Instance()->SetStop();
    if (again) {
        ClearWithoutHit(b);
        return;
    }
    m_unreachedBottle = &b;
    if (TqPlayer* player = m_player.Get()) {
        player->OnBottleActive(&b);
        player->SetCollition(false); // as while aiming; the next kick strikes again
    }
    MoveTarget();
}

void TqLevelManager::CheckLooseObjects()
{
    TqLevelEntity* level = m_currLevel.Get();
    if (!level || m_isLosing)
        return;
    const float floorY = level->transform().position().y - FALL_DEPTH;
    for (const auto& ref : level->m_bottles) {
        TqBottle* b = ref.Get();
        if (!b || !b->gameObject().activeInHierarchy())
            continue;
        bool fell = false;
        for (eng::Rigidbody* rb : {b->m_bodyRgBody.Get(), b->m_capRgBody.Get()}) {
            if (!rb || !rb->gameObject().activeInHierarchy() || rb->transform().position().y >= floorY)
                continue;
            rb->gameObject().SetActive(false);
            fell = true;
        }
        if (b->IsRemoved() || m_isFinished)
            continue;
        const char* what = fell                                ? "fell below the floor"
                           : b->IsBottle() && !b->IsCapSeated() ? "lost its cap without a kick"
                                                                : nullptr;
        if (!what)
            continue;
        if (m_anyStrike)
            eng::Log::Warning("level manager: " + Describe(*b) + " " + what + "; it counts as cleared, without points");
        else
            eng::Log::Error("level manager: content fault: " + Describe(*b) + " " + what +
                            " before anything was struck (the layout is not at rest); it counts as cleared, "
                            "without points");
        ClearWithoutHit(*b);
    }
}

void TqLevelManager::ClearWithoutHit(TqBottle& b)
{
    b.SetRemoved();
    ++m_bottleCount;
    SetSliderGoal();
    if (m_targetMov)
        m_targetMov->RemoveTarget(&b);
    if (m_currLevel)
        m_currLevel->OnDependRemoved(&b, glm::vec3(0.0f));
    if (m_unreachedBottle.Get() == &b)
        m_unreachedBottle = nullptr;
    if (m_targetingBottle.Get() == &b) {
        b.CancelHitCap();
        m_targetingBottle = nullptr;
        m_hitCap = false;
        TimeManager::Instance()->SetStop();
    }
    if (!b.m_isActivate) {
        b.m_isActivate = true; // not in play yet: it never comes in, but its companion does
        if (b.GetComponent<TqBottleBehaviourShowOnOut>())
            b.MovOut();
        return;
    }
    // In play: the cycle goes on as after a hit (the rest of its group, or the next
    // object), unless another object's kick is under way or the cycle already moves.
    // That cycle moves out only its own object, so this one goes out now: a companion
    // that takes its place must show before it is aimed at.
    if (m_targetingBottle || m_needSPawnBottle) {
        if (m_currentBottle.Get() != &b)
            b.MovOut();
        return;
    }
    m_currentBottle = &b;
    m_needSPawnBottle = true;
    m_stateTimer = 0.0f;
    if (m_targetMov)
        m_targetMov->HideMoveTarget();
}
