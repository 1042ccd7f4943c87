// Dotted IPv4 text, parsed and formatted by the socket layer's own
// inet_addr and inet_ntoa (every form and number base those take).  Needs
// no started socket layer.  Addresses are in host byte order.
#pragma once

#include <cstdint>

namespace pelmora::platform {

// The address, or 0xFFFFFFFF (inet_addr's failure value, which is also the
// address of the text 255.255.255.255) when the text does not parse.
uint32_t ParseDottedAddress(const char* text);

// Writes four decimal octets joined by dots and a NUL: at most 16 bytes.
void FormatDottedAddress(uint32_t address, char* out);

}  // namespace pelmora::platform
