// The socket layer's inet_addr and inet_ntoa, alike on both systems.
#include "src/platform/InetText.h"

#include "src/platform/OsSocketAddress.h"

namespace pelmora::platform {

uint32_t ParseDottedAddress(const char* text) { return ntohl(inet_addr(text)); }

void FormatDottedAddress(uint32_t address, char* out) {
    in_addr a{};
    a.s_addr = htonl(address);
    const char* text = inet_ntoa(a);
    // inet_ntoa never writes more than "255.255.255.255" and its NUL; it
    // gives nullptr (Windows Sockets) only for an argument that an in_addr
    // is not.
    if (text == nullptr) {
        out[0] = '\0';
        return;
    }
    for (int i = 0; i < 16; ++i) {
        out[i] = text[i];
        if (text[i] == '\0') break;
    }
}

}  // namespace pelmora::platform
