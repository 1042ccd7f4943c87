// The simulated IoNet units that run-ionet-end-to-end.sh starts on Linux
// for the network tests, named by environment variables: the bench unit
// (PELMORA_IONET_UNIT) and a unit that never answers (PELMORA_SILENT_UNIT).
#pragma once

#include <windows.h>

#include <array>
#include <string>

namespace pelmora::wintest {

inline constexpr const char* BenchUnitVariable = "PELMORA_IONET_UNIT";
inline constexpr const char* SilentUnitVariable = "PELMORA_SILENT_UNIT";

// The dotted address in the variable, empty when it is not set.
inline std::string UnitAddressText(const char* variable) {
    std::array<char, 64> text{};
    const DWORD n = GetEnvironmentVariableA(variable, text.data(), static_cast<DWORD>(text.size()));
    return n > 0 && n < text.size() ? std::string(text.data(), n) : std::string();
}

}  // namespace pelmora::wintest
