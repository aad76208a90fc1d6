// Opening a library on first use: functions resolved by name into a typed table, and
// one error line naming what is missing when the library or a function is not there.
#include "engine/dynlib/SharedLibrary.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

using eng::SharedSymbol;

#define ZLIB_FUNCTIONS(X) X(zlibVersion) X(crc32)
struct Zlib {
    ZLIB_FUNCTIONS(ENG_SHARED_FUNCTION)
};
#define ZLIB_SLOT(fn) ENG_SHARED_SLOT(z, fn)

TEST(SharedLibrary, ResolvesEveryFunctionOfALibraryIntoItsTable)
{
    Zlib z;
    const SharedSymbol symbols[] = {ZLIB_FUNCTIONS(ZLIB_SLOT)};
    std::string error = "stale";
    ASSERT_TRUE(eng::LoadSharedLibrary("libz.so.1", symbols, error)) << error;
    EXPECT_EQ(error, "");
    ASSERT_NE(z.zlibVersion, nullptr);
    EXPECT_EQ(std::string(z.zlibVersion()).substr(0, 2), std::string(ZLIB_VERSION).substr(0, 2));
    EXPECT_EQ(z.crc32(0, reinterpret_cast<const Bytef*>("abc"), 3), 0x352441c2u);
}

TEST(SharedLibrary, AMissingLibraryOrFunctionIsOneLineNamingItAndLeavesTheTableEmpty)
{
    struct Case {
        const char* soname;
        const char* extraFunction; // a name the library lacks, or null
        const char* standIn;       // replaces the soname, or null
        std::string expected;
    };
    const Case cases[] = {
        {"libvantrel-absent.so.1", nullptr, nullptr, "libvantrel-absent.so.1 could not be loaded"},
        {"libz.so.1", "no_such_function", nullptr, "libz.so.1 has no function no_such_function"},
        {"libz.so.1", nullptr, "libvantrel-absent.so.1", "libz.so.1 could not be loaded"},
    };
    for (const Case& c : cases) {
        Zlib z;
        void* extra = reinterpret_cast<void*>(&z); // must come back null
        std::vector<SharedSymbol> symbols = {ZLIB_FUNCTIONS(ZLIB_SLOT)};
        if (c.extraFunction)
            symbols.push_back({c.extraFunction, &extra});
        else
            extra = nullptr;
        if (c.standIn)
            eng::SetSharedLibraryStandIn(c.soname, c.standIn);
        std::string error;
        EXPECT_FALSE(eng::LoadSharedLibrary(c.soname, symbols, error)) << c.soname;
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(z.zlibVersion, nullptr) << "no half-filled table";
        EXPECT_EQ(z.crc32, nullptr);
        EXPECT_EQ(extra, nullptr);
        if (c.standIn)
            eng::SetSharedLibraryStandIn(c.soname, "");
    }
    Zlib z; // the stand-in is gone: the real library loads again
    const SharedSymbol symbols[] = {ZLIB_FUNCTIONS(ZLIB_SLOT)};
    std::string error;
    EXPECT_TRUE(eng::LoadSharedLibrary("libz.so.1", symbols, error)) << error;
}

} // namespace
