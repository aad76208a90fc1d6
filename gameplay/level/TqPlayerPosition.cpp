/*
 * Registers the tag component, which adds no fields or behaviour.
 */
#include "gameplay/level/TqPlayerPosition.h"

#include "engine/core/Reflect.h"

ENG_REGISTER_COMPONENT(TqPlayerPosition)
