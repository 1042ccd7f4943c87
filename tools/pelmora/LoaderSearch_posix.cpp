// POSIX half of the loader question: dlopen with the loader's own search,
// then dlinfo for the path of what it opened, and dladdr of one of its
// symbols for the file that symbol came from (its real name carries the
// full version: libpelmora.so.1 links to libpelmora.so.1.0.0).
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>

#include "tools/pelmora/LoaderSearch.h"

namespace pelmora::tool {

LoaderAnswer FindSharedLibrary(const std::string& name, const char* symbol) {
    LoaderAnswer answer;
    void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        answer.error = error != nullptr ? error : "not found";
        return answer;
    }
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr) {
        answer.path = map->l_name;
        char resolved[PATH_MAX];
        if (realpath(map->l_name, resolved) != nullptr) answer.file = resolved;
    }
    Dl_info info{};
    void* const address = dlsym(handle, symbol);
    if (address != nullptr && dladdr(address, &info) != 0 && info.dli_fname != nullptr) {
        char resolved[PATH_MAX];
        answer.version = VersionOfFileName(realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname);
    }
    dlclose(handle);
    return answer;
}

}  // namespace pelmora::tool
