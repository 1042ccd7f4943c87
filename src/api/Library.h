// Library load and unload, called by the OS loader's entry point (DllMain on
// Windows, the shared object's constructor and destructor elsewhere) with
// the operating system's platform, and explicitly by programs that link the
// static core, with a platform of their choice.  The platform must outlive
// the load.
#pragma once

#include "src/platform/Platform.h"

namespace pelmora {

void LibraryLoad(platform::Platform& platform);
void LibraryUnload();

}  // namespace pelmora
