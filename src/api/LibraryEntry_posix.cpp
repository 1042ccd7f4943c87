// Loader hooks of the shared object: dlopen fills the board table on the
// platform of this library (the operating system for the product), dlclose
// empties it.
#include "src/api/Library.h"
#include "src/api/EntryPlatform.h"

namespace {

__attribute__((constructor)) void OnLibraryLoad() { pelmora::LibraryLoad(pelmora::EntryPlatform()); }
__attribute__((destructor)) void OnLibraryUnload() { pelmora::LibraryUnload(); }

}  // namespace
