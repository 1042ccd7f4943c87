/*
 * Asks Windows for the id, a DWORD that fits uint32_t unchanged.
 */
#include <windows.h>

#include "src/platform/ProcessId.h"

namespace pelmora::platform {

uint32_t CurrentProcessId() { return static_cast<uint32_t>(GetCurrentProcessId()); }

}  // namespace pelmora::platform
