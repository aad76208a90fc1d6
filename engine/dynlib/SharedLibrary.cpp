#include "engine/dynlib/SharedLibrary.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace eng {
namespace {

std::mutex g_mutex; // dlerror is per thread, the stand-in table is not
std::map<std::string, std::string, std::less<>> g_standIns;

} // namespace

bool LoadSharedLibrary(std::string_view soname, std::span<const SharedSymbol> symbols, std::string& error)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const SharedSymbol& s : symbols)
        *s.address = nullptr;
    std::string file(soname);
    if (auto it = g_standIns.find(soname); it != g_standIns.end())
        file = it->second;
    // RTLD_LOCAL: the library's symbols serve only the table, never the program's own
    // look-ups; RTLD_NOW: a library with unresolved dependencies fails here, not later.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = std::string(soname) + " could not be loaded: " + (why ? why : "not found");
        return false;
    }
    for (const SharedSymbol& s : symbols) {
        dlerror();
        *s.address = dlsym(handle, s.name);
        if (!*s.address) {
            error = std::string(soname) + " has no function " + s.name;
            for (const SharedSymbol& t : symbols)
                *t.address = nullptr;
            dlclose(handle);
            return false;
        }
    }
    error.clear();
    return true;
}

void SetSharedLibraryStandIn(std::string_view soname, std::string_view standIn)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (standIn.empty())
        g_standIns.erase(std::string(soname));
    else
        g_standIns[std::string(soname)] = standIn;
}

} // namespace eng
