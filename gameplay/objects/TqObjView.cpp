/*
 * Exposes the stored camera view as a reflected field.
 */
#include "gameplay/objects/TqObjView.h"

#include "engine/core/Reflect.h"

void TqObjView::Reflect(eng::Fields& f) { f.Field("m_view", m_view); }

ENG_REGISTER_COMPONENT(TqObjView)
