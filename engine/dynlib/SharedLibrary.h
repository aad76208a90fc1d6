#pragma once
// Optional shared libraries opened on first use, not at process start: a library the
// executable does not link costs nothing until a feature needs it (the dynamic loader
// maps every linked library, and all that they link, before main).
//
// A user lists the functions it calls in an X-macro and gets a table of pointers typed
// by the library's own declarations:
//
//   #define ZLIB_FUNCTIONS(X) X(deflateInit2_) X(deflate) X(deflateEnd)
//   struct Zlib { ZLIB_FUNCTIONS(ENG_SHARED_FUNCTION) } z;
//   #define ZLIB_SLOT(fn) ENG_SHARED_SLOT(z, fn)
//   const SharedSymbol symbols[] = {ZLIB_FUNCTIONS(ZLIB_SLOT)};
//   LoadSharedLibrary("libz.so.1", symbols, error);
#include <span>
#include <string>
#include <string_view>

namespace eng {

// One function of a library: its name and the table slot its address goes to.
struct SharedSymbol {
    const char* name;
    void** address;
};

// A member of a function table: a pointer of the function's own type, null until loaded.
#define ENG_SHARED_FUNCTION(fn) decltype(&::fn) fn = nullptr;
// The SharedSymbol that fills member `fn` of the table object `table`.
#define ENG_SHARED_SLOT(table, fn) ::eng::SharedSymbol{#fn, reinterpret_cast<void**>(&(table).fn)},
// A macro's value as a string literal (a soname built from a header's version macro).
#define ENG_SHARED_STRINGIFY_(x) #x
#define ENG_SHARED_STRINGIFY(x) ENG_SHARED_STRINGIFY_(x)

// A function table once its library was asked for: the pointers, whether every one was
// found, and the line that says why not.
template <class Api>
struct LoadedLibrary {
    Api api;
    bool loaded = false;
    std::string error;
};

// Opens the library by its soname (a library already open is found, not opened again)
// and resolves every symbol. False when the library or one of the symbols is missing:
// then every address is null and `error` is one line naming the library and the symbol.
// A library that loaded stays open for the rest of the process.
bool LoadSharedLibrary(std::string_view soname, std::span<const SharedSymbol> symbols, std::string& error);

// Tests: later loads of `soname` open `standIn` instead (a name that does not exist
// shows a machine without the library). An empty standIn removes the replacement.
void SetSharedLibraryStandIn(std::string_view soname, std::string_view standIn);

} // namespace eng
