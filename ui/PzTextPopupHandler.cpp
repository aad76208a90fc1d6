/*
 * Hands out pop-ups from m_texts, with each object's active flag as the only record of use. Start
 * switches them all off, ShowText activates the one GetText picks, and the pop-up frees itself by
 * going inactive. ShowText returns the pop-up it used, or null if there is none.
 */
#include "ui/PzTextPopupHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "ui/PzTextPopup.h"

ENG_REGISTER_COMPONENT(Pz::PzTextPopupHandler)

namespace Pz {

void PzTextPopupHandler::Reflect(eng::Fields& f) { f.Field("m_texts", m_texts); }

void PzTextPopupHandler::Awake()
{
    I = this;
    // A list that is already filled is kept; only an empty one is collected from the hierarchy.
    if (m_texts.empty()) {
        const std::vector<PzTextPopup*> found = gameObject().GetComponentsInChildren<PzTextPopup>(true);
        m_texts.assign(found.begin(), found.end());
    }
}

void PzTextPopupHandler::Start()
{
    for (const auto& ref : m_texts)
        if (PzTextPopup* p = ref.Get())
            p->gameObject().SetActive(false);
}

void PzTextPopupHandler::OnDestroy()
{
    if (I.Get() == this)
        I = nullptr;
}

PzTextPopup* PzTextPopupHandler::GetText() const
{
    PzTextPopup* first = nullptr;
    // With A on and B off this returns B; with both on it returns A, whose running text is then
    // replaced.
    for (const auto& ref : m_texts) {
        PzTextPopup* p = ref.Get();
        if (!p)
            continue;
        if (!p->gameObject().activeSelf())
            return p;
        if (!first)
            first = p;
    }
    return first;
}

PzTextPopup* PzTextPopupHandler::ShowText(const glm::vec3& pos, const std::string& text, const glm::vec4& c, float speed)
{
    PzTextPopup* p = GetText();
    if (p)
        p->ShowText(pos, text, c, speed, -1.0f);
    return p;
}

PzTextPopup* PzTextPopupHandler::ShowText(const glm::vec3& pos, const std::string& text, float speed)
{
    PzTextPopup* p = GetText();
    if (p)
        p->ShowText(pos, text, speed, -1.0f);
    return p;
}

} // namespace Pz
