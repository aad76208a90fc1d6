/*
 * Registers a marker component that has no data or behaviour.
 */
#include "gameplay/objects/TqGrabHand.h"

#include "engine/core/Reflect.h"

ENG_REGISTER_COMPONENT(TqGrabHand)
