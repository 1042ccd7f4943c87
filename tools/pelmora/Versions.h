// The versions `pelmora --version` and `doctor` tell: the tool's own (the
// project's, from the build) and that of the library built into it (its
// header's).
#pragma once

#include <string>

namespace pelmora::tool {

std::string ToolVersion();
std::string BuiltInLibraryVersion();

// The lines of `pelmora --version`: the tool, the library in it, and the
// shared library a program of this machine would load, with its version.
std::string VersionText();

}  // namespace pelmora::tool
