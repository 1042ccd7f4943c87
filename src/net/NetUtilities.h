// Network utilities: dotted IPv4 text to and from 32-bit addresses (host
// byte order, first octet in the most significant byte), and the ICMP echo
// probe behind SetBoardAttr(0xFFFFFFFF, 4, address).
#pragma once

#include <cstdint>

namespace pelmora {

uint32_t InetAtoN(const char* text);
int32_t InetNtoA(char* buffer, uint32_t address);

// 0: the host answered; 2: the socket layer did not start; 3: no raw ICMP
// socket (the process lacks the right); 4: the socket time-outs could not
// be set; 5: the request was not sent whole; 6: no answer within 500 ms, a
// failed receive, or the host is unreachable.
int32_t EchoProbe(uint32_t address);

// The sequence number the next echo request of this process will carry.
uint16_t NextProbeSequence();

}  // namespace pelmora
