// Which shared library the dynamic loader finds for a name, as any program
// of this machine that asks for it would get it (its search path, cache
// and environment, LD_LIBRARY_PATH included).
#pragma once

#include <optional>
#include <string>

namespace pelmora::tool {

// The name programs of this machine load the library by (its SONAME).
inline constexpr const char* SharedLibraryName = "libpelmora.so.1";

struct LoaderAnswer {
    std::optional<std::string> path;  // the file the loader opened, as it names it
    std::string file;                 // that file with every link resolved
    std::string error;                // the loader's message when it found none
    std::string version;              // from the name of the file its symbols came from: 1.0.0 of libpelmora.so.1.0.0
};

// Loads `name` (its constructors run, as in any program that loads it),
// asks where it came from (and where `symbol` of it lives, for the
// version), and unloads it again.
LoaderAnswer FindSharedLibrary(const std::string& name, const char* symbol = "GetFaultFlags");

// The version in a shared library's file name: "1.0.0" of
// ".../libpelmora.so.1.0.0", "" when the name has no ".so." version.
std::string VersionOfFileName(const std::string& file);

}  // namespace pelmora::tool
