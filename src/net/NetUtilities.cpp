// Dotted IPv4 text to and from the 32-bit addresses the library takes.
#include "src/net/NetUtilities.h"

#include "src/platform/InetText.h"

namespace pelmora::net {

namespace {
constexpr uint32_t NoAddress = 0xFFFFFFFFu;  // inet_addr's failure value
}

uint32_t InetAtoN(const char* text) {
    if (text == nullptr) return NoAddress;
    return platform::ParseDottedAddress(text);
}

int32_t InetNtoA(char* buffer, uint32_t address) {
    if (buffer != nullptr) platform::FormatDottedAddress(address, buffer);
    return 0;
}

}  // namespace pelmora::net
