#pragma once
// Base of everything that can be destroyed and referred to weakly: game objects and
// components. Every live object owns one slot of a global handle table; a Ref holds
// (slot, generation) and reads as none once the slot has been released.
#include <cstdint>
#include <string>

namespace eng {

struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 never names a live object
    bool operator==(const Handle&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle GetHandle() const { return m_handle; }
    // Unique per object for the whole run (the handle's index is reused, this is not).
    uint64_t GetInstanceID() const { return m_instanceId; }

    // Looks a handle up; nullptr once its object is gone.
    static Object* Resolve(Handle h);
    // Number of live objects (tests and leak checks).
    static size_t LiveCount();

protected:
    friend class World;
    // Makes every Ref to this object read as none from now on (called on destruction).
    void ReleaseHandle();

private:
    Handle m_handle;
    uint64_t m_instanceId = 0;
};

} // namespace eng
