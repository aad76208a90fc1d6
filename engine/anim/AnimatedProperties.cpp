/*
 * Keeps one process-wide map from property name to setter; Find answers nullptr for a name that is
 * not in it.
 */
#include "engine/anim/AnimatedProperties.h"

#include <map>

namespace eng {
namespace {
// The map is built on the first call, so it is ready for static initialisers in any order.
std::map<std::string, FloatPropertySetter, std::less<>>& Setters()
{
    static std::map<std::string, FloatPropertySetter, std::less<>> setters; // filled from static initialisers
    return setters;
}
} // namespace

void AnimatedProperties::Register(std::string name, FloatPropertySetter setter)
{
    if (setter)
        Setters()[std::move(name)] = setter;
    else
        Setters().erase(name);
}

FloatPropertySetter AnimatedProperties::Find(std::string_view name)
{
    auto it = Setters().find(name);
    return it == Setters().end() ? nullptr : it->second;
}

} // namespace eng
