// Windows half: the process environment block itself, which also holds
// what the host program set with SetEnvironmentVariable after it started
// (the C runtime's copy behind getenv does not).
#include <windows.h>

#include <vector>

#include "sim/base/Environment.h"

namespace pelmora::sim::base {

std::optional<std::string> EnvironmentVariable(const char* name) {
    const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::vector<char> value(needed);
    const DWORD got = GetEnvironmentVariableA(name, value.data(), needed);
    if (got == 0 || got >= needed) return std::nullopt;
    return std::string(value.data(), got);
}

}  // namespace pelmora::sim::base
