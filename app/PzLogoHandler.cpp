#include "app/PzLogoHandler.h"

#include "engine/core/Reflect.h"

namespace Pz {

void PzLogoHandler::Reflect(eng::Fields& f) { f.Field("m_nextScene", m_nextScene); }

} // namespace Pz

ENG_REGISTER_COMPONENT(Pz::PzLogoHandler)
