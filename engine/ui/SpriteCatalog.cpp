/*
 * Keeps one process-wide table of SpriteInfo by name; a pointer from Find refers to the stored
 * entry and ends with its removal.
 */
#include "engine/ui/SpriteCatalog.h"

#include <map>

namespace eng {
namespace {
// std::less<> lets Find and Remove look up a string_view without building a std::string.
std::map<std::string, SpriteInfo, std::less<>>& Table()
{
    static auto* table = new std::map<std::string, SpriteInfo, std::less<>>();
    return *table;
}
} // namespace

void SpriteCatalog::Set(const std::string& name, const SpriteInfo& info) { Table()[name] = info; }

const SpriteInfo* SpriteCatalog::Find(std::string_view name)
{
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : &it->second;
}

void SpriteCatalog::Remove(std::string_view name)
{
    auto it = Table().find(name);
    if (it != Table().end())
        Table().erase(it);
}

void SpriteCatalog::Clear() { Table().clear(); }

} // namespace eng
