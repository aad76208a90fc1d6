#include "engine/core/Reflect.h"

#include "engine/core/Log.h"
#include "engine/core/TemplateRef.h"

#include <map>
#include <typeindex>

namespace eng {
namespace {
struct Registry {
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::map<std::type_index, const TypeInfo*> byType;
    std::vector<const TypeInfo*> all;
};
Registry& R()
{
    static Registry r; // function-local: registrations run from static initialisers
    return r;
}
} // namespace

void Fields::TemplateReference(const char* name, TemplateRefBase& ref, const RefTarget&)
{
    std::string path = ref.path();
    Field(name, path);
    if (writes() && path != ref.path())
        ref.SetPath(std::move(path));
}

bool TypeRegistry::Add(TypeInfo info)
{
    Registry& r = R();
    if (r.byName.count(info.name)) {
        Log::Error("component type \"" + info.name + "\" registered twice");
        return false;
    }
    // The heap allocation gives the entry a fixed address, so the pointers stored below stay valid
    // when the owner moves into the map.
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    const TypeInfo* p = owned.get();
    r.byType[std::type_index(*p->type)] = p;
    r.all.push_back(p);
    r.byName.emplace(p->name, std::move(owned));
    return true;
}

std::string TypeRegistry::ShortName(std::string_view name)
{
    // Only the last "::" counts: "A::B::C" becomes "C".
    const size_t colon = name.rfind("::");
    return std::string(colon == std::string_view::npos ? name : name.substr(colon + 2));
}

const TypeInfo* TypeRegistry::Find(std::string_view name)
{
    auto it = R().byName.find(name);
    return it == R().byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(const std::type_info& type)
{
    auto it = R().byType.find(std::type_index(type));
    return it == R().byType.end() ? nullptr : it->second;
}

const std::vector<const TypeInfo*>& TypeRegistry::All() { return R().all; }

} // namespace eng
