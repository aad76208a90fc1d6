/*
 * Places the target circle over the current bottle and judges stop positions against it.
 * SetCurrentBottle positions and shows the object, Active fades the circle in, and the distance
 * tests compare a position with radii measured from the object's centre to marker transforms.
 * These distances are taken in x and y only. SetLastBottle switches the hit radius from the
 * outside marker to the inside one and resets the timer that OnLastBottle uses to fade the ring
 * out.
 */
#include "gameplay/aim/TqTargetHandler.h"

#include "gameplay/objects/TqBottle.h"
#include "motion/PzMath.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <algorithm>

namespace {

void SetShown(const eng::Ref<eng::Image>& image, bool shown)
{
    if (eng::Image* i = image.Get())
        i->gameObject().SetActive(shown);
}

float PlaneDistance(const glm::vec3& a, const glm::vec3& b)
{
    // Dropping z keeps depth out of the result: (3, 4, 10) and (0, 0, 0) are 5 apart.
    return glm::length(glm::vec2(a) - glm::vec2(b));
}

} // namespace

TqBottle* TqTargetHandler::Bottle() const { return m_currentBottle.Get(); }

bool TqTargetHandler::IsInUse() const { return gameObject().activeSelf() && m_currentBottle; }

void TqTargetHandler::UpdateTargetPos()
{
    const TqBottle* bottle = m_currentBottle.Get();
    if (!bottle || !bottle->m_aimTarget)
        return;
    if (const eng::Camera* camera = eng::Camera::main())
        transform().SetPosition(camera->WorldToScreenPoint(bottle->m_aimTarget->position()));
}

void TqTargetHandler::SetCurrentBottle(TqBottle* b)
{
    if (eng::GameObject* label = m_perfectText.Get())
        label->SetActive(false);
    m_currentBottle = b;
    // Moved before it is shown, so the circle does not appear at the previous bottle's place; with
    // no bottle it keeps its position and is hidden.
    UpdateTargetPos();
    gameObject().SetActive(b != nullptr);
}

void TqTargetHandler::Ready()
{
    if (eng::CanvasGroup* group = m_canvasGroup.Get())
        group->SetAlpha(0.0f);
}

void TqTargetHandler::Active()
{
    gameObject().SetActive(true);
    ResetGlow();
    if (eng::Transform* perfect = m_perfectPoint.Get())
        perfect->gameObject().SetActive(false);
    // A fade still running would write alpha and scale against the new one.
    if (m_activeRoutine)
        StopCoroutine(m_activeRoutine);
    m_activeRoutine = StartCoroutine(OnActive());
}

void TqTargetHandler::ResetGlow()
{
    SetShown(m_normalFillCircle, false);
    SetShown(m_perfectFillCircle, false);
}

void TqTargetHandler::Glow(bool isPerfect)
{
    SetShown(isPerfect ? m_perfectFillCircle : m_normalFillCircle, true);
}

void TqTargetHandler::SetSizeFactor(float factor)
{
    // Factors below 1 count as 1, so 0.5 leaves the ring at scale 1 while 1.5 enlarges it.
    // OnActive ends on this scale too.
    m_orgScale = glm::vec3(1.0f) * std::max(factor, 1.0f);
    if (eng::Image* ring = m_normalTargetCircle.Get())
        ring->transform().SetLocalScale(m_orgScale);
}

void TqTargetHandler::SetLastBottle()
{
    // Only the first call resets the timer, so repeats cannot restart a fade in progress.
    if (m_isLastBottle)
        return;
    m_isLastBottle = true;
    m_timer = 0.0f;
}

float TqTargetHandler::DistanceTo(const glm::vec3& pos) const
{
    return PlaneDistance(transform().position(), pos);
}

float TqTargetHandler::MarkerDistance(const eng::Ref<eng::Transform>& marker) const
{
    const eng::Transform* m = marker.Get();
    // A missing marker gives radius 0, which only an exact hit on the centre satisfies.
    return m ? PlaneDistance(transform().position(), m->position()) : 0.0f;
}

bool TqTargetHandler::IsInTarget(const glm::vec3& pos) const { return DistanceTo(pos) <= GetDistance(); }

bool TqTargetHandler::IsInPerfect(const glm::vec3& pos) const { return DistanceTo(pos) <= GetPerfectDistance(); }

float TqTargetHandler::GetDistanceFactor(const glm::vec3& pos) const
{
    if (IsInPerfect(pos))
        return 0.0f;
    const float radius = GetDistance();
    // A circle without a radius has no inside: every stop is at its rim or beyond.
    if (radius <= 0.0f)
        return 1.0f;
    // With a radius of 100 and a perfect radius of 20, a stop at 15 gives 0, at 50 gives 0.5 and
    // at 140 gives 1.
    return std::clamp(DistanceTo(pos) / radius, 0.0f, 1.0f);
}

bool TqTargetHandler::IsMissed(const glm::vec3& pos) const
{
    const TqBottle* bottle = m_currentBottle.Get();
    return !bottle || !bottle->ContainsPoint(pos);
}

float TqTargetHandler::GetDistance() const { return m_isLastBottle ? GetInsideDistance() : GetOutsideDistance(); }

float TqTargetHandler::GetOutsideDistance() const { return MarkerDistance(m_outsidePoint); }

float TqTargetHandler::GetInsideDistance() const { return MarkerDistance(m_insidePoint); }

float TqTargetHandler::GetPerfectDistance() const { return MarkerDistance(m_perfectPoint); }

eng::Routine TqTargetHandler::OnActive()
{
    float t = 0.0f;
    if (eng::CanvasGroup* group = m_canvasGroup.Get())
        group->SetAlpha(0.0f);
    while (t < 1.0f) {
        const float a = Pz::Math::SmoothStep(t);
        if (eng::CanvasGroup* group = m_canvasGroup.Get())
            group->SetAlpha(a);
        // As a rises towards 1 the extra APPEAR_SCALE shrinks to nothing, so the ring closes in on
        // m_orgScale.
        if (eng::Image* ring = m_normalTargetCircle.Get())
            ring->transform().SetLocalScale(m_orgScale * (1.0f + APPEAR_SCALE * (1.0f - a)));
        t += eng::Time::deltaTime * APPEAR_SPEED;
        co_await eng::NextFrame();
    }
    // The last step leaves the alpha just short of 1; the circle ends fully shown.
    if (eng::CanvasGroup* group = m_canvasGroup.Get())
        group->SetAlpha(1.0f);
    if (eng::Image* ring = m_normalTargetCircle.Get())
        ring->transform().SetLocalScale(m_orgScale);
    // Cleared so that Active does not try to stop a routine that has ended.
    m_activeRoutine = {};
}

eng::Routine TqTargetHandler::OnLastBottle()
{
    while (m_timer < 1.0f) {
        const float a = std::clamp(m_timer, 0.0f, 1.0f);
        if (eng::Image* ring = m_normalTargetCircle.Get()) {
            glm::vec4 c = ring->color();
            c.a = 1.0f - a;
            ring->SetColor(c);
            // The value is added to the current scale each frame, so the growth builds up: at a
            // timer of 0.5 the alpha is 0.5 and each axis gains 0.5 in that frame.
            ring->transform().SetLocalScale(ring->transform().localScale() + glm::vec3(a));
        }
        m_timer += eng::Time::deltaTime;
        co_await eng::NextFrame();
    }
    if (eng::Image* ring = m_normalTargetCircle.Get())
        ring->gameObject().SetActive(false);
}

void TqTargetHandler::Reflect(eng::Fields& f)
{
    f.Field("m_canvasGroup", m_canvasGroup);
    f.Field("m_normalTargetCircle", m_normalTargetCircle);
    f.Field("m_normalFillCircle", m_normalFillCircle);
    f.Field("m_perfectFillCircle", m_perfectFillCircle);
    f.Field("m_outsidePoint", m_outsidePoint);
    f.Field("m_insidePoint", m_insidePoint);
    f.Field("m_perfectPoint", m_perfectPoint);
    f.Field("m_perfectText", m_perfectText);
    f.Field("m_isLastBottle", m_isLastBottle);
    f.Field("m_timer", m_timer);
    f.Field("m_currentBottle", m_currentBottle);
    f.Field("m_orgScale", m_orgScale);
}

ENG_REGISTER_COMPONENT(TqTargetHandler)
