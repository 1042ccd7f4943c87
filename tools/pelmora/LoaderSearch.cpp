/*
 * Cuts the version off the end of a shared library's path by looking at the text alone.
 */
#include "tools/pelmora/LoaderSearch.h"

namespace pelmora::tool {

std::string VersionOfFileName(const std::string& file) {
    const std::size_t slash = file.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    const std::size_t so = base.rfind(".so.");
    if (so == std::string::npos) return "";
    const std::string version = base.substr(so + 4);
    // Digits and dots only: "libx.so.1.bak" gives "", not "1.bak".
    if (version.empty() || version.find_first_not_of("0123456789.") != std::string::npos) return "";
    return version;
}

}  // namespace pelmora::tool
