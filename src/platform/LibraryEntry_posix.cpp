// Loader hooks of the shared object: dlopen fills the board table,
// dlclose empties it.
#include "api/Library.h"

namespace {

__attribute__((constructor)) void OnLibraryLoad() { pelmora::LibraryLoad(); }
__attribute__((destructor)) void OnLibraryUnload() { pelmora::LibraryUnload(); }

}  // namespace
