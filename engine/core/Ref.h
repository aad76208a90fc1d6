#pragma once
// Ref<T>: a weak reference to a game object or component. It tests false once the
// target is destroyed, so no component ever holds a dangling pointer to another.
#include "engine/core/Object.h"

#include <type_traits>

namespace eng {

class RefBase {
public:
    RefBase() = default;
    explicit RefBase(const Object* o) : m_handle(o ? o->GetHandle() : Handle{}) {}
    Object* GetObject() const { return Object::Resolve(m_handle); }
    Handle GetHandle() const { return m_handle; }
    void SetObject(const Object* o) { m_handle = o ? o->GetHandle() : Handle{}; }
    void Reset() { m_handle = {}; }

protected:
    Handle m_handle;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* o) : RefBase(o) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : RefBase(other.Get()) {}

    T* Get() const { return static_cast<T*>(GetObject()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return GetObject() != nullptr; }
    Ref& operator=(T* o) { SetObject(o); return *this; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* o) const { return Get() == o; }
};

} // namespace eng
