/*
 * Only registers the component type; its hooks have empty bodies in the class.
 */
#include "gameplay/objects/TqBottleBehaviour.h"

#include "engine/core/Reflect.h"

ENG_REGISTER_COMPONENT(TqBottleBehaviour)
