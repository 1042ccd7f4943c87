/*
 * Loads the DLL and fills the table of typed export pointers by name. The destructor goes through
 * Unload, so the reference LoadLibraryA took is given back once, even when a test has already
 * unloaded.
 */
#include "tests/windows/PelmoraModule.h"

#include <bit>

namespace pelmora::wintest {

FARPROC ExportByName(HMODULE module, const char* name) { return GetProcAddress(module, name); }

FARPROC ExportByOrdinal(HMODULE module, int ordinal) {
    // An ordinal travels in the low word of the name pointer, the high word 0
    // (what MAKEINTRESOURCEA builds).
    const auto asName = std::bit_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(ordinal)));
    return GetProcAddress(module, asName);
}

PelmoraModule::PelmoraModule() {
    module = LoadLibraryA(ModuleName);
    if (module == nullptr) {
        problem = "LoadLibraryA(Pelmora.dll) failed, error " + std::to_string(GetLastError());
        return;
    }
// A missing export leaves its pointer null and adds its name to the problem text, but the module
// stays loaded, so Loaded() alone does not prove that every pointer can be called.
#define PELMORA_RESOLVE_EXPORT(name, result, params)                              \
    if (FARPROC address = ExportByName(module, #name)) {                          \
        exports.name = std::bit_cast<name##Fn>(address);                          \
    } else {                                                                      \
        problem += "missing export " #name "; ";                                  \
    }
    PELMORA_WINDOWS_EXPORTS(PELMORA_RESOLVE_EXPORT)
#undef PELMORA_RESOLVE_EXPORT
}

PelmoraModule::~PelmoraModule() { Unload(); }

bool PelmoraModule::Unload() {
    if (module == nullptr) return false;
    const bool freed = FreeLibrary(module) != FALSE;
    // With the handle null, a later Unload or the destructor returns early instead of releasing a
    // reference this object no longer holds.
    module = nullptr;
    exports = Exports{};
    return freed;
}

}  // namespace pelmora::wintest
