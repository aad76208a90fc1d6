/*
 * Registers the component and takes the larger offset regardless of sign, so (-3, 2) gives width
 * 3.
 */
#include "engine/ui/Outline.h"

#include "engine/core/Reflect.h"

#include <algorithm>
#include <cmath>

namespace eng {

ENG_REGISTER_COMPONENT(Outline)

float Outline::width() const { return std::max(std::fabs(effectDistance().x), std::fabs(effectDistance().y)); }

} // namespace eng
