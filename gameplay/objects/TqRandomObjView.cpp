/*
 * Registers the component and lists its two camera poses as reflected fields.
 */
#include "gameplay/objects/TqRandomObjView.h"

#include "engine/core/Reflect.h"

void TqRandomObjView::Reflect(eng::Fields& f)
{
    f.Field("m_homeView", m_homeView);
    f.Field("m_winView", m_winView);
}

ENG_REGISTER_COMPONENT(TqRandomObjView)
