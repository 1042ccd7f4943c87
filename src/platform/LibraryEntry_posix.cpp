// Loader hooks of the shared object: dlopen fills the board table on the
// operating system's platform, dlclose empties it.
#include "api/Library.h"
#include "platform/OsPlatform.h"

namespace {

__attribute__((constructor)) void OnLibraryLoad() { pelmora::LibraryLoad(pelmora::platform::SystemPlatform()); }
__attribute__((destructor)) void OnLibraryUnload() { pelmora::LibraryUnload(); }

}  // namespace
