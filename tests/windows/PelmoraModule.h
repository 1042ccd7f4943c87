// Pelmora.dll loaded the way an application loads it: LoadLibraryA by
// module name, every export resolved with GetProcAddress, FreeLibrary when
// the object goes.
#pragma once

#include <windows.h>

#include <string>

#include "tests/windows/ExportSignatures.h"

namespace pelmora::wintest {

inline constexpr const char* ModuleName = "Pelmora.dll";

// The exports as typed stdcall pointers, resolved by name.
struct Exports {
#define PELMORA_EXPORT_FIELD(name, result, params) name##Fn name = nullptr;
    PELMORA_WINDOWS_EXPORTS(PELMORA_EXPORT_FIELD)
#undef PELMORA_EXPORT_FIELD
};

class PelmoraModule {
public:
    PelmoraModule();
    ~PelmoraModule();
    PelmoraModule(const PelmoraModule&) = delete;
    PelmoraModule& operator=(const PelmoraModule&) = delete;

    bool Loaded() const { return module != nullptr; }
    HMODULE Handle() const { return module; }
    // Why the load or a lookup failed, empty when everything resolved.
    const std::string& Problem() const { return problem; }
    const Exports& Fn() const { return exports; }

    // Unloads now (process detach runs); returns FreeLibrary's answer.
    bool Unload();

private:
    HMODULE module = nullptr;
    Exports exports;
    std::string problem;
};

// GetProcAddress by name or by ordinal, as the address of the code.
FARPROC ExportByName(HMODULE module, const char* name);
FARPROC ExportByOrdinal(HMODULE module, int ordinal);

}  // namespace pelmora::wintest
