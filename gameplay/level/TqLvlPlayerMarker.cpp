/*
 * Registers the marker component, which adds no fields or behaviour of its own.
 */
#include "gameplay/level/TqLvlPlayerMarker.h"

#include "engine/core/Reflect.h"

ENG_REGISTER_COMPONENT(TqLvlPlayerMarker)
