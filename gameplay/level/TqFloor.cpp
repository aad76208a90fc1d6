/*
 * Registers the TqFloor tag class with the engine as a component.
 */
#include "gameplay/level/TqFloor.h"

#include "engine/core/Reflect.h"

ENG_REGISTER_COMPONENT(TqFloor)
