/*
 * Slides an object between local positions with coroutines that move it a little every frame.
 * Awake records the resting position and OnMovIn returns to that record, so Awake has to run
 * first. OnMovOut starts from wherever the object is by then and ends by deactivating it.
 */
#include "gameplay/objects/TqBottleBehaviourInOut.h"

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

void TqBottleBehaviourInOut::Awake()
{
    // Taken before the offset is added; recorded afterwards, the slide in would have no distance
    // to cover.
    m_orgPos = transform().localPosition();
    // It waits off its spot until the bottle is activated.
    if (glm::length(m_inDir) > MIN_IN_OFFSET)
        transform().SetLocalPosition(m_orgPos + m_inDir);
}

void TqBottleBehaviourInOut::MovIn()
{
    // The same threshold as in Awake, so an object that was not moved off its spot is not slid
    // either.
    if (glm::length(m_inDir) > MIN_IN_OFFSET)
        StartCoroutine(OnMovIn());
}

void TqBottleBehaviourInOut::MovOut()
{
    if (glm::length(m_outDir) > eng::EPSILON)
        StartCoroutine(OnMovOut());
}

eng::Routine TqBottleBehaviourInOut::OnMovIn()
{
    const glm::vec3 desired = m_orgPos;
    glm::vec3 pos = transform().localPosition();
    glm::vec3 velocity{0.0f};
    co_await eng::WaitForEndOfFrame();
    while (glm::distance(pos, desired) >= ARRIVE_DISTANCE) {
        pos = eng::SmoothDamp(pos, desired, velocity, IN_SMOOTH_TIME, eng::INFINITY_F, eng::Time::deltaTime);
        transform().SetLocalPosition(pos);
        co_await eng::NextFrame();
    }
    transform().SetLocalPosition(desired);
}

eng::Routine TqBottleBehaviourInOut::OnMovOut()
{
    co_await eng::NextFrame();
    glm::vec3 pos = transform().localPosition();
    // Relative to the present position, not m_orgPos, so a displaced bottle leaves from where it
    // is.
    const glm::vec3 desired = pos + m_outDir;
    glm::vec3 velocity{0.0f};
    while (glm::distance(pos, desired) >= ARRIVE_DISTANCE) {
        pos = eng::SmoothDamp(pos, desired, velocity, OUT_SMOOTH_TIME, eng::INFINITY_F, eng::Time::deltaTime);
        transform().SetLocalPosition(pos);
        co_await eng::NextFrame();
    }
    // Hidden where it arrived, not snapped onto the goal.
    gameObject().SetActive(false);
}

void TqBottleBehaviourInOut::Reflect(eng::Fields& f)
{
    f.Field("m_inDir", m_inDir);
    f.Field("m_outDir", m_outDir);
    f.Field("m_orgPos", m_orgPos);
}

ENG_REGISTER_COMPONENT(TqBottleBehaviourInOut)
