/*
 * The counter survives a context's end, so a new context does not reuse an old number.
 */
#include "engine/render/gl/GLDevice.h"

namespace eng {
namespace {
uint32_t g_current = 0;
uint32_t g_last = 0;
} // namespace

void GLDevice::ContextCreated() { g_current = ++g_last; }
void GLDevice::ContextDestroyed() { g_current = 0; }
uint32_t GLDevice::generation() { return g_current; }

} // namespace eng
