/*
 * Registers a marker component that has no fields or logic.
 */
#include "gameplay/objects/TqClockBellSound.h"

#include "engine/core/Reflect.h"

ENG_REGISTER_COMPONENT(TqClockBellSound)
