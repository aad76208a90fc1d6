#pragma once
// Singleton<T>: base of the persistent managers that exist once per run and are reached
// from anywhere (T derives from Singleton<T>). Instance() finds the one in the open
// scenes or creates "T(Singleton)", kept across scene loads. Header-only, so that
// folders below app/ can derive from it without linking app. Main thread.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

namespace singleton_detail {

// The registered component name, else the demangled C++ name without namespaces.
template <class T> const std::string& TypeName()
{
    static const std::string name = [] {
        if (const eng::TypeInfo* info = eng::TypeRegistry::Find(typeid(T)))
            return info->name;
        std::string full = typeid(T).name();
#if __has_include(<cxxabi.h>)
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(full.c_str(), nullptr, nullptr, &status),
                                                         std::free);
        if (status == 0 && demangled)
            full = demangled.get();
#endif
        const size_t colon = full.rfind("::");
        return colon == std::string::npos ? full : full.substr(colon + 2);
    }();
    return name;
}

} // namespace singleton_detail

template <class T>
class Singleton : public eng::Behaviour {
public:
    // The single instance, found or created on first use; none once it was destroyed.
    static T* Instance()
    {
        if (applicationIsQuitting) {
            eng::Log::Warning("[Singleton] Instance '" + singleton_detail::TypeName<T>() +
                              "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        // Recursive: T's Awake may ask for its own instance while it is being created.
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (T* existing = _instance.Get()) {
            bInstalled = true;
            return existing;
        }
        _instance = eng::FindObjectOfType<T>();
        if (eng::FindObjectsOfType<T>().size() > 1) {
            eng::Log::Error("[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                            "Reopening the scene might fix it.");
            return _instance.Get();
        }
        if (T* found = _instance.Get()) {
            eng::Log::Info("[Singleton] Using instance already created: " + found->gameObject().name());
        } else {
            eng::GameObject* go = eng::GameObject::Create(singleton_detail::TypeName<T>() + "(Singleton)");
            // Hidden while the component goes on, so that its Awake already finds itself here.
            go->SetActive(false);
            T* created = go->template AddComponent<T>();
            _instance = created;
            eng::DontDestroyOnLoad(go);
            eng::Log::Info("[Singleton] An instance of " + singleton_detail::TypeName<T>() +
                           " is needed in the scene, so '" + go->name() + "' was created with DontDestroyOnLoad.");
            go->SetActive(true);
        }
        bInstalled = true;
        return _instance.Get();
    }

    // Makes sure the instance exists.
    static void Initialize() { (void)Instance(); }

    static bool IsInstalled() { return bInstalled; }
    static bool IsQuitting() { return applicationIsQuitting; }

    // Test and support tools only: back to the state at the start of a run.
    static void ResetStatics()
    {
        _instance.Reset();
        bInstalled = false;
        bInitializedData = false;
        applicationIsQuitting = false;
    }

protected:
    Singleton() = default;

    // Subclasses that override OnDestroy call this one too.
    void OnDestroy() override
    {
        // Only the instance itself ends the singleton's life; a stray duplicate that
        // removes itself must not leave the accessor returning none for the rest of the run.
        if (_instance.Get() == static_cast<T*>(this))
            applicationIsQuitting = true;
    }

    // Not used here: subclasses keep their own "ready" flag in it.
    static inline bool bInitializedData = false;

private:
    static inline eng::Ref<T> _instance;
    static inline bool bInstalled = false;
    static inline std::recursive_mutex _lock;
    static inline bool applicationIsQuitting = false;
};
