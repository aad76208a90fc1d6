#include "engine/render/RenderJson.h"

#include "engine/core/Json.h"
#include "engine/core/Reflect.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng {
namespace {
using json = nlohmann::json;

const char* TypeWord(const json& j)
{
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "true/false";
    case json::value_t::string: return "a text";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "a number";
    }
}

// Fields over one JSON object; a missing key leaves the field as it is.
class Reader final : public Fields {
public:
    // The root object stays at the bottom of the stack for the Reader's whole life; Unknown relies
    // on that.
    explicit Reader(const json& object) { m_stack.push_back({&object, false, 0, {}}); }

    void Field(const char* name, bool& v) override
    {
        if (const json* j = Next(name); j && Expect(*j, j->is_boolean(), name, "true or false"))
            v = j->get<bool>();
    }
    void Field(const char* name, int& v) override
    {
        int read = 0;
        if (const json* j = Next(name); j && Expect(*j, j->is_number_integer() && JsonInt(*j, read), name, "a whole number"))
            v = read;
    }
    void Field(const char* name, float& v) override
    {
        if (const json* j = Next(name); j && Expect(*j, j->is_number() && std::isfinite(j->get<double>()), name, "a number"))
            v = j->get<float>();
    }
    void Field(const char* name, std::string& v) override
    {
        if (const json* j = Next(name); j && Expect(*j, j->is_string(), name, "a text"))
            v = j->get<std::string>();
    }
    void Field(const char* name, glm::vec2& v) override { Numbers(name, &v.x, 2, 2); }
    void Field(const char* name, glm::vec3& v) override { Numbers(name, &v.x, 3, 3); }
    void Field(const char* name, glm::vec4& v) override
    {
        const json* j = Next(name);
        if (j && !RenderJson::ReadColour(*j, v))
            Fail(name, std::string("expected a colour (\"#RRGGBB(AA)\" or 3 or 4 numbers), got ") + TypeWord(*j));
    }
    void Field(const char* name, glm::quat&) override { Unsupported(name); }
    void Reference(const char* name, RefBase&, const RefTarget&) override { Unsupported(name); }
    size_t BeginArray(const char* name, size_t currentSize) override
    {
        const json* j = Next(name);
        if (!j) {
            m_stack.push_back({nullptr, true, 0, {}});
            return currentSize;
        }
        if (!Expect(*j, j->is_array(), name, "an array")) {
            m_stack.push_back({nullptr, true, 0, {}});
            return 0;
        }
        m_stack.push_back({j, true, 0, Where(name)});
        return j->size();
    }
    void EndArray() override { m_stack.pop_back(); }
    bool BeginRecord(const char* name) override
    {
        Unsupported(name);
        return false;
    }
    void EndRecord() override {}

    // Looks at the root object's keys only and returns the first one neither read nor listed in
    // skip.
    std::string Unknown(std::initializer_list<std::string_view> skip) const
    {
        const Frame& f = m_stack.front();
        for (auto it = f.node->begin(); it != f.node->end(); ++it) {
            const std::string& k = it.key();
            if (std::find(f.used.begin(), f.used.end(), k) == f.used.end() &&
                std::find(skip.begin(), skip.end(), k) == skip.end())
                return "unknown field \"" + k + "\"";
        }
        return {};
    }
    const std::string& error() const { return m_error; }

private:
    struct Frame {
        const json* node;
        bool isArray;
        // Next element to hand out, so one past the element being read.
        size_t index;
        std::string where;
        std::vector<std::string> used{};
    };

    // The next value for a field, or nullptr when the key is absent, the array is used up or an
    // error has already been recorded. Callers leave their field unchanged on nullptr. Inside an
    // array the name is ignored and each call moves on by one element.
    const json* Next(const char* name)
    {
        Frame& f = m_stack.back();
        if (!f.node || !m_error.empty())
            return nullptr;
        if (f.isArray)
            return f.index < f.node->size() ? &(*f.node)[f.index++] : nullptr;
        auto it = f.node->find(name ? name : "");
        if (it == f.node->end())
            return nullptr;
        f.used.emplace_back(name);
        return &*it;
    }
    std::string Where(const char* name) const
    {
        const Frame& f = m_stack.back();
        // Next has already stepped past the failing element: when the third one is bad, index is 3
        // and the path ends in [2]. At index 0 nothing has been read yet.
        if (f.isArray)
            return f.where + "[" + std::to_string(f.index == 0 ? 0 : f.index - 1) + "]";
        return "\"" + std::string(name ? name : "") + "\"";
    }
    bool Expect(const json& j, bool ok, const char* name, const char* expected)
    {
        if (!ok)
            Fail(name, std::string("expected ") + expected + ", got " + TypeWord(j));
        return ok;
    }
    // Writes through a pointer to the first component, so maxCount must not exceed the floats that
    // follow it. All elements are checked before the first is stored, which keeps a bad array from
    // half changing a vector.
    void Numbers(const char* name, float* out, size_t minCount, size_t maxCount)
    {
        const json* j = Next(name);
        if (!j)
            return;
        bool ok = j->is_array() && j->size() >= minCount && j->size() <= maxCount;
        for (size_t i = 0; ok && i < j->size(); ++i)
            ok = (*j)[i].is_number() && std::isfinite((*j)[i].get<double>());
        if (!ok) {
            Fail(name, "expected an array of " + std::to_string(minCount) + " numbers, got " +
                           (j->is_array() ? std::string("an array of ") + std::to_string(j->size()) + " items" : TypeWord(*j)));
            return;
        }
        for (size_t i = 0; i < j->size(); ++i)
            out[i] = (*j)[i].get<float>();
    }
    void Unsupported(const char* name) { Fail(name, "is not a data field"); }
    void Fail(const char* name, const std::string& what)
    {
        // Later failures do not replace the first one.
        if (m_error.empty())
            m_error = Where(name) + ": " + what;
    }

    std::vector<Frame> m_stack;
    std::string m_error;
};
} // namespace

bool RenderJson::ParseObject(std::string_view text, const std::string& where, json& out, std::string& error)
{
    JsonOptions options;
    options.comments = true;
    if (std::string what; !ParseJson(text, out, what, options)) {
        error = where + ": not valid JSON (" + what + ")";
        return false;
    }
    if (!out.is_object()) {
        error = where + ": expected a JSON object, got " + TypeWord(out);
        return false;
    }
    return true;
}

// Fields are written as they are read, so after a failure the target may be partly changed, and
// after an unknown key it holds all the values read. A caller that needs all or nothing reads into
// a temporary, as MeshLibrary::ParseDef does.
bool RenderJson::ReadFields(const json& object, const std::function<void(Fields&)>& reflect, std::string& error,
                            std::initializer_list<std::string_view> skip)
{
    Reader reader(object);
    reflect(reader);
    error = reader.error();
    // Must wait for an error-free read: once one is recorded, Next stops marking keys as used and
    // valid ones would look unknown.
    if (error.empty())
        error = reader.Unknown(skip);
    return error.empty();
}

bool RenderJson::ReadColour(const json& j, glm::vec4& out)
{
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            return false;
        float c[4] = {0, 0, 0, 1};
        // i visits 1, 3, 5 and, with alpha, 7, so i / 2 gives components 0 to 3. "#FF8000" yields
        // 255, 128 and 0, or 1.0, about 0.502 and 0.0, and alpha keeps its default of 1.
        for (size_t i = 1; i + 1 < s.size(); i += 2) {
            int value = 0;
            for (size_t k = 0; k < 2; ++k) {
                const char ch = s[i + k];
                const int d = ch >= '0' && ch <= '9' ? ch - '0'
                            : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                            : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
                if (d < 0)
                    return false;
                value = value * 16 + d;
            }
            c[i / 2] = static_cast<float>(value) / 255.0f;
        }
        out = glm::vec4(c[0], c[1], c[2], c[3]);
        return true;
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4)
        return false;
    glm::vec4 c(0, 0, 0, 1);
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number())
            return false;
        const double v = j[i].get<double>();
        // Array components are fractions, so [255, 128, 0] is refused rather than scaled.
        if (!std::isfinite(v) || v < 0.0 || v > 1.0)
            return false;
        c[static_cast<int>(i)] = static_cast<float>(v);
    }
    // Stored only once every component has passed, so a rejected colour leaves out as it was.
    out = c;
    return true;
}

} // namespace eng
