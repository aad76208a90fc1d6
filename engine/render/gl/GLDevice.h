#pragma once
// GLDevice: whether a GL context is current, as the platform reports it. GPU objects
// remember the generation they were made in and are only deleted while that context
// still lives, so destroying a back end after its context (a shutdown in the wrong
// order, a lost context) leaks nothing that still exists and never calls into a dead one.
#include <cstdint>

namespace eng {

class GLDevice {
public:
    // A new context became current (the platform calls this after creating one).
    static void ContextCreated();
    // The context is about to go.
    static void ContextDestroyed();
    // 0 while there is no context.
    static uint32_t generation();
    static bool Owns(uint32_t objectGeneration) { return objectGeneration != 0 && objectGeneration == generation(); }
};

} // namespace eng
