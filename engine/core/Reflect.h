#pragma once
// Reflection: each component type registers once and lists its serialised fields in
// Reflect(Fields&). The same list drives loading from scene and template files, the
// copies made by Instantiate and debug dumps.
//
//   void TqBottle::Reflect(eng::Fields& f) { f.Field("m_speed", m_speed); f.Field("m_cap", m_cap); }
//   ENG_REGISTER_COMPONENT(TqBottle)        // in TqBottle.cpp
#include "engine/core/Ref.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace eng {

class Component;
class GameObject;
class TemplateRefBase;
template <class T> class TemplateRef; // TemplateRef.h

// What a reference field may point at: a GameObject, or a component of one type.
struct RefTarget {
    const char* typeName = "GameObject";
    // The component of the right type on an object; nullptr for GameObject targets.
    Component* (*find)(GameObject&) = nullptr;
    // Whether an existing object fits the field.
    bool (*accepts)(Object*) = nullptr;

    template <class T> static RefTarget Of();
};

class Fields {
public:
    virtual ~Fields() = default;

    virtual void Field(const char* name, bool& v) = 0;
    virtual void Field(const char* name, int& v) = 0;
    virtual void Field(const char* name, float& v) = 0;
    virtual void Field(const char* name, std::string& v) = 0;
    virtual void Field(const char* name, glm::vec2& v) = 0;
    virtual void Field(const char* name, glm::vec3& v) = 0;
    virtual void Field(const char* name, glm::vec4& v) = 0; // also colours (r, g, b, a)
    virtual void Field(const char* name, glm::quat& v) = 0; // files may give Euler degrees
    virtual void Reference(const char* name, RefBase& ref, const RefTarget& target) = 0;
    // A template named by path and loaded on first use (TemplateRef). Visited as its path,
    // a text, unless the visit overrides this.
    virtual void TemplateReference(const char* name, TemplateRefBase& ref, const RefTarget& target);
    // Arrays: returns the element count to use; elements are then visited with a null name.
    virtual size_t BeginArray(const char* name, size_t currentSize) = 0;
    virtual void EndArray() = 0;
    // Nested records; false skips the record.
    virtual bool BeginRecord(const char* name) = 0;
    virtual void EndRecord() = 0;
    // Whether this visit stores values into the fields (a file loaded, a copy filled).
    // One that only reads them (the original of a copy, a walk over references) must
    // leave the object as it was: what a component does once its fields changed (a
    // shape rebuilt, a body's settings applied, a transform marked moved) goes under
    // `if (f.writes())`, or a live object read in passing would be disturbed.
    virtual bool writes() const { return true; }

    template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    void Field(const char* name, E& e)
    {
        int v = static_cast<int>(e);
        Field(name, v);
        e = static_cast<E>(v);
    }
    template <class T> void Field(const char* name, Ref<T>& ref) { Reference(name, ref, RefTarget::Of<T>()); }
    template <class T> void Field(const char* name, TemplateRef<T>& ref) { TemplateReference(name, ref, RefTarget::Of<T>()); }
    template <class T> void Field(const char* name, std::vector<T>& values)
    {
        static_assert(!std::is_same_v<T, bool>, "use std::vector<uint8_t> for flags");
        const size_t n = BeginArray(name, values.size());
        values.resize(n);
        for (T& v : values)
            Field(nullptr, v);
        EndArray();
    }
    template <class R, std::enable_if_t<std::is_class_v<R> && !std::is_base_of_v<RefBase, R>, int> = 0,
              class = decltype(std::declval<R&>().Reflect(std::declval<Fields&>()))>
    void Field(const char* name, R& record)
    {
        if (BeginRecord(name)) {
            record.Reflect(*this);
            EndRecord();
        }
    }
};

struct TypeInfo {
    std::string name;
    std::unique_ptr<Component> (*create)() = nullptr;
    const std::type_info* type = nullptr;
};

class TypeRegistry {
public:
    template <class T> static bool Register(std::string_view name)
    {
        return Add(TypeInfo{ShortName(name), [] { return std::unique_ptr<Component>(new T()); }, &typeid(T)});
    }
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(const std::type_info& type);
    static const std::vector<const TypeInfo*>& All();

private:
    static bool Add(TypeInfo info);
    static std::string ShortName(std::string_view name); // "Pz::PzAdsHandler" -> "PzAdsHandler"
};

#define ENG_REFLECT_CONCAT2(a, b) a##b
#define ENG_REFLECT_CONCAT(a, b) ENG_REFLECT_CONCAT2(a, b)
// Registers a component type under its name without namespace.
#define ENG_REGISTER_COMPONENT(T)                                                              \
    namespace {                                                                                \
    [[maybe_unused]] const bool ENG_REFLECT_CONCAT(engRegistered_, __LINE__) =                 \
        ::eng::TypeRegistry::Register<T>(#T);                                                  \
    }

} // namespace eng

#include "engine/core/GameObject.h"

namespace eng {
template <class T> RefTarget RefTarget::Of()
{
    RefTarget t;
    if constexpr (std::is_same_v<T, GameObject>) {
        t.accepts = [](Object* o) { return dynamic_cast<GameObject*>(o) != nullptr; };
    } else {
        static const std::string name = [] {
            const TypeInfo* info = TypeRegistry::Find(typeid(T));
            return info ? info->name : std::string(typeid(T).name());
        }();
        t.typeName = name.c_str();
        t.find = [](GameObject& go) -> Component* { return go.GetComponent<T>(); };
        t.accepts = [](Object* o) { return dynamic_cast<T*>(o) != nullptr; };
    }
    return t;
}
} // namespace eng
