#pragma once
// A tag line: a name followed by arguments, with typed writers and readers.
// Readers never fail loudly: they set the output to its default, then return false
// when the argument is missing, empty or of the wrong shape.
#include "text/TagNode.h"

#include <glm/fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Pz {

class TagLine : public TagNode {
public:
    explicit TagLine(std::string name = {}) : TagNode(TagNodeType::TYPE_TAGLINE, std::move(name)) {}

    std::vector<std::string> m_tags; // arguments as raw token text, in order

    // Clears name and arguments and tokenises `line` (which is not cleaned here);
    // false when there is no token, else the first token is the name.
    bool ParseFromLine(std::string_view line);
    // Fills name and arguments from tokens (the parser's path; `tokens` is not empty).
    void SetFromTokens(const std::vector<std::string_view>& tokens);
    // Removes all arguments; the name stays.
    void Clear() { m_tags.clear(); }

    int ArgCount() const { return static_cast<int>(m_tags.size()); }
    // Raw text of argument `argc`; the empty string when there is no such argument.
    const std::string& GetOrgArg(int argc) const;
    // The name, then each argument after one blank, as stored (nothing quoted).
    void ToString(std::string& outStr) const;
    std::string ToString() const;

    // Writers: each appends one argument.
    void AddTag(std::string_view tag, bool bAddQuotes = false);
    void AddTagInt(int32_t value);
    void AddTagDword(uint32_t value);
    void AddTagFloat(float value);
    void AddTagBool(bool value);
    void AddTagVector2(const glm::vec2& vec);
    void AddTagVector3(const glm::vec3& vec);
    void AddTagInt2(const glm::ivec2& vec);
    void AddTagInt3(const glm::ivec3& vec);
    void AddTagColor(const glm::vec4& color); // r, g, b, a
    void AddTagQuaternion(const glm::quat& quat); // written x, y, z, w

    // Readers.
    bool GetArgString(int argc, std::string& ret) const;
    bool GetArgInt(int argc, int32_t& ret) const;
    bool GetArgDword(int argc, uint32_t& ret) const;
    bool GetArgInt64(int argc, int64_t& ret) const;
    bool GetArgFloat(int argc, float& ret) const;
    bool GetArgBool(int argc, bool& ret) const;
    bool GetArgVector2(int argc, glm::vec2& ret) const;
    bool GetArgVector3(int argc, glm::vec3& ret) const;
    // Unless bForceFloat, components above 1 mean 0..255: all four are scaled by 1/255.
    bool GetArgColor(int argc, glm::vec4& ret, bool bForceFloat = false) const;
    bool GetArgRawFloatColor(int argc, glm::vec4& ret) const;
    // Read as x, y, z, w; when bNormalized, divided by their length (unless it is 0).
    bool GetArgQuaternion(int argc, glm::quat& ret, bool bNormalized = false) const;
    // Not supported (as in the Part): always false, output untouched.
    bool GetArgInt2(int argc, glm::ivec2& ret) const;
    bool GetArgWord(int argc, uint16_t& ret) const;

    // The number text the writers use for a float: the shortest text that reads back
    // as the same float, '.' as decimal point ("1.5", "0.1", "1e+20", "-0", "inf").
    static std::string FormatFloat(float value);
    // The readers' decimal float parser, matching FormatFloat; no trailing characters.
    static bool ParseFloat(std::string_view text, float& ret);

private:
    // The argument when 0 <= argc < count and it is not empty, else none.
    const std::string* NonEmptyArg(int argc) const;
};

} // namespace Pz
