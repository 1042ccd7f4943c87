// The process's environment, as the simulated library reads its settings
// (which bench to load, where to log).
#pragma once

#include <optional>
#include <string>

namespace pelmora::sim::base {

// The variable's value, or nothing when it is not set.
std::optional<std::string> EnvironmentVariable(const char* name);

}  // namespace pelmora::sim::base
