/*
 * Stores one marker reference as a reflected field and nothing more.
 */
#include "gameplay/objects/TqBottleGroup.h"

#include "engine/core/Reflect.h"

void TqBottleGroup::Reflect(eng::Fields& f) { f.Field("m_playerPosMarker", m_playerPosMarker); }

ENG_REGISTER_COMPONENT(TqBottleGroup)
