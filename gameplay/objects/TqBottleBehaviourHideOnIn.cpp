/*
 * Exposes the object reference as a reflected field and runs no logic itself.
 */
#include "gameplay/objects/TqBottleBehaviourHideOnIn.h"

#include "engine/core/Reflect.h"

void TqBottleBehaviourHideOnIn::Reflect(eng::Fields& f) { f.Field("m_obj", m_obj); }

ENG_REGISTER_COMPONENT(TqBottleBehaviourHideOnIn)
