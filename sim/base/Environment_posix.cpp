/*
 * Copies what getenv returns, so a variable set to nothing yields an empty string, not nullopt.
 */
#include <cstdlib>

#include "sim/base/Environment.h"

namespace pelmora::sim::base {

std::optional<std::string> EnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace pelmora::sim::base
