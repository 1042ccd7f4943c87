#include "api/Library.h"

#include "api/BoardTable.h"
#include "platform/Clock.h"

namespace pelmora {

void LibraryLoad() {
    platform::StartSystemClock();
    TheBoardTable().Load();
}

void LibraryUnload() { TheBoardTable().Unload(); }

}  // namespace pelmora
