#pragma once
// TemplateRef<T>: a reference to a template by its asset path ({"template": path} in a
// file, as for a Ref field), loaded at its first Get() rather than with the file that
// names it, so a list of a map's levels reads only the levels played. A template loaded
// this way is neither kept for the run nor tied to a scene load: it stays while a loaded
// TemplateRef to it sits in a live object or a kept template, so it goes with the scene
// that holds the reference (ReleaseUnusedTemplates), and a later Get() reads it again.
// The templates its file names in turn (a level's bottles) are shared and kept for the run.
#include "engine/core/Reflect.h"

#include <string>
#include <utility>

namespace eng {

class TemplateRefBase {
public:
    TemplateRefBase() = default;
    explicit TemplateRefBase(std::string path) : m_path(std::move(path)) {}
    explicit TemplateRefBase(const Object* loaded) : m_loaded(loaded ? loaded->GetHandle() : Handle{}) {}

    // The asset path named; empty for none (or for an object given directly).
    const std::string& path() const { return m_path; }
    // Names another template; what was loaded for the old path is forgotten.
    void SetPath(std::string path)
    {
        m_path = std::move(path);
        m_loaded = {};
    }
    // What Get() returned last, without loading anything: none before the first Get()
    // and once the template was released.
    Object* loadedObject() const { return Object::Resolve(m_loaded); }
    Handle loadedHandle() const { return m_loaded; }
    void SetLoaded(const Object* o) { m_loaded = o ? o->GetHandle() : Handle{}; }

protected:
    // The loaded object, loading the template first if needed; nullptr when none is named
    // or the file is missing or broken (its error is logged once per run, like any
    // template's) or has no target component.
    Object* Load(const RefTarget& target) const;

private:
    std::string m_path;
    mutable Handle m_loaded;
};

template <class T>
class TemplateRef : public TemplateRefBase {
public:
    TemplateRef() = default;
    TemplateRef(std::nullptr_t) {}
    // An object at hand, already loaded (a template code built, a test's fixture).
    TemplateRef(T* loaded) : TemplateRefBase(loaded) {}
    explicit TemplateRef(std::string path) : TemplateRefBase(std::move(path)) {}

    T* Get() const { return static_cast<T*>(Load(RefTarget::Of<T>())); }
    T* operator->() const { return Get(); }
};

} // namespace eng
