/*
 * Moves the engine's global time scale a step per Update, steered by two flags that the methods
 * here never set together. A slowdown has no time limit: it holds at the floor until
 * DoSlowmotion(true) starts the recovery or SetStop ends it.
 */
#include "data/TimeManager.h"

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <limits>

// An editor value outside 0..1 would make "slow motion" speed the game up.
float TimeManager::Floor() const { return std::clamp(slowdownFactor, 0.0f, 1.0f); }

void TimeManager::DoSlowmotion(bool reset)
{
    if (reset) {
        eng::Time::timeScale = Floor();
        m_isStop = true;
        m_isSlowMotion = false;
    } else {
        m_isSlowMotion = true;
        m_isStop = false;
    }
}

void TimeManager::SetStop()
{
    m_isStop = true;
    m_isSlowMotion = false;
    eng::Time::timeScale = 1.0f;
}

// Leaves the flags alone, so a slowdown in progress lowers the scale again at the next Update.
void TimeManager::ResetTime() { eng::Time::timeScale = 1.0f; }

void TimeManager::Awake() { m_durationTimer = 0.0f; }

void TimeManager::Update()
{
    m_durationTimer += eng::Time::deltaTime;
    // Unscaled time, because scaled time would shrink along with the scale and stretch both ramps.
    const float dt = eng::Time::unscaledDeltaTime;
    if (m_isSlowMotion) {
        eng::Time::timeScale = std::max(Floor(), eng::Time::timeScale - SLOWDOWN_RATE * dt);
    } else if (m_isStop) {
        // A recovery length of 0 (or less) means no recovery: back to normal at once.
        const float step = slowdownLength > 0.0f ? dt / slowdownLength : 1.0f;
        // With the default length 0.8, climbing from 0.2 to 1 takes 0.64 real seconds.
        eng::Time::timeScale = std::clamp(eng::Time::timeScale + step, 0.0f, 1.0f);
        if (eng::Time::timeScale >= 1.0f - std::numeric_limits<float>::epsilon()) {
            eng::Time::timeScale = 1.0f;
            m_isStop = false;
        }
    }
}

void TimeManager::Reflect(eng::Fields& f)
{
    f.Field("slowdownFactor", slowdownFactor);
    f.Field("slowdownLength", slowdownLength);
    f.Field("m_isStop", m_isStop);
    f.Field("m_isSlowMotion", m_isSlowMotion);
    f.Field("m_durationTimer", m_durationTimer);
}

ENG_REGISTER_COMPONENT(TimeManager)
