/*
 * Carries one reflected object reference and runs no logic itself.
 */
#include "gameplay/objects/TqBottleBehaviourShowOnOut.h"

#include "engine/core/Reflect.h"

void TqBottleBehaviourShowOnOut::Reflect(eng::Fields& f) { f.Field("m_obj", m_obj); }

ENG_REGISTER_COMPONENT(TqBottleBehaviourShowOnOut)
