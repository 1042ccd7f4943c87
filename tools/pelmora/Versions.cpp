/*
 * Builds the version texts from the build's macro, the library header's numbers and a search for
 * the shared library.
 */
#include "tools/pelmora/Versions.h"

#include "tools/pelmora/LoaderSearch.h"
#include "pelmora.h"

namespace pelmora::tool {

std::string ToolVersion() { return PELMORA_TOOL_VERSION; }

std::string BuiltInLibraryVersion() {
    return std::to_string(PELMORA_VERSION_MAJOR) + "." + std::to_string(PELMORA_VERSION_MINOR) + "." +
           std::to_string(PELMORA_VERSION_PATCH);
}

std::string VersionText() {
    std::string text = "pelmora " + ToolVersion() + "\n";
    text += "library Pelmora " + BuiltInLibraryVersion() + ", built into this tool\n";
    const LoaderAnswer shared = FindSharedLibrary(SharedLibraryName);
    text += std::string("shared library ") + SharedLibraryName + " (what a program here loads): ";
    // Not an error for the caller: the text ends with the loader's own message in place of a
    // version and path.
    if (!shared.path) {
        text += "none found; the loader says: " + shared.error + "\n";
        return text;
    }
    text += shared.version.empty() ? std::string("version not in its file name") : "version " + shared.version;
    // The file found is preferred; the path the loader gave stands in when the file is empty.
    text += " (" + (shared.file.empty() ? *shared.path : shared.file) + ")\n";
    return text;
}

}  // namespace pelmora::tool
