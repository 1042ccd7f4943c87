#include "src/api/Library.h"

#include "src/api/BoardTable.h"

namespace pelmora {

void LibraryLoad(platform::Platform& platform) { TheBoardTable().Load(platform); }

void LibraryUnload() { TheBoardTable().Unload(); }

}  // namespace pelmora
