/*
 * Registers two components; only TopMarkerIphoneX exposes a field, its offset.
 */
#include "ui/TopMarkerIphoneX.h"

#include "engine/core/Reflect.h"

ENG_REGISTER_COMPONENT(TopMarkerIphoneX)
ENG_REGISTER_COMPONENT(UICirScrollItem)

void TopMarkerIphoneX::Reflect(eng::Fields& f) { f.Field("m_offset", m_offset); }
