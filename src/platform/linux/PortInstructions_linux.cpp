// The only lines of the library that execute port instructions.  They hold
// no logic on purpose: every decision about which port may be touched is
// made above them, where it can be tested without hardware.
#include "src/platform/linux/PortInstructions_linux.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>

namespace pelmora::platform::linuxhw {

bool GrantPortsToThisThread(uint32_t base, uint32_t length) { return ioperm(base, length, 1) == 0; }
uint8_t PortIn8(uint32_t port) { return inb(static_cast<unsigned short>(port)); }
void PortOut8(uint32_t port, uint8_t value) { outb(value, static_cast<unsigned short>(port)); }
void PortOut32(uint32_t port, uint32_t value) { outl(value, static_cast<unsigned short>(port)); }

}  // namespace pelmora::platform::linuxhw

#else
// Processors without an I/O port space: the kernel grants nothing.
namespace pelmora::platform::linuxhw {

bool GrantPortsToThisThread(uint32_t, uint32_t) { return false; }
uint8_t PortIn8(uint32_t) { return 0xFF; }
void PortOut8(uint32_t, uint8_t) {}
void PortOut32(uint32_t, uint32_t) {}

}  // namespace pelmora::platform::linuxhw
#endif
