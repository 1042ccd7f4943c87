// Which shared library the dynamic loader finds for a name, as any program
// of this machine that asks for it would get it (its search path, cache
// and environment, LD_LIBRARY_PATH included).
#pragma once

#include <optional>
#include <string>

namespace pelmora::tool {

struct LoaderAnswer {
    std::optional<std::string> path;  // the file the loader opened, as it names it
    std::string file;                 // that file with every link resolved
    std::string error;                // the loader's message when it found none
};

// Loads `name` (its constructors run, as in any program that loads it),
// asks where it came from, and unloads it again.
LoaderAnswer FindSharedLibrary(const std::string& name);

}  // namespace pelmora::tool
