#pragma once
// Reading the render data files (materials, meshes): JSON with comments allowed, records
// filled through their Reflect field list, errors naming the field. Used only by this
// folder's .cpp files.
#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace eng {

class Fields;

class RenderJson {
public:
    // false with error ("<where>: <what>") when the text is not JSON or not an object.
    static bool ParseObject(std::string_view text, const std::string& where, nlohmann::json& out, std::string& error);
    // Runs reflect over a reader of object; unknown keys and values of the wrong type are
    // errors naming the key. Keys in `skip` are left to the caller.
    static bool ReadFields(const nlohmann::json& object, const std::function<void(Fields&)>& reflect,
                           std::string& error, std::initializer_list<std::string_view> skip = {});
    // "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] with channels 0..1.
    static bool ReadColour(const nlohmann::json& value, glm::vec4& out);
};

} // namespace eng
