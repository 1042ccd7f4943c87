// The calling process's id, as the operating system numbers it.  The echo
// probe marks its requests with the low 16 bits.
#pragma once

#include <cstdint>

namespace pelmora::platform {

uint32_t CurrentProcessId();

}  // namespace pelmora::platform
