// libFuzzer target for the cross promotion's app list: any downloaded bytes must read
// or fail in bounded time without a crash, and every entry taken must have a plain name
// (the name becomes a file name and part of an address).
#include "services/PzAppList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Pz::PzAppList list;
    list.Read(std::string_view(reinterpret_cast<const char*>(data), size), 50);
    if (list.apps.size() > 50)
        std::abort();
    for (const Pz::AppURLInfo& app : list.apps)
        if (!Pz::PzAppList::IsSafeName(app.appName))
            std::abort();
    return 0;
}
