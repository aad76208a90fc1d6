/*
 * Registers the plain label as a component; TextGraphic supplies its behaviour.
 */
#include "engine/ui/Text.h"

#include "engine/core/Reflect.h"

namespace eng {

ENG_REGISTER_COMPONENT(Text)

} // namespace eng
