#pragma once
// Named float properties that clip curves can drive. A layer that owns such a
// property (the UI's canvas-group alpha, a material's fade) registers a setter once;
// a curve whose property (or name) matches then calls it every time it is sampled,
// with the object at the curve's path. Curves without a registered setter are still
// sampled and readable by name from their player.
#include <string>
#include <string_view>

namespace eng {

class GameObject;

using FloatPropertySetter = void (*)(GameObject& target, float value);

class AnimatedProperties {
public:
    // Registers or replaces the setter for a property name; nullptr removes it.
    // Players look setters up when they bind their clips, so register before use
    // (static initialisation of the owning layer is the usual place).
    static void Register(std::string name, FloatPropertySetter setter);
    static FloatPropertySetter Find(std::string_view name);
};

} // namespace eng
