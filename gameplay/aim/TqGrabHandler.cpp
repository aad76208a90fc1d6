/*
 * Moves a hand to a bottle and back out, with the bottle attached on the way back. ShowGrabHand
 * works out the grab point and places the hand, then a coroutine shows it, moves it in, takes the
 * bottle along and hides both. A single hand serves all calls, so only one such coroutine may run
 * at a time.
 */
#include "gameplay/aim/TqGrabHandler.h"

#include "gameplay/objects/TqBottle.h"
#include "gameplay/objects/TqGrabHand.h"

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"

namespace {

// Prefers the rigidbody's position, falling back to the bottle's own transform when there is no
// body.
glm::vec3 BodyPosition(const TqBottle& bottle)
{
    if (const eng::Rigidbody* body = bottle.m_bodyRgBody.Get())
        return body->transform().position();
    return bottle.transform().position();
}

} // namespace

void TqGrabHandler::Awake()
{
    if (TqGrabHand* hand = m_hand.Get())
        hand->gameObject().SetActive(false);
}

void TqGrabHandler::ShowGrabHand(TqBottle* bottle, const glm::vec3& centerPos)
{
    TqGrabHand* hand = m_hand.Get();
    if (!bottle || !hand)
        return;
    const glm::vec3 pos = BodyPosition(*bottle) + glm::vec3(0.0f, GRAB_HEIGHT, 0.0f);
    // The fixed -0.1 replaces the height difference, so the hand starts almost level with the grab
    // point: with offsets 3 and 4 it stands 5 units away and about 0.1 lower.
    glm::vec3 d(centerPos.x - pos.x, -0.1f, centerPos.z - pos.z);
    const float len = glm::length(d);
    d = len > 0.00001f ? d / len : glm::vec3(0.0f);
    hand->transform().SetPosition(pos + d * START_DISTANCE);
    // A second bottle taken out before the first is back starts the hand over.
    if (m_grabRoutine)
        StopCoroutine(m_grabRoutine);
    m_grabRoutine = StartCoroutine(OnGrabHandShow(eng::Ref<TqBottle>(bottle), pos));
}

eng::Routine TqGrabHandler::OnGrabHandShow(eng::Ref<TqBottle> bottle, glm::vec3 pos)
{
    co_await eng::WaitForEndOfFrame();
    TqGrabHand* hand = m_hand.Get();
    if (!hand)
        co_return;
    hand->gameObject().SetActive(true);
    const glm::vec3 orgPos = hand->transform().position();
    glm::vec3 handPos = orgPos;
    glm::vec3 velocity(0.0f);
    // Smoothing slows down near the target, so the loop ends within REACH_DISTANCE instead of
    // waiting for an exact hit.
    while (glm::length(handPos - pos) > REACH_DISTANCE) {
        handPos = eng::SmoothDamp(handPos, pos, velocity, eng::Time::deltaTime * SMOOTH_FRAMES, eng::INFINITY_F,
                                  eng::Time::deltaTime);
        hand->transform().SetPosition(handPos);
        co_await eng::NextFrame();
        // The hand may go away during the wait, so the reference is read again before each further
        // use.
        if (!(hand = m_hand.Get()))
            co_return;
    }
    if (TqBottle* b = bottle.Get())
        b->transform().SetParent(&hand->transform(), true);
    handPos = hand->transform().position();
    // The way back starts from rest instead of carrying over the inward speed.
    velocity = glm::vec3(0.0f);
    while (glm::length(handPos - orgPos) > REACH_DISTANCE) {
        handPos = eng::SmoothDamp(handPos, orgPos, velocity, eng::Time::deltaTime * SMOOTH_FRAMES, eng::INFINITY_F,
                                  eng::Time::deltaTime);
        hand->transform().SetPosition(handPos);
        co_await eng::NextFrame();
        if (!(hand = m_hand.Get()))
            co_return;
    }
    hand->gameObject().SetActive(false);
    if (TqBottle* b = bottle.Get()) {
        // Detached first, so the bottle no longer hangs under the hand that the next grab reuses.
        b->transform().SetParent(nullptr, true);
        b->gameObject().SetActive(false);
    }
    m_grabRoutine = {};
}

void TqGrabHandler::Reflect(eng::Fields& f)
{
    f.Field("m_hand", m_hand);
}

ENG_REGISTER_COMPONENT(TqGrabHandler)
