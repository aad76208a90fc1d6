/*
 * Start passes m_nextScene to the fade screen; when there is no fade screen, it requests no scene
 * change.
 */
#include "app/PzLogoHandler.h"

#include "engine/core/Reflect.h"
#include "ui/FadeOutScreen.h"

namespace Pz {

void PzLogoHandler::Reflect(eng::Fields& f) { f.Field("m_nextScene", m_nextScene); }

void PzLogoHandler::Start()
{
    if (FadeOutScreen* fade = FadeOutScreen::Instance())
        fade->LoadScene(m_nextScene, 2.0f);
}

} // namespace Pz

ENG_REGISTER_COMPONENT(Pz::PzLogoHandler)
