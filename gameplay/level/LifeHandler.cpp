/*
 * Keeps the lost lives in the active flags of three images and nowhere else: Awake hides them,
 * OnLoseLife shows one per call, and IsFinished reads them back.
 */
#include "gameplay/level/LifeHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"

namespace {

bool Shown(const eng::Ref<eng::Image>& image) { return image && image->gameObject().activeSelf(); }

void SetShown(const eng::Ref<eng::Image>& image, bool shown)
{
    if (image)
        image->gameObject().SetActive(shown);
}

} // namespace

void LifeHandler::OnLoseLife(int life)
{
    if (life < 1)
        return;
    // Marks are not cumulative: 3 shows m_life03 alone.
    SetShown(life == 2 ? m_life02 : life == 3 ? m_life03 : m_life01, true);
}

// A missing image counts as not shown, so this stays false unless all three are assigned.
bool LifeHandler::IsFinished() const { return Shown(m_life01) && Shown(m_life02) && Shown(m_life03); }

void LifeHandler::Awake()
{
    SetShown(m_life01, false);
    SetShown(m_life02, false);
    SetShown(m_life03, false);
}

void LifeHandler::Reflect(eng::Fields& f)
{
    f.Field("m_life01", m_life01);
    f.Field("m_life02", m_life02);
    f.Field("m_life03", m_life03);
}

ENG_REGISTER_COMPONENT(LifeHandler)
