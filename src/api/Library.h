// Library load and unload, called by the OS loader's entry point (DllMain on
// Windows, the shared object's constructor and destructor elsewhere) and
// explicitly by programs that link the static core.
#pragma once

namespace pelmora {

void LibraryLoad();
void LibraryUnload();

}  // namespace pelmora
