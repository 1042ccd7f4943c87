/*
 * Loading fills the board slots and unloading empties them, through TheBoardTable.
 */
#include "api/Library.h"

#include "api/BoardTable.h"

namespace pelmora {

void LibraryLoad(platform::Platform& platform) { TheBoardTable().Load(platform); }

void LibraryUnload() { TheBoardTable().Unload(); }

}  // namespace pelmora
