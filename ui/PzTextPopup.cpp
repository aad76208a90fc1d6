/*
 * Plays one floating text from a start call until it switches itself off. Every ShowText ends in
 * Begin, which activates the object and resets both timers. Update then runs down the delay and
 * derives alpha, height and scale from m_stateTimer.
 */
#include "ui/PzTextPopup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/TextGraphic.h"

#include <algorithm>

ENG_REGISTER_COMPONENT(Pz::PzTextPopup)

namespace Pz {

void PzTextPopup::Reflect(eng::Fields& f)
{
    f.Field("m_text", m_text);
    f.Field("m_color", m_color);
    f.Field("m_speed", m_speed);
    f.Field("m_delayTimer", m_delayTimer);
}

void PzTextPopup::FindText()
{
    // A text that is already set is kept. Without a child m_text stays empty, which the other
    // methods allow for.
    if (m_text || transform().childCount() == 0)
        return;
    m_text = transform().GetChild(0)->gameObject().GetComponentInChildren<eng::TextGraphic>(true);
}

void PzTextPopup::OnValidate() { FindText(); }

// Pop-ups made in code never went through validation.
void PzTextPopup::Awake() { FindText(); }

void PzTextPopup::Begin(const std::string& text, const glm::vec4& c, float speed, float delay)
{
    gameObject().SetActive(true);
    m_delayTimer = delay;
    m_color = c;
    if (eng::TextGraphic* t = m_text.Get()) {
        t->SetColor(c);
        t->SetText(text);
    }
    m_stateTimer = 0.0f;
    m_speed = speed;
}

void PzTextPopup::ShowText(const glm::vec3& pos, const std::string& text, const glm::vec4& c, float speed, float delay)
{
    Begin(text, c, speed, delay);
    transform().SetPosition(pos);
    // Zero scale keeps the pop-up invisible during the delay, because Update returns before it
    // reaches the scale.
    transform().SetLocalScale(glm::vec3(0.0f));
}

void PzTextPopup::ShowText(const glm::vec3& pos, const std::string& text, float speed, float delay)
{
    // The colour is read before Begin runs, so the text must be found here. A faded-out alpha left
    // by the last run does no harm: Update writes its own.
    FindText();
    const eng::TextGraphic* t = m_text.Get();
    ShowText(pos, text, t ? t->color() : m_color, speed, delay);
}

void PzTextPopup::ShowText(const std::string& text, const glm::vec4& c, float speed, float delay)
{
    Begin(text, c, speed, delay);
}

eng::Routine PzTextPopup::OnShow(float delay)
{
    co_await eng::WaitForSeconds(delay);
    gameObject().SetActive(true);
}

void PzTextPopup::Update()
{
    const float dt = eng::Time::deltaTime;
    m_delayTimer -= dt;
    if (m_delayTimer > 0.0f)
        return;
    eng::TextGraphic* text = m_text.Get();
    if (text && !text->gameObject().activeSelf())
        text->gameObject().SetActive(true);
    m_stateTimer += dt;
    const float t = m_stateTimer;
    // Alpha holds until t = 0.5 and then falls. With dt = 0.02 it is 0.98 at first, 0.46 at t =
    // 0.76 and -0.02 at t = 1, hence the second clamp for the colour.
    const float alpha = std::clamp((1.0f - t) * 2.0f, 0.0f, 1.0f) - dt;
    if (text) {
        glm::vec4 c = m_color;
        c.a = std::clamp(alpha, 0.0f, 1.0f);
        text->SetColor(c);
    }
    glm::vec3 p = transform().position();
    // The rise slows with the fade: at m_speed 1 it is 2.5 units per second at alpha 1 and 1.25 at
    // alpha 0.5.
    p.y += m_speed * dt * alpha * 2.5f;
    transform().SetPosition(p);
    const float s = std::clamp(t * 10.0f, 0.0f, 1.0f);
    transform().SetLocalScale(glm::vec3(s));
    if (alpha <= 0.0f)
        gameObject().SetActive(false);
}

} // namespace Pz
