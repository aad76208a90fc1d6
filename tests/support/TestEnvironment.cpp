// Linked into every test program: no sound device and no display are needed, whatever
// the machine has (a variable already set by the caller is kept).
#include <cstdlib>

namespace {

const bool g_applied = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return true;
}();

} // namespace
