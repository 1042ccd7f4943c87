// Network utilities: dotted IPv4 text to and from 32-bit addresses (host
// byte order, first octet in the most significant byte), and the ICMP echo
// probe behind SetBoardAttr(0xFFFFFFFF, 4, address).
#pragma once

#include <cstdint>

namespace pelmora {

uint32_t InetAtoN(const char* text);
int32_t InetNtoA(char* buffer, uint32_t address);
int32_t EchoProbe(uint32_t address);

}  // namespace pelmora
