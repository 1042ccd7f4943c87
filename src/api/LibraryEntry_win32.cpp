// The DLL's entry point: process attach fills the board table on the
// platform of this DLL (the operating system for the product), process
// detach empties it; thread notifications change nothing.
#include <windows.h>

#include "src/api/Library.h"
#include "src/api/EntryPlatform.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
    switch (reason) {
        case DLL_PROCESS_ATTACH: pelmora::LibraryLoad(pelmora::EntryPlatform()); break;
        case DLL_PROCESS_DETACH: pelmora::LibraryUnload(); break;
        default: break;  // DLL_THREAD_ATTACH, DLL_THREAD_DETACH
    }
    return TRUE;
}
