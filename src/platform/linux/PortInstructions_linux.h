// The processor's port instructions, for the calling thread.  Nothing but
// SystemPortSpace calls these, and only for ranges the device admitted.
#pragma once

#include <cstdint>

namespace pelmora::platform::linuxhw {

// ioperm for the calling thread: true when the kernel granted the range.
bool GrantPortsToThisThread(uint32_t base, uint32_t length);
uint8_t PortIn8(uint32_t port);
void PortOut8(uint32_t port, uint8_t value);
void PortOut32(uint32_t port, uint32_t value);

}  // namespace pelmora::platform::linuxhw
