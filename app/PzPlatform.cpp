/*
 * Decides once, in Awake, whether its object is active: Invalid and Android switch it on, iOS
 * switches it off.
 */
#include "app/PzPlatform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace Pz {

void PzPlatform::Reflect(eng::Fields& f) { f.Field("m_osType", m_osType); }

void PzPlatform::Awake() { gameObject().SetActive(m_osType == OS::Invalid || m_osType == BUILD_OS); }

} // namespace Pz

ENG_REGISTER_COMPONENT(Pz::PzPlatform)
